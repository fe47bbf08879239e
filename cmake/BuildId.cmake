# Writes the source's commit (and whether the tree had changes) into a header, rewriting it only when
# it changes, so a recorded play can tell which build made it. Run at every build.
execute_process(COMMAND git -C ${SOURCE} rev-parse --short=12 HEAD OUTPUT_VARIABLE id
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR id STREQUAL "")
  set(id "unknown")
else()
  execute_process(COMMAND git -C ${SOURCE} diff --quiet HEAD -- src scenes RESULT_VARIABLE changed ERROR_QUIET)
  if(changed)
    set(id "${id}-changed")
  endif()
endif()
set(text "#define RAFT_BUILD_ID \"${id}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
