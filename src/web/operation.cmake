# Writes the page's operation.js from the core's Operation enum
# (operation.h): each "Name = number," of the enum becomes a property of the
# page's Operation.
#
#   cmake -DHEADER=operation.h -DOUTPUT=operation.js -P operation.cmake
file(READ ${HEADER} header)
string(REGEX MATCH "enum class Operation : int {[^}]*}" enum "${header}")
if(NOT enum)
    message(FATAL_ERROR "${HEADER}: no enum class Operation")
endif()
string(REGEX MATCHALL "[A-Za-z]+ = [0-9]+" entries "${enum}")
set(properties)
foreach(entry IN LISTS entries)
    string(REPLACE " = " ": " property "${entry}")
    list(APPEND properties "    ${property},")
endforeach()
list(JOIN properties "\n" properties)
file(WRITE ${OUTPUT} "// Made by the build from src/web/operation.h: the window operations a press
// sends from the core to the page, by number.
export const Operation = Object.freeze({
${properties}
});
")
