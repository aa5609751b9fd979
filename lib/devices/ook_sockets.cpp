/*
 * Sends on/off commands to radio-controlled mains sockets. It builds a telegram of 0/1/X/S symbols
 * from an address code and plays it through BB_BitBang with the pulse table and timing of the
 * socket family. ELRO_TEST repeatedly switches one fixed ELRO socket on header pin 13 and then
 * restores the previous pin.
 */
#include <algorithm>
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "core/selftest_stop.hpp"

namespace pinwork {

namespace {

// This holds the pulse table of one family, its short and sync times in microseconds, and how many
// times each telegram is sent.
struct FamilyCoding {
  const char* pattern_table;
  int32_t short_us;
  int32_t sync_us;
  int32_t repeat;
};

// Long pulses are three short ones in every family.
constexpr FamilyCoding kElroCoding{"0,HpLPHPLp;1,HpLPHpLP;S,HpLS", 320, 9920, 15};
// Only Nexa defines X, which BB_SendCode puts in place of every 1 for this family.
constexpr FamilyCoding kNexaCoding{"0,HpLPHpLP;1,HPLpHPLp;X,HpLPHPLp;S,HpLS", 340, 10880, 10};
constexpr FamilyCoding kIntertechnoCoding{"0,HpLPHpLP;1,HPLpHpLP;S,HpLS", 320, 10240, 10};

// A family without a case falls back to its numeric value, so log lines still identify it.
std::string family_name(T_PowerSwitch family) {
  switch (family) {
    case ELRO: return "ELRO";
    case Sartano: return "Sartano";
    case Nexa: return "Nexa";
    case Intertechno: return "Intertechno";
    case FS20: return "FS20";
  }
  return Num2Str(static_cast<int32_t>(family));
}

// Example for ELRO: a short pulse of 320 us, a long of 960 us and a sync of 9920 us, with the
// telegram sent 15 times.
void send(const std::string& telegram, const FamilyCoding& coding) {
  BB_BitBang(telegram, coding.pattern_table, coding.short_us, 3 * coding.short_us, coding.sync_us,
             coding.repeat);
}

}  // namespace

// ELRO and Sartano append "10" for on and "01" for off, Intertechno a single "1" or "0", and every
// telegram ends with S. Example: the address "10001-10000" filters to "1000110000", and on sends
// "100011000010S". An address without any 0 or 1 sends nothing and leaves the status LED as it
// was.
void BB_SendCode(T_PowerSwitch family, const std::string& address_code, const std::string&,
                 const std::string& description, bool on) {
  // Separators such as blanks or dashes may be written into an address code.
  const std::string address = FilterChars(address_code, "01");
  LOG_Line(LOG_DEBUG, "BB_SendCode on:" + Bool2Str(on) + " TYP:" + family_name(family) +
                          " ADR:" + address_code + " DESC:" + description);
  if (address.empty()) return;
  LED_Status(false);
  // The pin is driven low before and after the telegram, so the carrier is off around it whichever
  // way BB_BitBang ended; the LED stays off meanwhile.
  BB_OOK_PIN(false);
  switch (family) {
    case ELRO:
    case Sartano: send(address + (on ? "10" : "01") + "S", kElroCoding); break;
    case Nexa: {
      std::string telegram = address + (on ? "10" : "01") + "S";
      // For Nexa an on suffix "10" therefore goes out as "X0", and every 1 in the address becomes
      // X as well.
      std::replace(telegram.begin(), telegram.end(), '1', 'X');
      send(telegram, kNexaCoding);
      break;
    }
    case Intertechno: send(address + (on ? "1" : "0") + "S", kIntertechnoCoding); break;
    default: LOG_Line(Log_ERROR, "BB_SendCode: unknown switchtype: " + family_name(family)); break;
  }
  BB_OOK_PIN(false);
  LED_Status(true);
  wait_milliseconds(1);
}

// Runs up to 15 cycles of 1.5 s on and 2 s off. A stop during either wait ends the loop, and the
// saved pin is restored either way.
void ELRO_TEST() {
  static const std::string kDescription =
      "ELRO Switch A, System-Code: ON  OFF OFF OFF ON   Unit-Code: ON  OFF OFF OFF OFF";
  const int32_t saved_pin = BB_GetPin();
  BB_SetPin(hdrpin_to_gpio(13));
  base::print_line("Start  ELRO_TEST");
  for (int32_t i = 1; i <= 15; ++i) {
    base::print_line(Num2Str(i, 2) + ". EIN: ELRO-A");
    LED_Status(true);
    BB_SendCode(ELRO, "1000110000", "ELRO-A", kDescription, true);
    const bool waited_full_time = core::selftest_wait(1500);
    LED_Status(false);
    if (!waited_full_time) break;
    base::print_line(Num2Str(i, 2) + ". AUS: ELRO-A");
    LED_Status(true);
    BB_SendCode(ELRO, "1000110000", "ELRO-A", kDescription, false);
    const bool rested_full_time = core::selftest_wait(2000);
    LED_Status(false);
    if (!rested_full_time) break;
    base::print_line("");
    base::print_line("");
  }
  base::print_line("End   ELRO_TEST");
  BB_SetPin(saved_pin);
}

}  // namespace pinwork
