# The flags a Debian package is built with: the hardening that dpkg-buildflags
# gives with all of its features on (DEB_BUILD_MAINT_OPTIONS=hardening=+all),
# and no build path in the binaries, so that the same sources build the same
# bytes wherever they lie. They are on in every build, so that the tests check
# what the package ships:
#
#   -fstack-protector-strong      a canary in every frame that holds an array
#                                 or a local whose address is taken
#   -D_FORTIFY_SOURCE=2           glibc's checked copies and formats where the
#                                 size is known (in optimised builds: glibc
#                                 needs the optimiser for it)
#   -fstack-clash-protection      a large frame touches each page it skips
#   -fcf-protection               (x86) Intel CET: landing pads for indirect
#                                 branches, and the mark for the shadow stack
#   -mbranch-protection=standard  (64-bit ARM) its counterpart, PAC and BTI
#   -fPIE, -pie                   a position-independent executable (Debian's
#                                 compilers build one by themselves)
#   -z relro, -z now              every symbol bound at start-up, and the
#                                 relocations read-only from then on
#   -Werror=format-security       a format string that is not a literal and
#                                 has no arguments is an error
#
# None touches a floating-point operation: the canaries, probes and landing
# pads are integer instructions around the arithmetic, so the extended
# arithmetic computes exactly as without them (ExtendedArithmetic.cmake refuses
# the flags that would change it). They concern Linux ELF programs made by GCC
# or clang only; a build for another system (Windows, through MinGW) does
# without them.
#
# A build under the sanitizers (VARIANZA_SANITIZE, VARIANZA_FUZZ) checks memory
# its own way and ships nothing: glibc's checked functions would get past the
# address sanitizer's own checks, so it does without the hardening.
option(VARIANZA_HARDEN "Build with the distribution's hardening flags (Linux, GCC or clang)" ON)

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "^(GNU|Clang)$")
    return()
endif()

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
# CMake 3.25 leaves that setting out of what makes it run moc again, so a
# build directory where moc ran before it kept the relative paths. Its moc
# output goes, once, and moc writes it anew.
set(varianza_moc_stamp ${PROJECT_BINARY_DIR}/CMakeFiles/varianza-moc-path-prefix)
if(NOT EXISTS ${varianza_moc_stamp})
    file(GLOB_RECURSE varianza_moc_outputs "${PROJECT_BINARY_DIR}/mocs_compilation.cpp")
    foreach(output IN LISTS varianza_moc_outputs)
        get_filename_component(directory "${output}" DIRECTORY)
        if(directory MATCHES "_autogen$")
            file(REMOVE_RECURSE "${directory}")
        endif()
    endforeach()
    file(TOUCH ${varianza_moc_stamp})
endif()

if(NOT VARIANZA_HARDEN OR VARIANZA_SANITIZE OR VARIANZA_FUZZ OR NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
    return()
endif()

include(CheckCXXCompilerFlag)
set(varianza_hardening -fstack-protector-strong -fstack-clash-protection)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    list(APPEND varianza_hardening -fcf-protection)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    list(APPEND varianza_hardening -mbranch-protection=standard)
endif()
foreach(flag IN LISTS varianza_hardening)
    string(MAKE_C_IDENTIFIER "VARIANZA_HAS${flag}" known)
    check_cxx_compiler_flag(${flag} ${known})
    if(NOT ${known})
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not take ${flag}; configure with -DVARIANZA_HARDEN=OFF to build without the hardening")
    endif()
endforeach()
add_compile_options(-Wformat -Werror=format-security ${varianza_hardening})
# -U first: some compilers define it by themselves (Ubuntu's, at another level),
# and a second definition would be a warning.
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

# Every target of the project is a static library or an executable.
add_compile_options(-fPIE)
add_link_options("$<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-fPIE;-pie>" LINKER:-z,relro LINKER:-z,now)
