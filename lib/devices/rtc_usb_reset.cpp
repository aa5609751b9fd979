#include <fcntl.h>

#include <cctype>
#include <filesystem>
#include <pinwork/pinwork.hpp>

#include "base/os.hpp"
#include "base/split_lines.hpp"
#include "base/unique_fd.hpp"
#include "bus/spi_tables.hpp"

namespace pinwork {

namespace {

constexpr uint32_t kSettleMs = 2000;  // the device re-enumerates meanwhile

std::vector<std::string> split_fields(const std::string& text, char separator) {
  std::vector<std::string> fields(1);
  for (char c : text) {
    if (c == separator)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// The value of a line ATTRS{name}=="value" (leading blanks allowed), when it is a number.
bool attribute_value(const std::string& line, const std::string& name, std::string& value) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos) return false;
  const std::string prefix = "ATTRS{" + name + "}==\"";
  if (line.compare(start, prefix.size(), prefix) != 0) return false;
  size_t first = start + prefix.size();
  size_t end = line.find('"', first);
  if (end == std::string::npos || end == first) return false;
  value = line.substr(first, end - first);
  for (char c : value)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Only usbfs nodes: /dev/bus/usb/ and below, once "." and ".." are resolved.
bool usb_device_path(const std::string& field) {
  const std::string normal = std::filesystem::path(field).lexically_normal().string();
  return normal == field && normal.rfind("/dev/bus/usb/", 0) == 0;
}

std::string three_digits(const std::string& value) {
  return value.size() >= 3 ? value : std::string(3 - value.size(), '0') + value;
}

}  // namespace

int32_t USB_Reset(const std::string& paths) {
  int32_t result = -1;
  if (paths.empty()) return result;
  for (const std::string& field : split_fields(paths, ',')) {
    if (!usb_device_path(field) || !os::exists(field)) {
      LOG_Line(Log_ERROR, "USB_Reset: no valid device path " + field);
      continue;
    }
    // Never O_CREAT: a vanished node must not come back as a plain file. Non-blocking, and
    // checked on the opened descriptor, so a FIFO or a file swapped in meanwhile is refused.
    os::UniqueFd fd(os::open(field.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd || !os::is_character_device(fd.get())) {
      LOG_Line(Log_ERROR, "USB_Reset: Error opening device " + field);
      continue;
    }
    LOG_Line(LOG_DEBUG, "USB_Reset: Resetting USB device " + field);
    result = os::ioctl(fd.get(), bus::spi_codes().usbdevfs_reset, nullptr);
    if (result < 0) {
      LOG_Line(Log_ERROR, "USB_Reset: Error in ioctl " + Num2Str(result) + " " + field);
    } else {
      LOG_Line(LOG_DEBUG, "USB_Reset: successful " + Num2Str(result) + " " + field);
      result = 0;
    }
    fd.reset();
    if (result == 0) wait_milliseconds(kSettleMs);
  }
  return result;
}

std::string USB_DevicePath(const std::string& device_name) {
  std::string output;
  // The name stays inside its one argument: no shell ever parses it.
  if (os::run({"udevadm", "info", "--name=" + device_name, "--attribute-walk"}, output) != 0)
    return {};
  std::vector<std::string> values;
  for (const std::string& line : base::split_lines(output)) {
    std::string value;
    if (attribute_value(line, "busnum", value) || attribute_value(line, "devnum", value))
      values.push_back(value);
    if (values.size() == 2) break;
  }
  if (values.size() < 2) return {};
  std::string path = "/dev/bus/usb/" + three_digits(values[0]) + "/" + three_digits(values[1]);
  return os::exists(path) ? path : std::string{};
}

}  // namespace pinwork
