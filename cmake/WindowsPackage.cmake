# The Windows installer, made by CPack's NSIS generator from the template in
# cmake/windows/ (makensis from Debian's nsis):
#
#   cmake --build build-windows-app --target package
#       -> build-windows-app/package/varianza-<version>-win64.exe
#
# It holds the one executable (Qt, the C++ run-time and the font inside) and
# the licences: the program's and the font's.
install(TARGETS varianza RUNTIME DESTINATION .)

# The licences as one text, in Windows line ends, for the installer's page
# and beside the program.
set(generated ${PROJECT_BINARY_DIR}/packaging)
file(READ ${generated}/copyright program_licence)
set(font_licence_file /usr/share/doc/fonts-liberation2/copyright)
if(NOT EXISTS ${font_licence_file})
    message(FATAL_ERROR "${font_licence_file} is missing: install fonts-liberation2")
endif()
file(READ ${font_licence_file} font_licence)
string(CONCAT licences "varianza\n\n" "${program_licence}" "\n\n"
    "Liberation Sans, the font of the window, carried inside varianza.exe\n\n" "${font_licence}")
file(WRITE ${generated}/LICENSE.in "${licences}")
configure_file(${generated}/LICENSE.in ${generated}/LICENSE.txt @ONLY NEWLINE_STYLE WIN32)
install(FILES ${generated}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_FILE_NAME varianza-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY varianza)
set(CPACK_NSIS_DISPLAY_NAME "${VARIANZA_CAPTION}")
set(CPACK_NSIS_MUI_ICON ${VARIANZA_ICO})
set(CPACK_NSIS_MUI_UNIICON ${VARIANZA_ICO})
set(CPACK_RESOURCE_FILE_LICENSE ${generated}/LICENSE.txt)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
# The installed program without its symbols: half its size.
set(CPACK_STRIP_FILES ON)
# The same commit makes the same installer, byte for byte, in any build
# directory and at any time: the program holds no build path and no link
# time (Reproducible.cmake), strip writes the time of the last commit into
# its header (PackageTime.cmake), and the installer stores no file times
# (SetDateSave off in the template).
include(PackageTime)
# CPack looks for NSIS.template.in on the module path first.
list(PREPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake/windows)

include(CPack)
