// Helpers of the system-definition tests.
#pragma once

#include <string>
#include <string_view>

#include "common/TestUtil.h"
#include "platform/CString.h"

namespace systest {

// CString holding the GBK bytes of a UTF-8 literal.
inline CString G(const std::string& strUtf8)
{
    const std::string strGbk = kaqvtest::Gbk(strUtf8);
    return CString(std::string_view(strGbk));
}

// Readable form of GBK text for failure messages.
inline std::string U(const CString& str) { return kaqvtest::Utf8(str.Str()); }

inline CString ExamplePath()
{
    const std::string strPath = kaqvtest::SourcePath("examples/sysdata.xml");
    return CString(std::string_view(strPath));
}

inline CString DataPath(const std::string& strName)
{
    const std::string strPath = kaqvtest::SourcePath("tests/data/KaQVSysData/" + strName);
    return CString(std::string_view(strPath));
}

}  // namespace systest
