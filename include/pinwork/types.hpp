#pragma once

#include <string>
#include <vector>

namespace pinwork {

// Days since 1899-12-30 00:00 local time; the fraction is the time of day.
using DateTime = double;

// An ordered list of texts, as command output and log batches use it.
using StringList = std::vector<std::string>;

}  // namespace pinwork
