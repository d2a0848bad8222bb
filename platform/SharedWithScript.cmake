# kvip_shared_with_script(JSON XML KEY…): what the program and its script in the desktop (the
# GNOME Shell extension, the KWin script) agree on beside the bus interface's description XML.
# Sets shared_<KEY> for each top-level KEY of the JSON file and shared_json to the whole text,
# configures again when either file changes, and stops when the XML does not describe the
# interface the JSON names.
function(kvip_shared_with_script json xml)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${json} ${xml})
  file(READ ${json} shared)
  set(shared_json "${shared}" PARENT_SCOPE)
  foreach(key interfaceName ${ARGN})
    string(JSON value GET "${shared}" ${key})
    set(shared_${key} "${value}" PARENT_SCOPE)
  endforeach()
  string(JSON interface GET "${shared}" interfaceName)
  file(READ ${xml} description)
  if(NOT description MATCHES "<interface name=\"${interface}\">")
    message(FATAL_ERROR "${xml} does not describe ${interface}, the interface named in ${json}")
  endif()
endfunction()
