# Writes OUTPUT as the concatenation of the files in PARTS (separated by |), so that a variant's copy
# of the shared body gets the few lines its module system needs without the body changing.
string(REPLACE "|" ";" PARTS "${PARTS}")
set(text "")
foreach(part ${PARTS})
  file(READ ${part} content)
  string(APPEND text "${content}")
endforeach()
file(WRITE ${OUTPUT} "${text}")
