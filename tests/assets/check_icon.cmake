# Redraws the application icon with its script and compares it byte for byte
# with the one in the tree.
#
#   cmake -D PYTHON=... -D SCRIPT=... -D COMMITTED=... -D REDRAWN=... -P check_icon.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${REDRAWN}" RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SCRIPT} failed (${result}): ${error}")
endif()
file(SHA256 "${COMMITTED}" committed)
file(SHA256 "${REDRAWN}" redrawn)
if(NOT committed STREQUAL redrawn)
    message(FATAL_ERROR "${COMMITTED} is not what ${SCRIPT} draws: run the script and commit the picture")
endif()
