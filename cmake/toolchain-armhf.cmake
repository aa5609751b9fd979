# Cross build for the boards' own processor (32-bit ARM, hard float).
set(CMAKE_SYSTEM_PROCESSOR arm)
set(PINWORK_CROSS_TRIPLET arm-linux-gnueabihf)
set(PINWORK_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
