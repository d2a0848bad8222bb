# Writes OUTPUT, a script the desktop runs for the program (a body of the GNOME Shell extension,
# the KWin script): the values shared with the program (SHARED, a JSON file, as the constant
# kvipShared), then the files in PARTS (separated by |) one after the other, so that each section
# stays a file of its own in the source tree (ROOT, the tree's top, names them in the header); with
# EXPORT, an ES module that exports that name.
string(REPLACE "|" ";" PARTS "${PARTS}")
list(GET PARTS 0 first)
get_filename_component(folder ${first} DIRECTORY)
file(RELATIVE_PATH FROM ${ROOT} ${folder})
file(RELATIVE_PATH SHARED_NAME ${ROOT} ${SHARED})
file(READ ${SHARED} shared)
string(STRIP "${shared}" shared)
set(text "'use strict';\n// Assembled by the build from ${FROM}; edit the parts there.\n\n")
string(APPEND text "// The values shared with the program (${SHARED_NAME}).\n")
string(APPEND text "const kvipShared = ${shared};\n")
foreach(part ${PARTS})
  file(READ ${part} content)
  string(APPEND text "\n${content}")
endforeach()
if(EXPORT)
  string(APPEND text "\nexport {${EXPORT}};\n")
endif()
file(WRITE ${OUTPUT} "${text}")
