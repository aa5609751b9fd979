#pragma once

#include <pinwork/types.hpp>

namespace pinwork::base {

// Splits text into lines at LF, CR and CRLF; a last line without its end counts.
StringList split_lines(const std::string& text);

}  // namespace pinwork::base
