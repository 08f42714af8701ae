# The hardening a Debian package is built with: what dpkg-buildflags gives
# with all of its features on (DEB_BUILD_MAINT_OPTIONS=hardening=+all). It is
# on in every build it applies to, so that the tests check what the package
# ships:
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
# or clang only, and the top-level CMakeLists.txt includes this file for those
# alone: a build for another system (Windows, through MinGW) does without
# them, and so does a build under the sanitizers (VARIANZA_SANITIZE,
# VARIANZA_FUZZ), which checks memory its own way and ships nothing: glibc's
# checked functions would get past the address sanitizer's own checks.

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
