# Cross build for the ARMv6 boards (Pi 1, Zero, Zero W): Debian's armel, since its armhf
# needs ARMv7.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PINWORK_CROSS_TRIPLET arm-linux-gnueabi)
set(PINWORK_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
