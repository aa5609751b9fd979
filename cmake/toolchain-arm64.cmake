# Cross build for the 64-bit ARM boards (Pi 3, 4, Zero 2 W under a 64-bit kernel).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(PINWORK_CROSS_TRIPLET aarch64-linux-gnu)
set(PINWORK_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-toolchain.cmake)
