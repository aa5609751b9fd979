#pragma once

// The library's start and exit, split into the steps that run once per process
// (the exit handler) and the steps a simulated-board restart runs again.

namespace pinwork::lifecycle {

// Everything of the start after the board choice: log threshold, time zone, board
// identity, request codes, register mapping, buses and devices, interrupt script.
void start_steps();
// The exit after a non-zero status is reported: threads stopped, buses closed, areas unmapped.
void exit_steps(int status);

// The steps that belong to other areas, in the order start and exit run them.
void reset_area_state();        // every area's variables back to their zero values
void compute_request_codes();   // the bus request codes, before anything maps or opens
void choose_pin_chip();         // the BCM283x GPIO block or RP1, by the identified board
int map_register_areas();       // the GPIO, PWM and clock pages: 0 on success
void start_devices();           // encoder table, buses, transmitter pin, Morse speed
void write_interrupt_script();  // the sysfs interrupt set-up script in /tmp
void stop_library_threads();    // exit: every library thread stopped and joined
void close_buses();             // exit: SPI then I2C
void unmap_register_areas();    // exit: the register areas, last

}  // namespace pinwork::lifecycle
