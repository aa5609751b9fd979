/*
 * Supplies the simulated board's kernel files by name. Two fixed cpuinfo texts get their Hardware
 * and Revision values rewritten per board and are bundled with frequency strings into BoardFiles.
 * These sit in a table built once on first use and extended by add_today_boards. board_files looks
 * a name up there or builds files for the custom form, and the remaining functions forward to the
 * current board when there is one.
 */
#include <map>
#include <pinwork/pinwork.hpp>
#include <pinwork/sim.hpp>

#include "sim/board.hpp"
#include "sim/today_boards.hpp"

namespace pinwork::sim {

namespace {

// Kernel texts of real boards: tabs before the colon, the SoC lines last.
constexpr const char* kCpuinfoPi2 = R"(processor	: 0
model name	: ARMv7 Processor rev 5 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm 
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xc07
CPU revision	: 5

processor	: 1
model name	: ARMv7 Processor rev 5 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm 
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xc07
CPU revision	: 5

processor	: 2
model name	: ARMv7 Processor rev 5 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm 
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xc07
CPU revision	: 5

processor	: 3
model name	: ARMv7 Processor rev 5 (v7l)
BogoMIPS	: 38.40
Features	: half thumb fastmult vfp edsp neon vfpv3 tls vfpv4 idiva idivt vfpd32 lpae evtstrm 
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xc07
CPU revision	: 5

Hardware	: BCM2709
Revision	: a01041
Serial		: 00000000c3b2a1f0
)";

constexpr const char* kCpuinfoPi1 = R"(Processor	: ARMv6-compatible processor rev 7 (v6l)
BogoMIPS	: 697.95
Features	: swp half thumb fastmult vfp edsp java tls 
CPU implementer	: 0x41
CPU architecture: 7
CPU variant	: 0x0
CPU part	: 0xb76
CPU revision	: 7

Hardware	: BCM2708
Revision	: 000e
Serial		: 00000000a1b2c3d4
)";

// The key is searched together with its tab, and the value replaced runs from after the next ": "
// to the end of that line. So Hardware BCM2709 in the newer text becomes BCM2835 when that is
// passed in. A key absent from the text leaves the text unchanged.
std::string with_soc(std::string text, const std::string& hardware, const std::string& revision) {
  auto replace_value = [&text](const std::string& key, const std::string& value) {
    auto line = text.find(key + "\t");
    if (line == std::string::npos) return;
    auto start = text.find(": ", line) + 2;
    auto end = text.find('\n', start);
    text.replace(start, end - start, value);
  };
  replace_value("Hardware", hardware);
  replace_value("Revision", revision);
  return text;
}

BoardFiles cpuinfo_files(std::string cpuinfo, const char* min, const char* cur, const char* max) {
  BoardFiles files;
  files.cpuinfo = std::move(cpuinfo);
  files.min_freq = min;
  files.cur_freq = cur;
  files.max_freq = max;
  return files;
}

BoardFiles pi2_files(const std::string& hardware, const std::string& revision) {
  return cpuinfo_files(with_soc(kCpuinfoPi2, hardware, revision), "600000", "900000", "900000");
}

BoardFiles pi1_files(const std::string& hardware, const std::string& revision) {
  return cpuinfo_files(with_soc(kCpuinfoPi1, hardware, revision), "700000", "700000", "700000");
}

// The table is allocated and never freed, so it stays valid even for calls made while other
// statics are being destroyed.
std::map<std::string, BoardFiles>* make_named_boards() {
  auto* boards = new std::map<std::string, BoardFiles>{
      {"pi2b", pi2_files("BCM2709", "a01041")},
      {"pi1b", pi1_files("BCM2708", "000e")},
      {"pi1b-rev1", pi1_files("BCM2708", "0002")},
      {"pi1bplus", pi1_files("BCM2708", "0010")},
      {"cm1", pi1_files("BCM2708", "0011")},
      {"pizero", pi1_files("BCM2708", "900092")},
      // A machine with a BCM2835 Hardware line and nothing that names a Raspberry Pi.
      {"bcm2835", pi2_files("BCM2835", "0000")},
  };
  add_today_boards(*boards);
  return boards;
}

const std::map<std::string, BoardFiles>& named_boards() {
  static const auto* boards = make_named_boards();
  return *boards;
}

}  // namespace

bool active() { return current() != nullptr; }

std::vector<std::string> board_names() {
  std::vector<std::string> names;
  for (const auto& [name, files] : named_boards()) names.push_back(name);
  return names;
}

bool board_files(const std::string& name, BoardFiles& files) {
  // A named board wins over the custom form; the caller gets its own copy.
  if (auto it = named_boards().find(name); it != named_boards().end()) {
    files = it->second;
    return true;
  }
  // custom:HARDWARE:REVISION, for revision codes no named board carries.
  if (Select_Item(name, ":", "", 1) != "custom" || Item_Count(name, ":", "") != 3) return false;
  const std::string hardware = Select_Item(name, ":", "", 2);
  const std::string revision = Select_Item(name, ":", "", 3);
  // Custom boards always start from the older cpuinfo text with the given Hardware and Revision
  // values.
  files = pi1_files(hardware, revision);
  // Under a current kernel's Hardware line the chip is the one the code names.
  const std::string soc = Upper(hardware);
  uint32_t code = 0;
  // Only hardware other than BCM2708 and BCM2709 (compared in upper case) with a code that has bit
  // 23 set changes the page; bits 12 to 15 index kPages. A code of 0xA22082 has 2 there, giving
  // 0x3F000 with bcm2711 false. A field of 4 or more leaves the page as pi1_files set it.
  if (soc != "BCM2708" && soc != "BCM2709" && Str2UNum("$" + revision, code) && (code >> 23 & 1)) {
    constexpr uint32_t kPages[] = {0x20000, 0x3F000, 0x3F000, 0xFE000};
    const uint32_t processor = code >> 12 & 0xF;
    if (processor < std::size(kPages)) files.peripheral_page = kPages[processor];
    files.bcm2711 = processor == 3;
  }
  return true;
}

// Without a current board these test calls do nothing.
void set_missing(const std::string& path, bool missing) {
  if (Board* board = current()) board->set_missing(path, missing);
}

void set_open_error(const std::string& path, int error) {
  if (Board* board = current()) board->set_open_error(path, error);
}

}  // namespace pinwork::sim
