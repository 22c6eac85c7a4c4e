// Numbers as the command line and the file write them.
#pragma once

#include <optional>
#include <string>

namespace kaqvtool {

// A colour index as typed: a whole number 0..255 in decimal digits only (no
// sign, space or hex); throws CToolError(ExitUsage) otherwise. Shared by
// `color` and `find --colour`.
int ColourIndex(const std::string& strTyped);

// A decimal number: an optional sign, digits with an optional fraction, an
// optional exponent, spaces or tabs around; finite. Not "nan", "inf", hex or
// a number beyond the range of a double.
std::optional<double> ReadDecimal(const std::string& strText);

}  // namespace kaqvtool
