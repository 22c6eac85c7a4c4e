// Bringing a file's bytes into GBK before it is parsed (private to Trelis).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Trelis {

// Converts strBytes in place to GBK by its byte-order mark or declared
// encoding (GBK, GB2312 and CP936 stay as they are). On failure strWhy says
// what is wrong and nLine/nColumn where (1-based, in characters).
bool ConvertToGbk(std::string& strBytes, std::string& strWhy, int& nLine, int& nColumn);

// True when a file that begins with strHead (its first 2 KB or more, or all
// of it) is GBK as it stands, so that ConvertToGbk would leave it unchanged
// whatever follows: no byte-order mark, no UTF-16, a GBK name declared.
bool IsGbkAsItStands(std::string_view strHead);

// Line and column (1-based, in GBK characters) of byte nOffset of strGbk.
void LineColumn(const std::string& strGbk, std::size_t nOffset, int& nLine, int& nColumn);

}  // namespace Trelis
