// Component and index paths: "\\"-joined segments, split multibyte-aware.
#pragma once

#include <vector>

#include "platform/CString.h"

namespace KAQV::sysdata {

inline constexpr char kSeparator = '\\';

// The segments of strPath (empty segments kept); none for the empty path.
std::vector<CString> SplitPath(const CString& strPath);
// The segments joined by the separator.
CString JoinPath(const std::vector<CString>& arrSegments);
// True for a usable segment: not empty and without a separator.
bool IsSegment(const CString& strText);

}  // namespace KAQV::sysdata
