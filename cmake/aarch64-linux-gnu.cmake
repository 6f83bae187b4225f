# Cross-compiles the program, the headless backend and the tests for 64-bit ARM Linux with Debian's
# cross toolchain, against the multiarch arm64 GoogleTest and MPFR, and runs them under qemu-user.
#   cmake --preset linux-aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(CMAKE_C_COMPILER NAMES aarch64-linux-gnu-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES aarch64-linux-gnu-g++ REQUIRED)

# The cross C library lives in /usr/aarch64-linux-gnu, the multiarch packages in /usr/lib/aarch64-linux-gnu.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig)

# The programs run on the multiarch arm64 loader and C library, from one package, as the
# multiarch libraries they link expect. Debian's cross C library (/usr/aarch64-linux-gnu) is an
# older build: its loader beside the updated multiarch libc disagreed on their shared layout,
# and the first thread a program started never began (pthread_create walked a list forever).
# The Makefile runs the programs through this same line.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
