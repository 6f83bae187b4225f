# Cross-compiles the Windows program on Linux with mingw-w64.
#   cmake --preset mingw   (or: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake)
#
# The "posix" flavour of the compilers is chosen on purpose: Debian's default
# "win32" flavour of GCC 12 has no std::thread / std::mutex, and the standard
# library should behave the same as on the native build. Its threading runtime
# (winpthread) is linked statically with everything else, so the program runs
# on a bare Windows or Wine with no extra DLLs next to it.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLIMMERFEN_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES ${GLIMMERFEN_MINGW_TRIPLE}-gcc-posix ${GLIMMERFEN_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${GLIMMERFEN_MINGW_TRIPLE}-g++-posix ${GLIMMERFEN_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${GLIMMERFEN_MINGW_TRIPLE}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${GLIMMERFEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything static: libgcc, libstdc++ and winpthread end up inside the .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# The program's entry point is wWinMain, which mingw only picks with -municode.
# It cannot go into the global linker flags above: CMake's own compiler checks
# link a plain main() and would fail. Targets with a wide entry point add it:
#   target_link_options(<target> PRIVATE ${GLIMMERFEN_WIDE_ENTRY_LINK_OPTIONS})
set(GLIMMERFEN_WIDE_ENTRY_LINK_OPTIONS -municode)

# Tests and helpers that must run a cross-built program go through Wine.
find_program(GLIMMERFEN_WINE NAMES wine wine64)
if(GLIMMERFEN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMERFEN_WINE})
endif()
