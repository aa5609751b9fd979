# Runs PROGRAM with ARGS (under EMULATOR, a list, when cross-built), without PINWORK_SIM, and
# checks its status, its outputs and the number of lines on standard error.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=PINWORK_SIM ${EMULATOR} ${PROGRAM} ${ARGS}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(report "status ${status}\n--- stdout\n${out}--- stderr\n${err}")
if(NOT status EQUAL STATUS)
  message(FATAL_ERROR "expected status ${STATUS}, got ${report}")
endif()
if(NOT out MATCHES "${STDOUT}")
  message(FATAL_ERROR "stdout does not match '${STDOUT}': ${report}")
endif()
if(NOT STDERR STREQUAL "" AND NOT err MATCHES "${STDERR}")
  message(FATAL_ERROR "stderr does not match '${STDERR}': ${report}")
endif()
if(STDERR_LINES GREATER_EQUAL 0)
  string(REGEX MATCHALL "\n" ends "${err}")
  list(LENGTH ends lines)
  if(NOT lines EQUAL STDERR_LINES)
    message(FATAL_ERROR "expected ${STDERR_LINES} lines on stderr: ${report}")
  endif()
endif()
