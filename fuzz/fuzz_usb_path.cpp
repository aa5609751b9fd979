// The usbfs node found from an arbitrary udevadm attribute walk on the simulated board:
// the first two bus or device numbers of the walk, padded to three digits, when that
// node exists; nothing otherwise.
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>
#include <set>
#include <vector>

#include "fuzz_check.hpp"

using namespace pinwork;

namespace {

constexpr const char* kDevice = "/dev/ttyACM0";

// The usbfs nodes that exist: the simulated board's own and those added at start.
std::set<std::string> g_usbfs_nodes = {"/dev/bus/usb/001/001", "/dev/bus/usb/001/002",
                                       "/dev/bus/usb/001/005"};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n' || c == '\r')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}

bool is_number(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The quoted value of a line ATTRS{busnum}=="..." or ATTRS{devnum}=="..." after blanks.
// Values that are not a number are passed over, so a path never leaves /dev/bus/usb.
bool number_of(const std::string& line, std::string& value) {
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  for (const std::string name : {"busnum", "devnum"}) {
    const std::string head = "ATTRS{" + name + "}==\"";
    if (line.compare(start, head.size(), head) != 0) continue;
    const size_t first = start + head.size();
    const size_t quote = line.find('"', first);
    if (quote == std::string::npos) return false;
    value = line.substr(first, quote - first);
    return is_number(value);
  }
  return false;
}

std::string padded(const std::string& number) {
  return number.size() >= 3 ? number : std::string(3 - number.size(), '0') + number;
}

std::string expected_path(const std::string& walk) {
  if (walk.empty()) return "";  // udevadm knows no such device
  std::vector<std::string> numbers;
  for (const std::string& line : lines_of(walk)) {
    std::string value;
    if (number_of(line, value)) numbers.push_back(value);
    if (numbers.size() == 2) break;
  }
  if (numbers.size() < 2) return "";
  const std::string path = "/dev/bus/usb/" + padded(numbers[0]) + "/" + padded(numbers[1]);
  return g_usbfs_nodes.count(path) ? path : "";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Nodes with other and longer numbers than the board has.
  for (const char* extra :
       {"/dev/bus/usb/002/001", "/dev/bus/usb/005/127", "/dev/bus/usb/1000/010"}) {
    sim::usb_add_node(extra);
    g_usbfs_nodes.insert(extra);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string walk(reinterpret_cast<const char*>(data), size);
  sim::udevadm_set_walk(kDevice, walk);
  const std::string path = USB_DevicePath(kDevice);
  FUZZ_CHECK(path == expected_path(walk));
  return 0;
}
