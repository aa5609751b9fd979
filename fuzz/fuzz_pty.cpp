// Line and whole-read results of a real pseudo-terminal: bytes written to the slave side
// in pieces come back from the master side, each once, split into lines as documented
// by the record's read position and count.
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <pinwork/pinwork.hpp>

#include "fuzz_check.hpp"

using namespace pinwork;

namespace {

// Data that has not arrived after this long is lost, not late.
constexpr int kArrivalMs = 5000;
// Written but unread bytes stay well below the terminal's own buffer, so writes never stall.
constexpr size_t kMaxPending = 2048;

Terminal_device_t& open_device() {
  static Terminal_device_t device{};
  char folder[] = "/tmp/fuzz_pty.XXXXXX";
  FUZZ_CHECK(mkdtemp(folder) != nullptr);
  const std::string link = std::string(folder) + "/link";
  FUZZ_CHECK(ptmx_open(device, link, 0, 0));
  char target[256] = {};
  FUZZ_CHECK(readlink(link.c_str(), target, sizeof target - 1) > 0 && device.slavepath == target);
  // Both sides are open now: the link has done its part.
  unlink(link.c_str());
  rmdir(folder);
  // Raw slave: the line discipline neither adds carriage returns nor echoes.
  termios attributes;
  FUZZ_CHECK(tcgetattr(device.fdslave, &attributes) == 0);
  cfmakeraw(&attributes);
  FUZZ_CHECK(tcsetattr(device.fdslave, TCSANOW, &attributes) == 0);
  return device;
}

void write_slave(const Terminal_device_t& device, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(device.fdslave, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    FUZZ_CHECK(n < 0 && (errno == EAGAIN || errno == EINTR));
    pollfd wait{device.fdslave, POLLOUT, 0};
    FUZZ_CHECK(poll(&wait, 1, kArrivalMs) == 1);
  }
}

std::string without(const std::string& text, const std::string& dropped) {
  std::string kept;
  for (char c : text)
    if (dropped.find(c) == std::string::npos) kept += c;
  return kept;
}

// Reads until everything written so far has been received and taken; checks each result
// against the bytes it consumed from the receive buffer.
class Reader {
 public:
  Reader(Terminal_device_t& device, uint8_t all_pattern)
      : device(device), all_pattern(all_pattern) {}

  void drain(size_t written) {
    while (received.size() < written || device.rpos > 0) take();
    FUZZ_CHECK(received.size() == written);
  }

  std::string received;    // every read's bytes, in order
  std::string line_parts;  // every line-mode result, concatenated

 private:
  void take() {
    const bool all = all_pattern >> (calls++ % 7) & 1;
    const int32_t rpos_before = device.rpos;
    const bool reads = rpos_before <= 0;
    if (reads) {
      pollfd wait{device.fdmaster, POLLIN, 0};
      FUZZ_CHECK(poll(&wait, 1, kArrivalMs) == 1);
    }
    const std::string result = ptmx_read(device, all);
    FUZZ_CHECK(device.rcnt > 0 && device.rcnt <= static_cast<int32_t>(sizeof device.rbuf));
    const std::string buffer(reinterpret_cast<const char*>(device.rbuf),
                             static_cast<size_t>(device.rcnt));
    if (reads) received += buffer;
    if (all) {
      FUZZ_CHECK(result == buffer);
      FUZZ_CHECK(device.rpos == 0);
      return;
    }
    FUZZ_CHECK(device.rpos >= 0 && device.rpos < device.rcnt);
    const size_t start = reads ? 0 : static_cast<size_t>(rpos_before);
    const size_t end = device.rpos == 0 ? buffer.size() : static_cast<size_t>(device.rpos);
    FUZZ_CHECK(start < end);
    const std::string consumed = buffer.substr(start, end - start);
    // A line ends at its first line feed, or at the end of what the read brought.
    const size_t feed = consumed.find('\n');
    FUZZ_CHECK(feed == std::string::npos ? end == buffer.size() : feed == consumed.size() - 1);
    FUZZ_CHECK(result == without(consumed, "\r\n"));
    line_parts += result;
  }

  Terminal_device_t& device;
  const uint8_t all_pattern;
  size_t calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Terminal_device_t& device = open_device();
  if (size < 1) return 0;
  // First byte: bit 0 set mixes whole reads in, bits 1..7 say which calls (cyclically).
  // Then pieces: a header byte (length 0..127, top bit: read everything after it) and the bytes.
  const uint8_t all_pattern = data[0] & 1 ? data[0] >> 1 : 0;
  Reader reader(device, all_pattern);
  std::string written;
  size_t pending = 0;
  for (size_t at = 1; at < size;) {
    const uint8_t header = data[at++];
    const size_t length = std::min<size_t>(header & 0x7F, size - at);
    const std::string piece(reinterpret_cast<const char*>(data) + at, length);
    at += length;
    if (pending + length > kMaxPending) {
      reader.drain(written.size());
      pending = 0;
    }
    write_slave(device, piece);
    written += piece;
    pending += length;
    if (header & 0x80) {
      reader.drain(written.size());
      pending = 0;
    }
  }
  reader.drain(written.size());
  FUZZ_CHECK(reader.received == written);
  if (all_pattern == 0) FUZZ_CHECK(reader.line_parts == without(written, "\r\n"));

  // Nothing more is waiting: both kinds of call come back empty and leave the next free to read.
  for (bool all : {false, true}) {
    FUZZ_CHECK(ptmx_read(device, all).empty());
    FUZZ_CHECK(device.rcnt < 0 && device.rpos == 0);
  }
  return 0;
}
