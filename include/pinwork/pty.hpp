#pragma once
#ifndef PINWORK_INSIDE_UMBRELLA
#error "include <pinwork/pinwork.hpp> instead of this header"
#endif

#include <cstdint>
#include <pinwork/export.hpp>
#include <pinwork/types.hpp>

namespace pinwork {

// A pseudo-terminal pair whose slave other programs open through linkpath. The caller
// owns it and closes its descriptors.
struct Terminal_device_t {
  int32_t fdmaster;
  int32_t fdslave;
  int32_t rpos;
  int32_t rcnt;
  std::string masterpath;
  std::string slavepath;
  std::string linkpath;
  uint8_t rbuf[1024];
};

/// Opens a pair, links linkpath (unless empty) to the slave and changes the terminal's
/// local-mode flags; true when the device is usable.
PINWORK_API bool ptmx_open(Terminal_device_t& device, const std::string& linkpath,
                           uint32_t setflags, uint32_t clrflags);
/// The next line from the master side (all: the whole last read); empty when nothing came.
PINWORK_API std::string ptmx_read(Terminal_device_t& device, bool all);
/// Writes the bytes to the master side.
PINWORK_API void ptmx_write(Terminal_device_t& device, const std::string& text);
/// Prints "Received: " and the text.
PINWORK_API void ptmx_show_received(const std::string& text);
/// Interactive test of a device at /dev/testbidir with two more terminals (about 105 s).
PINWORK_API void Test_BiDirectionDevice_in_UserSpace();

}  // namespace pinwork
