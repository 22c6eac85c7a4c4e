#include "KaQVSysData/SysPath.h"

#include "platform/Mbcs.h"

namespace KAQV::sysdata {

std::vector<CString> SplitPath(const CString& strPath)
{
    std::vector<CString> arrSegments;
    if (strPath.IsEmpty()) return arrSegments;
    for (std::string_view segment : platform::MbSplit(strPath.View(), kSeparator)) arrSegments.emplace_back(segment);
    return arrSegments;
}

CString JoinPath(const std::vector<CString>& arrSegments)
{
    CString strPath;
    for (size_t i = 0; i < arrSegments.size(); ++i) {
        if (i > 0) strPath += kSeparator;
        strPath += arrSegments[i];
    }
    return strPath;
}

bool IsSegment(const CString& strText)
{
    return !strText.IsEmpty() && platform::MbFind(strText.View(), kSeparator) < 0;
}

}  // namespace KAQV::sysdata
