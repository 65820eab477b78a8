# Cross-compiles for 64-bit ARM (phone-class processors) with Debian's aarch64 compiler against the
# :arm64 multiarch libraries (tools/install-deps-arm64.sh installs both). Programs built with it run
# here through qemu-aarch64: CMake uses the emulator for test discovery and ctest.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Libraries and their CMake and pkg-config files come from the multiarch folders only, never the
# host's; programs (the compiler, pkg-config, Xvfb) are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for the arm64 libraries")

# The multiarch libraries live under / (/usr/lib/aarch64-linux-gnu) and the dynamic loader at
# /lib/ld-linux-aarch64.so.1, so / is the emulator's library root.
set(BUSYDAY_ARM64_ROOT "/" CACHE PATH "library root of the arm64 programs under emulation")
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${BUSYDAY_ARM64_ROOT})
