# The Debian package, made by CPack from the install rules (Install.cmake)
# and packed by dpkg-deb (below):
#
#   cmake --build build --target package    # build/package/varianza_<version>_<arch>.deb
#
# Its version is the project's; its library dependencies are what
# dpkg-shlibdeps reads from the binary.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "${VARIANZA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "expected number of trials until an event of probability p")
# The synopsis above and this text form the package's description: English
# first, then the same in Italian, the program's language.
set(CPACK_PACKAGE_DESCRIPTION [=[
Varianza answers one question of elementary probability: how many
independent trials are needed, on average, until an event of probability p
first occurs. Type p into its window and press “Calcola”: it shows the mean
number of trials M(X), the mean of its square M(X^2) and the variance, each
rounded to five decimals. The moments are summed term by term as power
series in 80-bit extended arithmetic until a term falls below 1e-7. The
window is in Italian.

Speranza matematica e varianza: quante prove indipendenti servono, in
media, perché si verifichi per la prima volta un evento di probabilità p.
Si scrive p nella finestra e si preme “Calcola”: il programma mostra il
numero medio di prove M(X), la media del suo quadrato M(X^2) e la varianza,
ciascuno arrotondato a cinque decimali, sommando le serie termine per
termine in aritmetica estesa a 80 bit.]=])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window draws its captions in Liberation Sans; dpkg-shlibdeps cannot
# see a font.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)

# The same commit makes the same package, byte for byte, in any build
# directory and at any time: the program holds no build path
# (Reproducible.cmake), the manual page and the changelog are compressed
# without a time (Install.cmake), CPack writes the members in a fixed order,
# and every file and member carries the time of the last commit
# (PackageTime.cmake).
include(PackageTime)

# CPack counts the size each directory takes on the disk into the package's
# Installed-Size, and that differs from one file system to another (4 KiB on
# ext4, a few bytes on tmpfs). So dpkg-deb, Debian's own tool, makes the
# package once more from CPack's, with Installed-Size counted as
# dpkg-gencontrol counts it: each file's size in KiB rounded up, and one for
# every directory. One compressor thread: xz splits its stream by threads.
set(VARIANZA_PACKAGE_REBUILD_SCRIPT ${PROJECT_BINARY_DIR}/packaging/package-rebuild.cmake)
file(CONFIGURE OUTPUT ${VARIANZA_PACKAGE_REBUILD_SCRIPT} @ONLY CONTENT [=[
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
    if(NOT deb MATCHES "\\.deb$")
        continue()
    endif()
    set(tree "${deb}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
    set(kib 0)
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE "${tree}" "${tree}/*")
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN(/|$)")
            continue()
        elseif(IS_DIRECTORY "${tree}/${entry}" OR IS_SYMLINK "${tree}/${entry}")
            math(EXPR kib "${kib} + 1")
        else()
            file(SIZE "${tree}/${entry}" size)
            math(EXPR kib "${kib} + (${size} + 1023) / 1024")
        endif()
    endforeach()
    file(READ "${tree}/DEBIAN/control" control)
    string(REGEX REPLACE "
Installed-Size: [0-9]+
+$" "
Installed-Size: ${kib}
" control "${control}")
    file(WRITE "${tree}/DEBIAN/control" "${control}")
    execute_process(COMMAND dpkg-deb --root-owner-group --threads-max=1 -Zxz --build "${tree}" "${deb}"
        OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
    file(REMOVE_RECURSE "${tree}")
endforeach()
]=])
set(CPACK_POST_BUILD_SCRIPTS ${VARIANZA_PACKAGE_REBUILD_SCRIPT})

include(CPack)
