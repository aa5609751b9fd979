#pragma once

namespace pinwork::base {

// Sets the log threshold without touching the saved level.
void set_log_threshold(int level);

}  // namespace pinwork::base
