# Desktop integration: the program, its menu entry and its icon, where a
# Linux desktop looks for them (the freedesktop.org layout under the prefix).
#
#   cmake --install build --prefix ~/.local
include(GNUInstallDirs)

install(TARGETS varianza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/varianza.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The menu entry names its icon "varianza"; the theme looks it up by size.
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/varianza-icon.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
    RENAME varianza.png)
