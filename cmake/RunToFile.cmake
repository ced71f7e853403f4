# SPDX-License-Identifier: Apache-2.0
# Runs PROGRAM with OPTION (under EMULATOR, its words joined by "|", when given) and writes what
# it prints to OUTPUT; a failure fails the build and leaves no OUTPUT behind.
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} ${PROGRAM} ${OPTION}
  OUTPUT_FILE ${OUTPUT}.part RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "${PROGRAM} ${OPTION} failed: ${status}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
