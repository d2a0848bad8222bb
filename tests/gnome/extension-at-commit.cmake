# Writes the legacy variant of the extension as it was built at COMMIT into OUTPUT_DIR, straight
# from git: the body, the entry, the metadata and the interface's description of that commit
# (then the build copied the one body file as it was).
#   cmake -DGIT=... -DSOURCE_DIR=... -DCOMMIT=... -DOUTPUT_DIR=... -P extension-at-commit.cmake
file(MAKE_DIRECTORY ${OUTPUT_DIR})
foreach(pair kvipShell.js:platform/gnome/extension/kvipShell.js
             extension.js:platform/gnome/extension/legacy/extension.js
             metadata.json:platform/gnome/extension/legacy/metadata.json
             dk.kvip.KvipAI.Shell1.xml:platform/gnome/dk.kvip.KvipAI.Shell1.xml)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 name)
  list(GET pair 1 path)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} show ${COMMIT}:${path}
                  OUTPUT_FILE ${OUTPUT_DIR}/${name} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "git show ${COMMIT}:${path} failed")
  endif()
endforeach()
