#pragma once

// Date-times written as "YYYY-MM-DD hh:mm:ss" (local time).

#include <pinwork/pinwork.hpp>
#include <string>

namespace pinwork::cli {

/// Reads "YYYY-MM-DD hh:mm:ss" (years 1900 to 9999) into the library's day count.
bool parse_date_time(const std::string& text, DateTime& when);

}  // namespace pinwork::cli
