/*
 * Simulates the board's USB side: usbfs device nodes that count resets, and a udevadm tool that
 * prints attribute walks. One UsbModel holds the reset counts by usbfs path and the walk texts by
 * /dev path under one mutex. That model is shared by every node, by the tool's closure and by the
 * board's "usb" model entry. install_usb_models creates it with three nodes and one walk. The free
 * functions reach it only through the current board, so they do nothing, or return 0, when no
 * board is current or it holds no "usb" model.
 */
#include "sim/usb_nodes.hpp"

#include <fcntl.h>
#include <linux/usbdevice_fs.h>
#include <sys/ioctl.h>

#include <map>
#include <memory>

namespace pinwork::sim {

namespace {

// What udevadm prints for a USB serial adapter on bus 1, device 5, behind the hub that
// is device 2.
constexpr const char* kSerialAdapterWalk = R"(
Udevadm info starts with the device specified by the devpath and then
walks up the chain of parent devices. It prints for every device
found, all possible attributes in the udev rules key format.
A rule to match, can be composed by the attributes of the device
and the attributes from one single parent device.

  looking at device '/devices/platform/soc/20980000.usb/usb1/1-1/1-1.3/1-1.3:1.0/ttyUSB0/tty/ttyUSB0':
    KERNEL=="ttyUSB0"
    SUBSYSTEM=="tty"
    DRIVER==""

  looking at parent device '/devices/platform/soc/20980000.usb/usb1/1-1/1-1.3/1-1.3:1.0/ttyUSB0':
    KERNELS=="ttyUSB0"
    SUBSYSTEMS=="usb-serial"
    DRIVERS=="ftdi_sio"
    ATTRS{latency_timer}=="16"
    ATTRS{port_number}=="0"

  looking at parent device '/devices/platform/soc/20980000.usb/usb1/1-1/1-1.3':
    KERNELS=="1-1.3"
    SUBSYSTEMS=="usb"
    DRIVERS=="usb"
    ATTRS{bDeviceClass}=="00"
    ATTRS{busnum}=="1"
    ATTRS{devnum}=="5"
    ATTRS{devpath}=="1.3"
    ATTRS{idProduct}=="6001"
    ATTRS{idVendor}=="0403"
    ATTRS{manufacturer}=="FTDI"
    ATTRS{product}=="FT232R USB UART"
    ATTRS{speed}=="12"

  looking at parent device '/devices/platform/soc/20980000.usb/usb1/1-1':
    KERNELS=="1-1"
    SUBSYSTEMS=="usb"
    DRIVERS=="usb"
    ATTRS{busnum}=="1"
    ATTRS{devnum}=="2"
    ATTRS{devpath}=="1"

)";

// Derives from enable_shared_from_this so usb_add_node, which only has the raw pointer from
// current_model, can give new nodes a shared_ptr to this same model; that works because
// install_usb_models creates it with make_shared.
struct UsbModel : std::enable_shared_from_this<UsbModel> {
  std::mutex mutex;
  // Incremented by each accepted USBDEVFS_RESET; a path that was never reset has no entry and
  // reads as 0.
  std::map<std::string, int> resets;
  // Keys are always full /dev paths, because every lookup and store goes through device_path.
  std::map<std::string, std::string> walks;  // by device node path
};

class UsbfsNode : public Node {
 public:
  UsbfsNode(std::shared_ptr<UsbModel> model, std::string path)
      : model_(std::move(model)), path_(std::move(path)) {}

  // The access mode is checked before the request, so a read-only descriptor gets -EPERM for any
  // request. A writable one gets -ENOTTY for anything but a reset. The argument pointer is never
  // read.
  int ioctl(OpenFile& file, unsigned long request, void*) override {
    // usbfs takes no request at all on a descriptor opened read-only.
    if ((file.flags & O_ACCMODE) == O_RDONLY) return -EPERM;
    if (request != USBDEVFS_RESET) return -ENOTTY;
    std::lock_guard lock(model_->mutex);
    ++model_->resets[path_];
    return 0;
  }

 private:
  std::shared_ptr<UsbModel> model_;
  std::string path_;
};

// udevadm takes a device name with or without its /dev/ prefix.
std::string device_path(const std::string& name) {
  // rfind at position 0 is a prefix test: "ttyUSB0" becomes "/dev/ttyUSB0", and "/dev/ttyUSB0" is
  // returned unchanged.
  return name.rfind("/dev/", 0) == 0 ? name : "/dev/" + name;
}

// udevadm info --name=NAME --attribute-walk (also -n NAME and -a).
int udevadm(UsbModel& model, const std::vector<std::string>& argv, std::string& output) {
  // Exit status 1 means a usage error, 4 an unknown device, and 0 success with output filled.
  if (argv.size() < 2 || argv[1] != "info") return 1;
  std::string name;
  bool walk = false;
  // For example, {"udevadm", "info", "-n", "ttyUSB0", "-a"} gives name "ttyUSB0" and walk true. A
  // trailing "-n" with no value, or any other word, falls through to the usage error.
  for (size_t i = 2; i < argv.size(); ++i) {
    if (argv[i].rfind("--name=", 0) == 0)
      name = argv[i].substr(7);
    else if (argv[i] == "-n" && i + 1 < argv.size())
      name = argv[++i];
    else if (argv[i] == "--attribute-walk" || argv[i] == "-a")
      walk = true;
    else
      return 1;
  }
  // Both a name and the walk flag are required; info without -a is not modelled.
  if (!walk || name.empty()) return 1;
  std::lock_guard lock(model.mutex);
  auto it = model.walks.find(device_path(name));
  // On failure, output is left as the caller passed it.
  if (it == model.walks.end()) return 4;  // unknown device
  output = it->second;
  return 0;
}

// Null when no board is current; otherwise whatever the board returns for the "usb" name.
UsbModel* current_model() {
  Board* board = current();
  return board ? board->model<UsbModel>("usb") : nullptr;
}

}  // namespace

void install_usb_models(Board& board) {
  auto model = std::make_shared<UsbModel>();
  model->walks["/dev/ttyUSB0"] = kSerialAdapterWalk;
  // Bus 1 devices 1, 2 and 5: the numbers in the walk text, with 2 the hub and 5 the serial
  // adapter.
  for (const char* path : {"/dev/bus/usb/001/001", "/dev/bus/usb/001/002", "/dev/bus/usb/001/005"})
    board.add_node(path, std::make_shared<UsbfsNode>(model, path));
  // The lambda captures the shared_ptr, so the model lives at least as long as the tool.
  board.add_tool("udevadm", [model](const std::vector<std::string>& argv, std::string& output) {
    return udevadm(*model, argv, output);
  });
  board.add_model("usb", model);
}

// Returns 0 both when there is no model and when the path was never reset.
int usb_reset_count(const std::string& usbfs_path) {
  UsbModel* model = current_model();
  if (!model) return 0;
  std::lock_guard lock(model->mutex);
  auto it = model->resets.find(usbfs_path);
  return it == model->resets.end() ? 0 : it->second;
}

void usb_add_node(const std::string& usbfs_path) {
  if (UsbModel* model = current_model())
    current()->add_node(usbfs_path,
                        std::make_shared<UsbfsNode>(model->shared_from_this(), usbfs_path));
}

void udevadm_set_walk(const std::string& device_name, const std::string& text) {
  UsbModel* model = current_model();
  if (!model) return;
  std::lock_guard lock(model->mutex);
  // An empty text removes the walk, so udevadm then answers 4 for that device.
  if (text.empty())
    model->walks.erase(device_path(device_name));
  else
    model->walks[device_path(device_name)] = text;
}

}  // namespace pinwork::sim
