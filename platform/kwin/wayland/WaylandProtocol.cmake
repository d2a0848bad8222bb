# kvip_wayland_client_protocol(TARGET XML): the client-side C code and header of a Wayland
# protocol, made by wayland-scanner and added to TARGET; the header is
# <basename-of-XML>-client-protocol.h in the target's include path.
find_program(KVIP_WAYLAND_SCANNER wayland-scanner REQUIRED)
function(kvip_wayland_client_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  add_custom_command(
    OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${KVIP_WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
    COMMAND ${KVIP_WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
    DEPENDS ${xml}
    VERBATIM)
  target_sources(${target} PRIVATE ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${out})
endfunction()
