# No build path and no build time in the binaries, so that the same sources
# build the same bytes wherever and whenever they are built (GCC or clang).
#
# The sources' and the build directory's paths become ".": debug information
# (and with it the build ID the stripped program keeps), __FILE__ and the
# assertions' messages are the same in every checkout and build directory.
# The build directory comes last, as it often lies inside the sources and the
# compilers apply the last mapping that matches. The fuzzer maps the sources
# its own way (fuzz/CMakeLists.txt).
if(NOT VARIANZA_FUZZ)
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=." "-ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
endif()
# moc's output includes the header it read by its path relative to the build
# directory, which climbs out of the build directory as far as it lies from
# the sources; by its path under the include directory ("ui/press.h"), it is
# the same from every build directory.
set(CMAKE_AUTOMOC_PATH_PREFIX ON)
# Qt's resource compiler writes each file's modification time into the
# program, and a file's time is when it was checked out or copied into the
# build directory. Nothing reads those times: every build gives them one
# fixed time instead (rcc reads it from the environment of the command).
set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM "${CMAKE_COMMAND} -E env QT_RCC_SOURCE_DATE_OVERRIDE=1")
# A Windows executable carries the time it was linked in its headers, and
# in its export table where it has one; the linker leaves them 0.
if(WIN32)
    add_link_options(LINKER:--no-insert-timestamp)
endif()
