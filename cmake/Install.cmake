# Desktop integration: the program, its menu entry, its icon, its
# software-centre entry and its manual page, where a Linux desktop looks for
# them (the freedesktop.org layout under the prefix), and the Debian
# package's own documents.
#
#   cmake --install build --prefix ~/.local
include(GNUInstallDirs)

# What the program says about itself to software centres and packages.
set(VARIANZA_APPSTREAM_ID "io.github.varianza.varianza")
set(VARIANZA_SCREENSHOT_URL "https://raw.githubusercontent.com/varianza/varianza/main/docs/screenshot.png")
set(VARIANZA_MAINTAINER "${VARIANZA_VENDOR} <maintainers@users.noreply.c-seed-2c004de1.example>")
# The day this version was released, in the two forms the metainfo file and
# the Debian changelog need.
set(VARIANZA_RELEASE_DATE "2026-12-16")
set(VARIANZA_RELEASE_DATE_RFC2822 "Wed, 16 Dec 2026 12:00:00 +0000")

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
set(VARIANZA_METAINFO ${generated}/${VARIANZA_APPSTREAM_ID}.metainfo.xml)
set(VARIANZA_MANPAGE ${generated}/varianza.1)
configure_file(${packaging}/varianza.metainfo.xml.in ${VARIANZA_METAINFO} @ONLY)
configure_file(${packaging}/varianza.1.in ${VARIANZA_MANPAGE} @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
set(VARIANZA_DESKTOP_ENTRY ${generated}/varianza.desktop)
configure_file(${packaging}/varianza.desktop.in ${VARIANZA_DESKTOP_ENTRY} @ONLY)

# Manual pages and changelogs go compressed, without a time stamp in the
# header so that every build gives the same bytes.
set(compressed)
foreach(name varianza.1 changelog)
    add_custom_command(OUTPUT ${generated}/${name}.gz
        COMMAND gzip -9 --no-name --force --keep ${name}
        DEPENDS ${generated}/${name}
        WORKING_DIRECTORY ${generated}
        VERBATIM)
    list(APPEND compressed ${generated}/${name}.gz)
endforeach()
add_custom_target(varianza_documents ALL DEPENDS ${compressed})

install(TARGETS varianza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${VARIANZA_DESKTOP_ENTRY}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The menu entry names its icon "varianza"; the theme looks it up by size.
install(FILES ${PROJECT_SOURCE_DIR}/src/ui/resources/varianza-icon.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps
    RENAME varianza.png)
install(FILES ${VARIANZA_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/varianza.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${generated}/copyright ${generated}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
