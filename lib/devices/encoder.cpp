/*
 * Samples up to two quadrature encoders, each on its own library thread. ENC_RotEncInit checks the
 * arguments and stops any earlier thread for the slot under the table's control lock. It then sets
 * up the pins, seeds the shared counters and starts ENC_Device. That thread calls take_sample each
 * time the slot's one-millisecond deadline passes: it reads pin levels, debounces the switch and
 * lets count_step move the counter. Callers read the counters through relaxed atomic loads in
 * ENC_GetVal.
 */
#include <chrono>

#include "base/library_thread.hpp"
#include "base/regs.hpp"
#include "base/shared_field.hpp"
#include "devices/device_state.hpp"
#include "devices/encoder_slot.hpp"
#include "gpio/areas.hpp"

namespace pinwork {

namespace devices {

EncoderTable& encoder_table() {
  // The table is allocated and never freed. It therefore outlives static destructors and stays
  // usable from the exit handler.
  static auto* table = new EncoderTable;
  return *table;
}

}  // namespace devices

namespace {

using base::load_shared;
using base::store_shared;
using base::ThreadKind;
using devices::ENC_struct_t;

// A handle is 1-based: handle n uses slots[n - 1].
bool valid_handle(int32_t handle) { return handle >= 1 && handle <= ENC_Cnt; }

bool has_switch(const ENC_struct_t& slot) { return slot.SW_Sig.gpio >= 0; }

// Level words of the GPIO area, each loaded at most once per sample (a sample reads at
// most three pins).
class LevelWords {
 public:
  explicit LevelWords(volatile uint32_t* area) : area_(area) {}
  uint8_t level(const GPIO_struct_t& pin) {
    size_t slot = 0;
    while (slot < count_ && indexes_[slot] != pin.regget) ++slot;
    if (slot == count_) {
      indexes_[count_] = pin.regget;
      words_[count_++] = reg_load(area_ + pin.regget);
    }
    return (words_[slot] & pin.mask_1Bit) != 0 ? 1 : 0;
  }

 private:
  volatile uint32_t* area_;
  uint32_t indexes_[3] = {};
  uint32_t words_[3] = {};
  size_t count_ = 0;
};

// Does nothing once the GPIO area is no longer mapped.
void take_sample(ENC_struct_t& slot, DateTime& switch_deadline) {
  const gpio::GpioAreaSample area;
  if (!area.words()) return;
  // The next sample is due 1 ms from now, whatever the thread's sleep_ms is.
  deadline_set(slot.next_sample, 1);
  {
    std::lock_guard<std::mutex> hold(slot.lock);
    LevelWords words(area.words());
    slot.a_level = words.level(slot.A_Sig) ^ slot.A_Sig.rev_polarity;
    slot.b_level = words.level(slot.B_Sig) ^ slot.B_Sig.rev_polarity;
    slot.seq = devices::quadrature_state(slot.a_level, slot.b_level);
    if (has_switch(slot)) {
      slot.sw_level = words.level(slot.SW_Sig);
      // A raw level equal to rev_polarity is the released state. It restarts the 100 ms debounce.
      // A press therefore counts only after 100 ms without a released sample.
      if (slot.sw_level == slot.SW_Sig.rev_polarity) {
        deadline_set(switch_deadline, 100);
      } else if (deadline_reached(switch_deadline)) {
        // Held down, the switch counts again every second.
        deadline_set(switch_deadline, 1000);
        base::shared(slot.switchcounter).fetch_add(1, std::memory_order_relaxed);
      }
    }
  }
  devices::count_step(slot);
}

void ENC_Device(int32_t handle, base::LibraryThread& thread) {
  // Only one thread uses switch_deadline, so it stays a local and is not a shared field.
  ENC_struct_t& slot = devices::encoder_table().slots[handle - 1];
  DateTime switch_deadline;
  // A zero delay makes the deadline already due, so a switch held from the start counts at once.
  deadline_set(switch_deadline, 0);
  do {
    if (deadline_reached(slot.next_sample)) take_sample(slot, switch_deadline);
  } while (thread.wait_until(base::LibraryThread::Clock::now() +
                             std::chrono::milliseconds(load_shared(slot.sleep_ms))));
}

// Asks the slot's thread to end and waits for it; the caller holds the table's control lock.
void stop_thread(int32_t handle) {
  ENC_struct_t& slot = devices::encoder_table().slots[handle - 1];
  // terminate is set before the thread is stopped. A thread that is still sampling sees it as a
  // shared field.
  store_shared(slot.terminate, true);
  base::stop_library_threads(ThreadKind::encoder, &slot);
}

void stop_all_threads() {
  std::lock_guard<std::mutex> control(devices::encoder_table().control);
  for (int32_t handle = 1; handle <= ENC_Cnt; ++handle) stop_thread(handle);
}

bool pins_ready(ENC_struct_t& slot) {
  // The sampling thread reads the level words from the mapped area.
  if (gpio::gpio_area() == nullptr) return false;
  bool ok = GPIO_Setup(slot.A_Sig);
  if (ok) ok = GPIO_Setup(slot.B_Sig);
  if (ok && has_switch(slot)) ok = GPIO_Setup(slot.SW_Sig);
  return ok;
}

}  // namespace

namespace devices {

void reset_encoder_state() {
  // Threads stop before their fields are zeroed, so no sampling thread writes into a slot being
  // cleared.
  stop_all_threads();
  EncoderTable& table = encoder_table();
  for (int32_t i = 0; i < ENC_Cnt; ++i) {
    ENC_struct_t& slot = table.slots[i];
    slot.next_sample = 0;
    slot.hdl = 0;
    slot.A_Sig = slot.B_Sig = slot.SW_Sig = GPIO_struct_t{};
    slot.seq = slot.seq_old = slot.delta_old = slot.delta = 0;
    slot.counter = slot.cycles = slot.switchcounter = slot.counter_range = slot.sleep_ms = 0;
    slot.terminate = slot.enc_ok = slot.limit = false;
    slot.a_level = slot.b_level = slot.sw_level = slot.steps = 0;
  }
}

}  // namespace devices

void ENC_TableInit() {
  stop_all_threads();
  for (ENC_struct_t& slot : devices::encoder_table().slots) {
    slot.terminate = true;
    slot.enc_ok = false;
    slot.hdl = -1;
    slot.sleep_ms = 50;
    slot.next_sample = now_local();
  }
}

bool ENC_RotEncInit(int32_t handle, const GPIO_struct_t& A, const GPIO_struct_t& B,
                    const GPIO_struct_t& SW, bool limit, uint32_t start_value, uint32_t MAXCount,
                    uint8_t steps) {
  if (!valid_handle(handle)) {
    // A handle below 1 is refused without a log line.
    if (handle > ENC_Cnt)
      LOG_Line(Log_ERROR,
               "ENC_RotEncInit: increase ENC_Cnt:" + Num2Str(ENC_Cnt) + " hdl:" + Num2Str(handle));
    return false;
  }
  // Neither leaves a counter arithmetic: no cycles without steps, no range above the top value.
  if (steps == 0) {
    LOG_Line(Log_ERROR, "ENC_RotEncInit: invalid steps 0");
    return false;
  }
  if (MAXCount == UINT32_MAX) {
    LOG_Line(Log_ERROR, "ENC_RotEncInit: invalid MAXCount " + UNum2Str(MAXCount));
    return false;
  }
  std::lock_guard<std::mutex> control(devices::encoder_table().control);
  stop_thread(handle);
  ENC_struct_t& slot = devices::encoder_table().slots[handle - 1];
  // enc_ok stays false until the new pins are set up, so a failed setup leaves the slot marked
  // unusable.
  slot.enc_ok = false;
  slot.A_Sig = A;
  slot.B_Sig = B;
  slot.SW_Sig = SW;
  slot.enc_ok = pins_ready(slot);
  if (!slot.enc_ok) {
    LOG_Line(Log_ERROR, "ENC_RotEncInit: Checked Pins not ok");
    return false;
  }
  slot.hdl = handle;
  slot.terminate = false;
  slot.limit = limit;
  slot.sleep_ms = 1;
  // seq_old starts at 2, so the first sample counts from quadrature state 2.
  slot.seq_old = 2;
  slot.delta_old = 0;
  slot.steps = steps;
  store_shared(slot.cycles, 0u);
  store_shared(slot.counter, start_value);
  // The counter runs from 0 to MAXCount. For example, MAXCount 1024 gives counter_range 1025.
  store_shared(slot.counter_range, MAXCount + 1);
  store_shared(slot.switchcounter, 0u);
  if (!base::start_library_thread(ThreadKind::encoder, &slot, [handle](base::LibraryThread& self) {
        ENC_Device(handle, self);
      })) {
    LOG_Line(Log_ERROR, "ENC_RotEncInit: no sampling thread for hdl:" + Num2Str(handle));
    slot.enc_ok = false;
    // The slot is marked as if terminated, matching a slot whose pin setup failed.
    slot.terminate = true;
    return false;
  }
  return true;
}

bool ENC_RotEncInitNoSwitch(int32_t handle, const GPIO_struct_t& A, const GPIO_struct_t& B,
                            bool limit, uint32_t start_value, uint32_t MAXCount, uint8_t steps) {
  GPIO_struct_t no_switch;
  GPIO_SetStruct(no_switch, INPUT, -1, -1, "Encoder without a SWitch", 0);
  return ENC_RotEncInit(handle, A, B, no_switch, limit, start_value, MAXCount, steps);
}

double ENC_GetVal(uint8_t handle, int32_t kind) {
  if (!valid_handle(handle)) {
    LOG_Line(Log_ERROR, "ENC_GetVal: hdl " + UNum2Str(handle) + " out of range");
    return 0;
  }
  ENC_struct_t& slot = devices::encoder_table().slots[handle - 1];
  const auto word = [](const uint32_t& field) { return load_shared(field); };
  switch (kind) {
    case 1: return word(slot.cycles);
    case 2: return word(slot.switchcounter);
    case 3: {
      const uint32_t range = word(slot.counter_range);
      // For example, counter 512 with range 1025 gives about 0.4995. A zero range, as after
      // reset_encoder_state, gives 0 and avoids a division by zero.
      return range == 0 ? 0.0 : static_cast<double>(word(slot.counter)) / range;
    }
    default: return word(slot.counter);
  }
}

double ENC_GetCounter(uint8_t handle) { return ENC_GetVal(handle, 0); }

double ENC_GetSwitch(uint8_t handle) { return ENC_GetVal(handle, 2); }

double ENC_GetFraction(uint8_t handle) { return ENC_GetVal(handle, 3); }

void ENC_Terminate(int32_t handle) {
  if (!valid_handle(handle)) {
    LOG_Line(Log_ERROR, "ENC_Terminate: hdl " + Num2Str(handle) + " out of range");
    return;
  }
  std::lock_guard<std::mutex> control(devices::encoder_table().control);
  stop_thread(handle);
}

void ENC_TerminateAll() { stop_all_threads(); }

}  // namespace pinwork
