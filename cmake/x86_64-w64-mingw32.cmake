# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix-threads
# flavour, whose std::thread is the one the press runs on); the binaries run
# here under wine, which CTest and test discovery call by themselves.
#
#   cmake -S . -B build-windows -G Ninja \
#       -DCMAKE_TOOLCHAIN_FILE=cmake/x86_64-w64-mingw32.cmake
#
# long double is the x87 80-bit format there, as on x86-64 Linux, so the core
# builds on its x87 kernel. The window needs a Qt built for Windows:
# scripts/windows builds one and passes its qt.toolchain.cmake, which loads
# this file in turn.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One executable with nothing to ship beside it: the C++ run-time and the
# threads library are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 puts its launcher outside the PATH unless the "wine"
# package is installed too.
find_program(VARIANZA_WINE NAMES wine wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(VARIANZA_WINE NAMES wine wine64)
if(VARIANZA_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${VARIANZA_WINE}")
endif()
