# Installs the build into a scratch prefix and checks that the program, its
# menu entry, its icon, its software-centre entry and its manual page land
# where a Linux desktop looks for them, and that the software-centre entry
# and the menu entry agree (appstreamcli validate-tree).
#
#   cmake -D BUILD_DIR=... -D PREFIX=... -P check_install.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

foreach(path bin/varianza share/applications/varianza.desktop share/icons/hicolor/32x32/apps/varianza.png
        share/metainfo/io.github.varianza.varianza.metainfo.xml share/man/man1/varianza.1.gz)
    if(NOT EXISTS "${PREFIX}/${path}")
        message(FATAL_ERROR "not installed: ${path}\n${output}")
    endif()
endforeach()

# The menu entry starts the installed name and shows the installed icon.
file(STRINGS "${PREFIX}/share/applications/varianza.desktop" entry)
foreach(line "Exec=varianza" "Icon=varianza")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "the menu entry lacks ${line}")
    endif()
endforeach()

execute_process(COMMAND appstreamcli validate-tree --no-net --pedantic "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate-tree found problems (${result}):\n${output}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
