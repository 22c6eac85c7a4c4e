#include "KaQVSysData/SysPath.h"

#include "platform/Mbcs.h"

namespace KAQV::sysdata {

std::vector<CString> SplitPath(const CString& strPath)
{
    std::vector<CString> arrSegments;
    if (strPath.IsEmpty()) return arrSegments;
    const std::string_view text = strPath.View();
    int nStart = 0;
    for (;;) {
        const int nSep = platform::MbFind(text, kSeparator, nStart);
        if (nSep < 0) break;
        arrSegments.emplace_back(text.substr(nStart, nSep - nStart));
        nStart = nSep + 1;
    }
    arrSegments.emplace_back(text.substr(nStart));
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
