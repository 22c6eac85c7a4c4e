// The common parameters and the application's version text.
#include <gtest/gtest.h>

#include <cfloat>
#include <regex>
#include <string>

#include "KaQVSysData/SysData.h"
#include "SysTestUtil.h"

using systest::G;

namespace {

// These tests check settings that live for the whole process: the common parameters behind
// ISglComPar::Instance() and the version text behind CISysdata. Values go in through the setters
// and must come back exactly, whichever way the one object is reached. The version's expected
// default is read from CMakeLists.txt at run time, so the two cannot drift apart unnoticed.
// Because the state outlives a test, each test sets what it reads, except for the version, whose
// default must still be in place when its test starts.
TEST(ComPar, OneObjectKeepsEveryValueUnchanged)
{
    ISglComPar* pPar = ISglComPar::Instance();
    ASSERT_NE(pPar, nullptr);
    EXPECT_EQ(ISglComPar::Instance(), pPar);

    struct Case {
        float fElevation;
        int nUnit;
        int nQdDeMode;
        const char* pszText;
    };
    const Case arrCases[] = {
        {12.5f, -1, 2, "北京市"},
        {-0.05f, INT32_MAX, INT32_MIN, ""},
        {FLT_MAX, 0, 0, " 带空格\t\\淺 "},
        {FLT_MIN, 3, 1, "GB50500-2013"},
    };
    for (const Case& c : arrCases) {
        SCOPED_TRACE(c.pszText);
        const CString strText = G(c.pszText);
        pPar->SetElevation(c.fElevation);
        pPar->SetUnit(c.nUnit);
        pPar->SetQdDeMode(c.nQdDeMode);
        // The suffixes keep the four texts of a case different, even when the case's text is
        // empty, so a setter writing into another one's field shows up.
        pPar->SetCreateVersion(strText + "v");
        pPar->SetQDCode_QD(strText + "c");
        pPar->SetQDFileName_QD(strText + "f");
        pPar->SetArea(strText);
        // Asked anew through Instance(), as callers do.
        EXPECT_EQ(ISglComPar::Instance()->GetElevation(), c.fElevation);
        EXPECT_EQ(ISglComPar::Instance()->GetUnit(), c.nUnit);
        EXPECT_EQ(ISglComPar::Instance()->GetQdDeMode(), c.nQdDeMode);
        EXPECT_EQ(ISglComPar::Instance()->GetCreateVersion(), strText + "v");
        EXPECT_EQ(ISglComPar::Instance()->GetQDCode_QD(), strText + "c");
        EXPECT_EQ(ISglComPar::Instance()->GetQDFileName_QD(), strText + "f");
        EXPECT_EQ(ISglComPar::Instance()->GetArea(), strText);
    }
}

TEST(ComPar, SettingOneValueLeavesTheOthers)
{
    ISglComPar* pPar = ISglComPar::Instance();
    pPar->SetUnit(7);
    pPar->SetArea("A");
    pPar->SetElevation(1.25f);
    pPar->SetQDCode_QD("C");
    EXPECT_EQ(pPar->GetUnit(), 7);
    EXPECT_EQ(pPar->GetArea(), "A");
    EXPECT_EQ(pPar->GetElevation(), 1.25f);
}

// The project's version as the top CMakeLists.txt declares it.
std::string ProjectVersion()
{
    const std::string strText = kaqvtest::ReadFile(kaqvtest::SourcePath("CMakeLists.txt"));
    std::smatch match;
    const std::regex pattern(R"(project\(\s*\w+\s+VERSION\s+([0-9.]+))");
    return std::regex_search(strText, match, pattern) ? match[1].str() : std::string();
}

TEST(UpVersion, DefaultsToTheProjectVersionAndCanBeSet)
{
    const std::string strProject = ProjectVersion();
    ASSERT_FALSE(strProject.empty());
    EXPECT_EQ(KAQV::CISysdata::GetUpVersion(), strProject.c_str());
    KAQV::CISysdata::SetUpVersion(G("2.0 测试版"));
    EXPECT_EQ(KAQV::CISysdata::GetUpVersion(), G("2.0 测试版"));
    // Puts the default back, or a repeated run in the same process would start with the test's
    // text.
    KAQV::CISysdata::SetUpVersion(strProject.c_str());
}

}  // namespace
