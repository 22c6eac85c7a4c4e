// The four attribute texts of a folder and their eight accessors, on a folder
// that stands alone (no tree, no file).
#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>

#include "KaQVAttData/model/CAttDataFold.h"
#include "common/TestUtil.h"

namespace {

// One colour attribute and its accessors, so both are run through the same cases.
struct CColourField {
    const char* m_pszName;
    const char* m_pszAttr;
    // Pointers to members, so the test bodies name no accessor and call through (m_fold.*ptr)().
    // The types must match the accessors exactly: the getters are not const members, so these are
    // not either.
    int (CAttDataFold::*m_pfnGet)();
    void (CAttDataFold::*m_pfnSet)(int);
    // googletest finds this through argument-dependent lookup and prints the name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const CColourField& c, std::ostream* pOut) { *pOut << c.m_pszName; }
};

const CColourField kColourFields[] = {
    {"Detail", "ColorIndex", &CAttDataFold::GetColorIndex, &CAttDataFold::SetColorIndex},
    {"Main", "MainColor", &CAttDataFold::GetMainColorIndex, &CAttDataFold::SetMainColorIndex},
};

struct CCodeField {
    const char* m_pszName;
    const char* m_pszAttr;
    CString (CAttDataFold::*m_pfnGet)();
    void (CAttDataFold::*m_pfnSet)(const CString&);
    friend void PrintTo(const CCodeField& c, std::ostream* pOut) { *pOut << c.m_pszName; }
};

const CCodeField kCodeFields[] = {
    {"QD", "DeLibCode_QD", &CAttDataFold::GetDeLibCode_QD, &CAttDataFold::SetDeLibCode_QD},
    {"DE", "DeLibCode_DE", &CAttDataFold::GetDeLibCode_DE, &CAttDataFold::SetDeLibCode_DE},
};

// Reads the stored text without the typed accessors. The check is an EXPECT because a googletest
// ASSERT needs a function that returns void; after a failure the test goes on with str as
// GetAttText left it.
CString AttText(CAttDataFold& fold, const char* pszAttr)
{
    CString str;
    EXPECT_TRUE(fold.GetAttText(pszAttr, str)) << pszAttr << " was not written";
    return str;
}

// googletest builds a new fixture object for each test and parameter, so m_fold starts without
// attributes.
class ColourFieldTest : public ::testing::TestWithParam<CColourField> {
protected:
    int Get() { return (m_fold.*GetParam().m_pfnGet)(); }
    void Set(int n) { (m_fold.*GetParam().m_pfnSet)(n); }
    CAttDataFold m_fold;
};

TEST_P(ColourFieldTest, NeverWrittenReadsZero)
{
    EXPECT_EQ(Get(), 0);
    CString str;
    // A zero from the getter could also be a stored "0"; this shows that the attribute is absent
    // and that reading it did not create it.
    EXPECT_FALSE(m_fold.GetAttText(GetParam().m_pszAttr, str));
}

TEST_P(ColourFieldTest, WritesDecimalTextAndReadsItBack)
{
    // One folder takes the whole series, so a shorter text must fully replace a longer one: 7
    // follows -1. The last two are the ends of the int range.
    for (int n : {0, -1, 7, 12, 100000, INT_MAX, INT_MIN}) {
        Set(n);
        EXPECT_EQ(std::string(AttText(m_fold, GetParam().m_pszAttr)), std::to_string(n));
        EXPECT_EQ(Get(), n);
    }
}

TEST_P(ColourFieldTest, StoredTextReadsAsAtoi)
{
    struct {
        const char* m_pszText;
        int m_nExpected;
    } const kCases[] = {
        {"007", 7}, {"7 ", 7},    {"x7", 0}, {" 5", 5}, {"\t+8", 8},
        {"-3", -3}, {"12ab", 12}, {"", 0},   {"-", 0},  {"3.9", 3},
    };
    for (const auto& c : kCases) {
        // Stores texts the int setter would not produce. Reading skips leading white space and
        // stops at the first character that does not fit: "12ab" gives 12, "3.9" gives 3 and "x7"
        // gives 0.
        m_fold.SetAttText(GetParam().m_pszAttr, c.m_pszText);
        EXPECT_EQ(Get(), c.m_nExpected) << '"' << c.m_pszText << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, ColourFieldTest, ::testing::ValuesIn(kColourFields),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

class CodeFieldTest : public ::testing::TestWithParam<CCodeField> {
protected:
    CString Get() { return (m_fold.*GetParam().m_pfnGet)(); }
    void Set(const CString& str) { (m_fold.*GetParam().m_pfnSet)(str); }
    CAttDataFold m_fold;
};

TEST_P(CodeFieldTest, NeverWrittenReadsEmpty) { EXPECT_EQ(Get(), ""); }

TEST_P(CodeFieldTest, KeepsTextByteForByte)
{
    const std::string strGbk = kaqvtest::Gbk("定额库-2013 昞");  // second character ends in 0x5C
    // The empty string at the end counts as written: AttText expects the attribute to be present
    // even then.
    for (const std::string& strCode : {strGbk, std::string(" 01 "), std::string("x\\y"), std::string()}) {
        Set(CString(strCode));
        EXPECT_EQ(AttText(m_fold, GetParam().m_pszAttr).Str(), strCode);
        EXPECT_EQ(Get().Str(), strCode);
    }
}

INSTANTIATE_TEST_SUITE_P(Folder, CodeFieldTest, ::testing::ValuesIn(kCodeFields),
                         [](const auto& info) { return std::string(info.param.m_pszName); });

TEST(FolderAttributesTest, FourAttributesAreIndependent)
{
    CAttDataFold fold;
    fold.SetColorIndex(11);
    fold.SetMainColorIndex(22);
    fold.SetDeLibCode_QD("QD-1");
    fold.SetDeLibCode_DE("DE-2");

    // Changes one colour and one code while the other two keep their first values; the next round
    // swaps the roles. Two accessors sharing an attribute would show up here.
    fold.SetColorIndex(-4);
    fold.SetDeLibCode_QD("");
    EXPECT_EQ(fold.GetColorIndex(), -4);
    EXPECT_EQ(fold.GetMainColorIndex(), 22);
    EXPECT_EQ(fold.GetDeLibCode_QD(), "");
    EXPECT_EQ(fold.GetDeLibCode_DE(), "DE-2");

    fold.SetMainColorIndex(5);
    fold.SetDeLibCode_DE("DE-3");
    EXPECT_EQ(fold.GetColorIndex(), -4);
    EXPECT_EQ(fold.GetMainColorIndex(), 5);
    EXPECT_EQ(fold.GetDeLibCode_QD(), "");
    EXPECT_EQ(fold.GetDeLibCode_DE(), "DE-3");
}

TEST(FolderAttributesTest, OnlyTheFourNamesAreUsed)
{
    CAttDataFold fold;
    // Differs from "ColorIndex" in case only, and the next name lacks just the underscore, so
    // attribute names must match exactly.
    fold.SetAttText("colorindex", "9");
    fold.SetAttText("DeLibCodeQD", "wrong");
    EXPECT_EQ(fold.GetColorIndex(), 0);
    EXPECT_EQ(fold.GetDeLibCode_QD(), "");
}

}  // namespace
