# The time a package gives its files, members and programs: SOURCE_DATE_EPOCH,
# set for CPack and every tool it runs (dpkg-deb, strip, makensis) when the
# package is made. That is the time of the last commit, read then; outside a
# git checkout, the time of CMakeLists.txt, which a release archive sets to
# its own. A SOURCE_DATE_EPOCH of the environment, a distribution's build for
# instance, stays as it is. (strip writes it into a Windows executable's
# header, where it would otherwise write the time of the packaging.)
find_package(Git QUIET)
set(VARIANZA_PACKAGE_TIME_SCRIPT ${PROJECT_BINARY_DIR}/packaging/package-time.cmake)
file(CONFIGURE OUTPUT ${VARIANZA_PACKAGE_TIME_SCRIPT} @ONLY CONTENT [=[
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(commit_time "")
    set(git "@GIT_EXECUTABLE@")
    if(git)
        execute_process(COMMAND "${git}" -C "@PROJECT_SOURCE_DIR@" log -1 --format=%ct
            OUTPUT_VARIABLE commit_time OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    if(NOT commit_time MATCHES "^[0-9]+$")
        file(TIMESTAMP "@PROJECT_SOURCE_DIR@/CMakeLists.txt" commit_time "%s" UTC)
    endif()
    set(ENV{SOURCE_DATE_EPOCH} "${commit_time}")
endif()
]=])
set(CPACK_PROJECT_CONFIG_FILE ${VARIANZA_PACKAGE_TIME_SCRIPT})
