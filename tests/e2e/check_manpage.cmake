# Formats the manual page as man does for a reader, with every warning of
# groff and man on, and checks that it formats silently and says what a
# user looks it up for.
#
#   cmake -D PAGE=.../varianza.1.gz -P check_manpage.cmake
cmake_minimum_required(VERSION 3.25)

set(ENV{LC_ALL} C.UTF-8)
set(ENV{MANWIDTH} 80)
execute_process(COMMAND man --warnings -l "${PAGE}"
    RESULT_VARIABLE result OUTPUT_VARIABLE page ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT warnings STREQUAL "")
    message(FATAL_ERROR "man --warnings -l ${PAGE} (${result}):\n${warnings}")
endif()

foreach(text "NOME" "SINOSSI" "-h, --help" "-v, --version" "-platform" "SEPARATORE DECIMALE" "Latin-1"
        "2,76E-8" "STATO DI USCITA" "DISPLAY, WAYLAND_DISPLAY")
    string(FIND "${page}" "${text}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the manual page does not say \"${text}\":\n${page}")
    endif()
endforeach()
