// What the standard output can show.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kaqvtool {

// True when standard output is a terminal and NO_COLOR is not set.
bool StdoutWantsColour();

// A two-column block in palette colour nColor when bColour and the index has
// a colour; otherwise the empty string.
std::string ColourSwatch(int nColor, bool bColour);

// strText padded with spaces to nWidth terminal columns.
std::string PadRight(const std::string& strText, int nWidth);

}  // namespace kaqvtool

namespace kaqvtool {

// Writes rows as columns padded to their widest cell, each line after strIndent;
// the first row is the heading and gets a rule below it.
void WriteTable(const std::vector<std::vector<std::string>>& arrRows, const std::string& strIndent,
                std::ostream& out);

}  // namespace kaqvtool
