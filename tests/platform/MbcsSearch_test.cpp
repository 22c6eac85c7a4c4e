// Multibyte-aware searches in GBK text, through CString and through the
// helpers of Mbcs.h, which must agree. A byte 0x81..0xFE starts a two-byte
// character; its second byte (0x5C or an ASCII letter included) is never a
// character of its own, and substrings match only at character starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestUtil.h"
#include "platform/CString.h"
#include "platform/Mbcs.h"

namespace {

using kaqvtest::Gbk;

// "誠" is 0xD5 0x5C and "謀" 0xD6 0x5C in GBK: their second byte is the separator.
const std::string g_strSepTrail = Gbk("誠");
const std::string g_strSepTrail2 = Gbk("謀");

struct CharCase {
    const char* pszName;
    std::string strText;
    char ch;
    int nStart;
    int nFind;         // expected Find(ch, nStart)
    int nReverseFind;  // expected ReverseFind(ch)
};

void PrintTo(const CharCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CharSearchTest : public testing::TestWithParam<CharCase> {};

TEST_P(CharSearchTest, CStringFind)
{
    const CharCase& c = GetParam();
    EXPECT_EQ(CString(c.strText).Find(c.ch, c.nStart), c.nFind);
}

TEST_P(CharSearchTest, CStringReverseFind)
{
    const CharCase& c = GetParam();
    EXPECT_EQ(CString(c.strText).ReverseFind(c.ch), c.nReverseFind);
}

TEST_P(CharSearchTest, MbFindAndMbReverseFind)
{
    const CharCase& c = GetParam();
    EXPECT_EQ(platform::MbFind(c.strText, c.ch, c.nStart), c.nFind);
    EXPECT_EQ(platform::MbReverseFind(c.strText, c.ch), c.nReverseFind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CharSearchTest,
    testing::Values(CharCase{"Ascii", "a\\b\\c", '\\', 0, 1, 3},
                    CharCase{"AsciiFromStart", "a\\b\\c", '\\', 2, 3, 3},
                    CharCase{"AsciiFromMatch", "a\\b\\c", '\\', 3, 3, 3},
                    CharCase{"NotThere", "abc", '\\', 0, -1, -1}, CharCase{"EmptyText", "", '\\', 0, -1, -1},
                    CharCase{"StartAtEnd", "a\\", '\\', 2, -1, 1},
                    CharCase{"StartPastEnd", "a\\", '\\', 9, -1, 1},
                    CharCase{"TrailByteOnly", g_strSepTrail, '\\', 0, -1, -1},
                    CharCase{"TrailByteThenSeparator", g_strSepTrail + "\\", '\\', 0, 2, 2},
                    CharCase{"SeparatorThenTrailByte", "\\" + g_strSepTrail, '\\', 0, 0, 0},
                    CharCase{"PathOfTrailByteNames", g_strSepTrail + "\\" + g_strSepTrail2, '\\', 0, 2, 2},
                    CharCase{"TwoTrailBytesInARow", g_strSepTrail + g_strSepTrail2 + "\\x", '\\', 0, 4, 4},
                    CharCase{"GbkBeforeSeparator", Gbk("文件夹\\构件"), '\\', 0, 6, 6},
                    // A start inside a character: boundaries still count from the text's start.
                    CharCase{"StartInsideCharacter", g_strSepTrail + "\\", '\\', 1, 2, 2},
                    CharCase{"LetterAsTrailByte",
                             "\x81"
                             "A",
                             'A', 0, -1, -1},  // 丂
                    CharCase{"LetterAfterCharacter",
                             "\x81"
                             "AA",
                             'A', 0, 2, 2},
                    CharCase{"LoneLeadByteAtEnd", "\\x\xD5", '\\', 0, 0, 0},
                    CharCase{"ByteFFIsSingle", "\xFF\\", '\\', 0, 1, 1},
                    CharCase{"Byte80IsSingle", "\x80\\", '\\', 0, 1, 1}),
    [](const testing::TestParamInfo<CharCase>& info) { return std::string(info.param.pszName); });

struct SubCase {
    const char* pszName;
    std::string strText;
    std::string strSub;
    int nStart;
    int nFind;
};

void PrintTo(const SubCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class SubstringSearchTest : public testing::TestWithParam<SubCase> {};

TEST_P(SubstringSearchTest, CStringFind)
{
    const SubCase& c = GetParam();
    EXPECT_EQ(CString(c.strText).Find(c.strSub.c_str(), c.nStart), c.nFind);
}

TEST_P(SubstringSearchTest, MbFindSub)
{
    const SubCase& c = GetParam();
    EXPECT_EQ(platform::MbFindSub(c.strText, c.strSub, c.nStart), c.nFind);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SubstringSearchTest,
    testing::Values(SubCase{"Ascii", "abcabc", "bc", 0, 1}, SubCase{"AsciiFromStart", "abcabc", "bc", 2, 4},
                    SubCase{"WholeText", "abc", "abc", 0, 0}, SubCase{"LongerThanText", "ab", "abc", 0, -1},
                    SubCase{"StartPastEnd", "abc", "c", 5, -1},
                    // "中文" is D6 D0 CE C4: D0 CE spans the boundary and is no character.
                    SubCase{"AcrossBoundary", Gbk("中文"), "\xD0\xCE", 0, -1},
                    SubCase{"GbkWord", Gbk("文件夹构件"), Gbk("构件"), 0, 6},
                    SubCase{"TrailByteIsNotSeparator", g_strSepTrail + "x", "\\x", 0, -1},
                    SubCase{"SeparatorAfterTrailByte", g_strSepTrail + "\\x", "\\x", 0, 2},
                    // 0xD0 0xD6 (the tail of one "中" and the head of the next) is no match.
                    SubCase{"RepeatedCharacterAcrossBoundary", Gbk("中中"), "\xD0\xD6", 0, -1},
                    // Searching on from inside a character keeps the alignment of the text.
                    SubCase{"RepeatedCharacterFromInside", Gbk("中中中"), Gbk("中"), 1, 2},
                    SubCase{"RepeatedCharacterFromSecond", Gbk("中中中"), Gbk("中"), 3, 4},
                    SubCase{"LetterAsTrailByte",
                            "\x81"
                            "AB",
                            "AB", 0, -1},
                    SubCase{"LetterAfterCharacter",
                            "\x81"
                            "AAB",
                            "AB", 0, 2}),
    [](const testing::TestParamInfo<SubCase>& info) { return std::string(info.param.pszName); });

// The usual loop over all matches, each search starting one byte after the last.
TEST(MbcsSearchTest, LoopOverMatchesStepsByOneByte)
{
    const CString str(Gbk("中中a中"));
    const CString strSub(Gbk("中"));
    std::vector<int> arrFound;
    for (int n = str.Find(strSub); n >= 0; n = str.Find(strSub, n + 1)) arrFound.push_back(n);
    EXPECT_EQ(arrFound, (std::vector<int>{0, 2, 5}));
}

TEST(MbcsSearchTest, SearchesDoNotReadPastTheView)
{
    // The views end before the separator that follows in memory.
    const std::string strBytes = "ab\\" + g_strSepTrail + "\\";
    const std::string_view svHead(strBytes.data(), 2);
    EXPECT_EQ(platform::MbFind(svHead, '\\'), -1);
    EXPECT_EQ(platform::MbReverseFind(svHead, '\\'), -1);
    EXPECT_EQ(platform::MbFindSub(svHead, "b\\"), -1);
    const std::string_view svLead(strBytes.data(), 4);  // ends on the lead byte of 誠
    EXPECT_EQ(platform::MbReverseFind(svLead, '\\'), 2);
    EXPECT_EQ(platform::MbFindSub(svLead, g_strSepTrail), -1);
}

TEST(MbcsSearchTest, LeadByteRange)
{
    struct Case {
        unsigned char b;
        bool bLead;
    };
    const Case arrCases[] = {{0x00, false}, {0x5C, false}, {0x7F, false}, {0x80, false},
                             {0x81, true},  {0xB0, true},  {0xFE, true},  {0xFF, false}};
    for (const Case& c : arrCases) {
        EXPECT_EQ(CString::IsLeadByte(c.b), c.bLead) << int(c.b);
        EXPECT_EQ(platform::IsGbkLeadByte(c.b), c.bLead) << int(c.b);
    }
    static_assert(platform::IsGbkLeadByte(0x81) && !platform::IsGbkLeadByte(0x80),
                  "usable in constant expressions");
}

}  // namespace

namespace {

TEST(MbcsSplitTest, SplitsAtSeparatorsOnlyWhereACharacterBegins)
{
    using Parts = std::vector<std::string_view>;
    // 誠 ends in the byte 0x5C; a trailing lead byte stays with its part.
    const std::string strPath = "a\\" + g_strSepTrail + "x\\\\b\\";
    EXPECT_EQ(platform::MbSplit(strPath, '\\'), (Parts{"a", g_strSepTrail + "x", "", "b", ""}));
    EXPECT_EQ(platform::MbSplit("", '\\'), (Parts{""}));
    EXPECT_EQ(platform::MbSplit("\\", '\\'), (Parts{"", ""}));
    const std::string strLeadAtEnd = "a\\\x81";
    EXPECT_EQ(platform::MbSplit(strLeadAtEnd, '\\'), (Parts{"a", "\x81"}));
}

}  // namespace
