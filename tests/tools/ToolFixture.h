// Shared by the tool's tests: the example project, a scratch folder, and a
// few places of the example that the tests work on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "MiniJson.h"
#include "ToolRun.h"
#include "common/TestUtil.h"

namespace kaqvtest {

// Places in examples/project.xml (UTF-8, as typed at a terminal).
inline const std::string kDataNode = "构件数据";
inline const std::string kWallFolder = "墙/混凝土墙";
inline const std::string kWallItem = "墙/混凝土墙/Q-1";
inline const std::string kColumnFolder = "柱/框架柱";

// One command line of a table of cases, under a name for the test list.
struct CArgsCase {
    const char* m_pszName;
    std::vector<std::string> m_arrArgs;
};

inline void PrintTo(const CArgsCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

// Names each case of a table by its m_pszName.
inline std::string CaseName(const ::testing::TestParamInfo<CArgsCase>& info) { return info.param.m_pszName; }

class ToolTest : public ::testing::Test {
protected:
    // A copy of the example project in the scratch folder.
    std::string CopyOfExample(const std::string& strName = "project.xml")
    {
        std::string strPath = m_dir.File(strName);
        WriteFile(strPath, ReadFile(ExampleProject()));
        return strPath;
    }
    std::string Scratch(const std::string& strName) const { return m_dir.File(strName); }

    // Runs the tool, expects exit nExit and parses its standard output as JSON.
    static CJson Json(const std::vector<std::string>& arrArgs, int nExit = 0)
    {
        CToolRun run = RunTool(arrArgs);
        EXPECT_EQ(run.m_nExit, nExit) << run.m_strErr;
        return ParseJson(run.m_strOut);
    }

    CTempDir m_dir;
};

#if !defined(_WIN32)
// The preload that sends nSignal at the tool's first call of pszAt.
inline CEnvChanges SignalAt(int nSignal, const char* pszAt)
{
    const char* pszAsan = std::getenv("ASAN_OPTIONS");
    // A sanitizer wants its runtime first; the preload comes before it here.
    return {std::string("LD_PRELOAD=") + KAQV_TEST_SIGNAL_AT,
            std::string("ASAN_OPTIONS=") + (pszAsan != nullptr ? pszAsan : "") + ":verify_asan_link_order=0",
            "KAQV_TEST_SIGNAL=" + std::to_string(nSignal), std::string("KAQV_TEST_SIGNAL_AT=") + pszAt};
}
#endif

// The lines of a text ended by '\n', without their ends.
inline std::vector<std::string> Lines(const std::string& str)
{
    std::vector<std::string> arrLines;
    size_t nAt = 0;
    for (size_t n = str.find('\n'); n != std::string::npos; nAt = n + 1, n = str.find('\n', nAt))
        arrLines.push_back(str.substr(nAt, n - nAt));
    return arrLines;
}

// Line count of a text (the lines ended by '\n').
inline size_t LineCount(const std::string& str)
{
    return static_cast<size_t>(std::count(str.begin(), str.end(), '\n'));
}

}  // namespace kaqvtest
