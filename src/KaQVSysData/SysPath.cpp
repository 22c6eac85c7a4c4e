/*
 * Tests whether a text can serve as one segment of a folder path.
 */
#include "KaQVSysData/SysPath.h"

#include "platform/Mbcs.h"

namespace KAQV::SysPath {

bool IsSegment(const CString& strText)
{
    return !strText.IsEmpty() && platform::MbFind(strText.View(), Trelis::kPathSeparator) < 0;
}

}  // namespace KAQV::SysPath
