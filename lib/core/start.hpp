#pragma once

// The library's start and exit, split into the steps that run once per process
// (the exit handler) and the steps a simulated-board restart runs again.

namespace pinwork::core {

// Start steps 2 to 11: threshold, time zone, board identity, mapping, buses, devices, script.
void start_steps();
// Exit steps 1 and 2: report a non-zero status, stop threads, close buses, unmap.
void exit_steps(int status);

// The steps that belong to other areas, in the order start and exit run them.
void reset_area_state();        // every area's variables back to their zero values
void compute_request_codes();   // start step 8
int map_register_areas();       // start step 9: 0 on success
void start_devices();           // start step 10, in its order
void write_interrupt_script();  // start step 11
void stop_library_threads();    // exit: every library thread stopped and joined
void close_buses();             // exit steps 2.2 and 2.3
void unmap_register_areas();    // exit step 2.4

// Sets the log threshold without touching the saved level.
void set_log_threshold(int level);

}  // namespace pinwork::core
