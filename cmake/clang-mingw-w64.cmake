# Cross-compiles the Windows program on Linux with Debian's clang, against the same mingw-w64
# runtime and the same libstdc++ as cmake/mingw-w64.cmake. A second compiler over the Windows code
# catches what only one of them accepts; it does not stand in for Visual Studio.
#   cmake --preset mingw-clang
#
# Debian's clang does not find the mingw-w64 GCC's own files by itself: the GCC library folder
# is named "12-posix", which its version scan skips, and without a sysroot it would fall back to
# the native /usr/include. So the sysroot is the mingw-w64 tree and the C++ headers and runtime
# libraries are the ones the posix GCC reports, which is what keeps std::thread and std::mutex.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(GLIMMERFEN_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(CMAKE_C_COMPILER NAMES clang REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES clang++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${GLIMMERFEN_MINGW_TRIPLE}-windres REQUIRED)
set(CMAKE_C_COMPILER_TARGET ${GLIMMERFEN_MINGW_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${GLIMMERFEN_MINGW_TRIPLE})
set(CMAKE_SYSROOT /usr/${GLIMMERFEN_MINGW_TRIPLE})

find_program(GLIMMERFEN_MINGW_GXX NAMES ${GLIMMERFEN_MINGW_TRIPLE}-g++-posix ${GLIMMERFEN_MINGW_TRIPLE}-g++ REQUIRED)
execute_process(COMMAND ${GLIMMERFEN_MINGW_GXX} -print-libgcc-file-name
    OUTPUT_VARIABLE GLIMMERFEN_MINGW_LIBGCC OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
get_filename_component(GLIMMERFEN_MINGW_GCC_DIR ${GLIMMERFEN_MINGW_LIBGCC} DIRECTORY)
set(GLIMMERFEN_MINGW_CXX_HEADERS ${GLIMMERFEN_MINGW_GCC_DIR}/include/c++)

# -isystem, not a plain include folder: warnings in the standard headers are not ours to fix.
set(CMAKE_CXX_FLAGS_INIT "-isystem ${GLIMMERFEN_MINGW_CXX_HEADERS} -isystem ${GLIMMERFEN_MINGW_CXX_HEADERS}/${GLIMMERFEN_MINGW_TRIPLE} -isystem ${GLIMMERFEN_MINGW_CXX_HEADERS}/backward")
# Everything static as with GCC. -pthread puts winpthread inside the driver's runtime group, after
# libstdc++ which needs it (the posix GCC driver does this on its own). LLVM's linker: GNU ld warns
# about every type-info section that clang and GCC both emitted, at different sizes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -pthread -L${GLIMMERFEN_MINGW_GCC_DIR} -fuse-ld=lld")

set(CMAKE_FIND_ROOT_PATH /usr/${GLIMMERFEN_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Same entry point handling as the GCC toolchain (see cmake/mingw-w64.cmake).
set(GLIMMERFEN_WIDE_ENTRY_LINK_OPTIONS -municode)

find_program(GLIMMERFEN_WINE NAMES wine wine64)
if(GLIMMERFEN_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${GLIMMERFEN_WINE})
endif()
