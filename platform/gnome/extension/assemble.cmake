# Writes OUTPUT, the body of one variant of the extension: the values shared with the program
# (SHARED, a JSON file, as the constant kvipShared), then the files in PARTS (separated by |) one
# after the other, so that each section stays a file of its own in the source tree; with EXPORT,
# an ES module that exports that name.
string(REPLACE "|" ";" PARTS "${PARTS}")
file(READ ${SHARED} shared)
string(STRIP "${shared}" shared)
set(text "'use strict';\n// Assembled by the build from platform/gnome/extension; edit the parts there.\n\n")
string(APPEND text "// The values shared with the program (platform/gnome/shared-with-extension.json).\n")
string(APPEND text "const kvipShared = ${shared};\n")
foreach(part ${PARTS})
  file(READ ${part} content)
  string(APPEND text "\n${content}")
endforeach()
if(EXPORT)
  string(APPEND text "\nexport {${EXPORT}};\n")
endif()
file(WRITE ${OUTPUT} "${text}")
