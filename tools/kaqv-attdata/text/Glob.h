// Shell-style name patterns: * any run, ? any one character, [abc] [a-z] [!x]
// one of a set; matched character by character on UTF-8 text.
#pragma once

#include <string_view>

namespace kaqvtool {

bool GlobMatch(std::string_view strPattern, std::string_view strText);

}  // namespace kaqvtool
