// Paths of nodes: node names (or node indexes) joined by "\\". Every layer
// above splits and joins them here. The split is multibyte-aware: a 0x5C that
// ends a double-byte GBK character is part of that character, no separator.
//
// Inline, so that the libraries above share it without exporting it.
#pragma once

#include <utility>
#include <vector>

#include "platform/CString.h"
#include "platform/Mbcs.h"

namespace Trelis {

inline constexpr char kPathSeparator = '\\';

// The names of strPath in order, empty ones kept: n separators give n + 1
// names. So the empty path is one empty name, never none; a caller for whom
// the empty path means "here" says so before it splits.
inline std::vector<CString> SplitPath(const CString& strPath)
{
    std::vector<CString> arrNames;
    for (std::string_view name : platform::MbSplit(strPath.View(), kPathSeparator))
        arrNames.emplace_back(name);
    return arrNames;
}

// Splits off the last name: strParent the path before the last separator,
// strName the name after it. False when strPath holds no separator; then
// strParent is empty and strName is strPath.
inline bool SplitLast(const CString& strPath, CString& strParent, CString& strName)
{
    // Both parts are made before either output changes (strPath may be one of them).
    const int nLast = strPath.ReverseFind(kPathSeparator);
    CString strLeft = nLast < 0 ? CString() : strPath.Left(nLast);
    CString strRight = nLast < 0 ? strPath : strPath.Mid(nLast + 1);
    strParent = std::move(strLeft);
    strName = std::move(strRight);
    return nLast >= 0;
}

// The path of a child named strName below the node at strParent; below the
// empty path (the top) it is the name alone.
inline CString ChildPath(const CString& strParent, const CString& strName)
{
    return strParent.IsEmpty() ? strName : strParent + kPathSeparator + strName;
}

// The names joined by the separator; the empty path for none.
inline CString JoinPath(const std::vector<CString>& arrNames)
{
    CString strPath;
    for (size_t i = 0; i < arrNames.size(); ++i) {
        if (i > 0) strPath += kPathSeparator;
        strPath += arrNames[i];
    }
    return strPath;
}

}  // namespace Trelis

// The former spelling of the namespace, for code that still uses it.
namespace trelis = Trelis;
