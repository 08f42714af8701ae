# Compiler settings that keep the extended arithmetic exactly as written.
#
# Every operation must be rounded to a 64-bit significand, one at a time, in
# the order of the source. -ffast-math/-Ofast reorder and contract, -mpc32 or
# -mpc64 shorten the x87 significand, and -mlong-double-64/-128 change the
# type itself; each changes results, so the build refuses them.
# The flags of the build type come from CMAKE_CXX_FLAGS_<TYPE>, the type's
# name in upper case whatever case it was given in; a multi-configuration
# generator uses every configuration's.
set(varianza_checked_flags "${CMAKE_CXX_FLAGS}")
foreach(config IN LISTS CMAKE_BUILD_TYPE CMAKE_CONFIGURATION_TYPES)
    string(TOUPPER "${config}" config)
    string(APPEND varianza_checked_flags " ${CMAKE_CXX_FLAGS_${config}}")
endforeach()
foreach(flag -ffast-math -Ofast -mpc32 -mpc64 -mlong-double-64 -mlong-double-128 -funsafe-math-optimizations)
    string(FIND " ${varianza_checked_flags} " " ${flag} " found)
    if(NOT found EQUAL -1)
        message(FATAL_ERROR "${flag} changes the program's results; remove it from the compiler flags")
    endif()
endforeach()

set(VARIANZA_FP_OPTIONS
    -ffp-contract=off   # no fused multiply-add: each product is rounded on its own
    -frounding-math     # no folding of inexact operations at compile time
    -fno-fast-math
)
if(EMSCRIPTEN)
    # WebAssembly has only round-to-nearest, so clang says it cannot honour
    # -frounding-math there. The extended type is the software one, which
    # rounds by itself, so nothing the program computes depends on it.
    list(APPEND VARIANZA_FP_OPTIONS -Wno-unsupported-floating-point-opt)
endif()
