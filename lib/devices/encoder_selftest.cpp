/*
 * Interactive self-test for the encoder on header pins 15, 16 and 18. It prints the counter,
 * cycles and switch presses every half second. It ends after three presses or a stop of the
 * self-tests, and stops the sampling thread in both cases.
 */
#include <pinwork/pinwork.hpp>

#include "base/print.hpp"
#include "core/selftest_stop.hpp"

namespace pinwork {

void ENC_Test() {
  constexpr int32_t kHandle = 1;
  constexpr uint32_t kMaxCount = 1024;
  constexpr uint32_t kStopPresses = 3;
  constexpr uint32_t kMaxSwitchCount = 5;
  GPIO_struct_t a, b, sw;
  GPIO_SetStruct(a, INPUT, 1, hdrpin_to_gpio(15), "ENC A-Signal", 0);
  GPIO_SetStruct(b, INPUT, 2, hdrpin_to_gpio(16), "ENC B-Signal", 0);
  // A switch to ground: pulled up, pressed when low.
  GPIO_SetStruct(sw, INPUT, 3, hdrpin_to_gpio(18), "ENC Switch",
                 (1u << PullUP) | (1u << ReversePOLARITY));
  // This is limited counting from 0 to 1024, with 4 counts per cycle.
  if (ENC_RotEncInit(kHandle, a, b, sw, true, 0, kMaxCount, 4)) {
    base::print_line(
        "Do some manual rotation on encoder. Prog will terminate, if Switch was pressed " +
        UNum2Str(kStopPresses) + " times");
    base::print_line("Used Pins on Connector, A-Pin:15 B-Pin:16 SW-Pin:18");
    base::print_line("Used GPIOs with Signal: A on GPIO" + Num2Str(a.gpio) + ", B on GPIO" +
                     Num2Str(b.gpio) + ", SW on GPIO" + Num2Str(sw.gpio));
    base::print_line("MAXCount:" + UNum2Str(kMaxCount) +
                     " MAXSWCount:" + UNum2Str(kMaxSwitchCount));
    uint32_t presses = 0;
    do {
      // A stop of the self-tests leaves the loop at once. The thread is still terminated below.
      if (!core::selftest_wait(500)) break;
      presses = static_cast<uint32_t>(ENC_GetSwitch(kHandle));
      base::print_line("Counter: " + UNum2Str(static_cast<uint32_t>(ENC_GetVal(kHandle, 0))) +
                       " Cycles: " + UNum2Str(static_cast<uint32_t>(ENC_GetVal(kHandle, 1))) +
                       " Switch: " + UNum2Str(presses % (kMaxSwitchCount + 1)));
    } while (presses < kStopPresses);
    ENC_Terminate(kHandle);
    base::print_line("Encoder Thread will terminate");
  }
  base::print_line("ENC Test end.");
}

}  // namespace pinwork
