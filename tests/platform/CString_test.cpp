// CString: construction, access, comparison, concatenation, Format and the
// substring functions. The multibyte searches have their own file.
#include "platform/CString.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>

#include "common/TestUtil.h"

namespace {

using kaqvtest::Gbk;

TEST(CStringTest, ConstructionFromTextAndBytes)
{
    EXPECT_EQ(CString("abc").Str(), "abc");
    // The cast selects the const char* constructor; null gives an empty text.
    EXPECT_EQ(CString(static_cast<const char*>(nullptr)).Str(), "");
    // The count limits how much is taken: three of the six bytes.
    EXPECT_EQ(CString("abcdef", 3).Str(), "abc");
    EXPECT_EQ(CString("abc", 0).Str(), "");
    EXPECT_EQ(CString('x', 3).Str(), "xxx");
    EXPECT_EQ(CString('x').Str(), "x");
    EXPECT_EQ(CString(std::string_view("view")).Str(), "view");
    EXPECT_EQ(CString(std::string("moved")).Str(), "moved");
}

TEST(CStringTest, BadLengthsReadAsEmpty)
{
    EXPECT_TRUE(CString("abc", -1).IsEmpty());
    // A positive length does not help when there is no text to read; null must not be read from.
    EXPECT_TRUE(CString(nullptr, 3).IsEmpty());
    EXPECT_TRUE(CString('x', 0).IsEmpty());
    EXPECT_TRUE(CString('x', -2).IsEmpty());
}

TEST(CStringTest, LengthCountsBytesOfGbkText)
{
    CString str(Gbk("构件A").c_str());
    // Two GBK characters of two bytes each plus one ASCII byte: 2 + 2 + 1 = 5.
    EXPECT_EQ(str.GetLength(), 5);
    EXPECT_FALSE(str.IsEmpty());
    str.Empty();
    EXPECT_EQ(str.GetLength(), 0);
    EXPECT_TRUE(str.IsEmpty());
}

TEST(CStringTest, ConversionToConstCharGivesTheBytes)
{
    const std::string strBytes = Gbk("保存") + "\\x";
    CString str(strBytes.c_str());
    const char* psz = str;
    // strlen stops at the first zero byte, so equal lengths show that the text is terminated in
    // the right place and has no zero inside.
    EXPECT_EQ(std::strlen(psz), strBytes.size());
    EXPECT_EQ(std::string(psz), strBytes);
    // Compares the pointers, not the text: the conversion and GetString give the same buffer.
    EXPECT_EQ(str.GetString(), psz);
    EXPECT_STREQ(CString().GetString(), "");
}

TEST(CStringTest, GetAtAnswersZeroOutOfRange)
{
    CString str("ab");
    EXPECT_EQ(str.GetAt(0), 'a');
    EXPECT_EQ(str[1], 'b');
    // Index 2 equals the length, the first position out of range.
    EXPECT_EQ(str.GetAt(2), '\0');
    EXPECT_EQ(str.GetAt(-1), '\0');
    EXPECT_EQ(CString().GetAt(0), '\0');
}

TEST(CStringTest, SetAtChangesOneByteAndIgnoresBadIndexes)
{
    CString str("abc");
    str.SetAt(1, 'X');
    EXPECT_EQ(str.Str(), "aXc");
    // Writing at the length must not append: the text keeps its three bytes.
    str.SetAt(3, 'Y');
    str.SetAt(-1, 'Y');
    EXPECT_EQ(str.Str(), "aXc");
}

TEST(CStringTest, CopiesAreIndependent)
{
    CString a("one");
    CString b = a;
    // Both ways of changing b, growing it and writing one byte, must leave a as it was.
    b += "two";
    b.SetAt(0, 'O');
    EXPECT_EQ(a.Str(), "one");
    EXPECT_EQ(b.Str(), "Onetwo");
    a = b;
    // Emptying the source after the assignment shows that a holds its own text.
    b.Empty();
    EXPECT_EQ(a.Str(), "Onetwo");
}

TEST(CStringTest, AssignmentFromText)
{
    CString str("old");
    str = "new";
    EXPECT_EQ(str.Str(), "new");
    // Null is accepted as an empty text, as in the constructor.
    str = static_cast<const char*>(nullptr);
    EXPECT_TRUE(str.IsEmpty());
}

TEST(CStringTest, ConcatenationInAllForms)
{
    const CString strA(Gbk("文件夹").c_str());
    const CString strB(Gbk("构件").c_str());
    EXPECT_EQ((strA + strB).Str(), Gbk("文件夹构件"));
    EXPECT_EQ((strA + "\\" + strB).Str(), Gbk("文件夹") + "\\" + Gbk("构件"));
    // The left operand is a plain character array, so this form needs an operator outside the
    // class.
    EXPECT_EQ(("x" + strB).Str(), "x" + Gbk("构件"));
    EXPECT_EQ((strA + '\\').Str(), Gbk("文件夹") + "\\");

    CString str;
    str += strA;
    str += '\\';
    str += "b";
    // Appending null adds nothing and keeps the text built so far.
    str += static_cast<const char*>(nullptr);
    EXPECT_EQ(str.Str(), Gbk("文件夹") + "\\b");
}

TEST(CStringTest, SelfConcatenationDoublesTheText)
{
    CString str("ab");
    // Source and target are the same object, so the length to append must not grow along with the
    // text: "ab" becomes "abab".
    str += str;
    EXPECT_EQ(str.Str(), "abab");
    // The argument points into the string's own buffer. If growing moves the text, the old bytes
    // must still be readable until they are copied.
    str += str.GetString();
    EXPECT_EQ(str.Str(), "abababab");
}

// Comparison is on unsigned bytes: GBK lead bytes sort after ASCII.
struct CompareCase {
    const char* pszName;
    const char* pszLeft;
    const char* pszRight;
    // Expected sign of left compared with right: -1, 0 or 1.
    int nSign;
};

void PrintTo(const CompareCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CStringCompareTest : public testing::TestWithParam<CompareCase> {};

// Reduces a comparison result to -1, 0 or 1, so the tests rely only on its sign: 5 gives 1 - 0 =
// 1, and -3 gives 0 - 1 = -1.
int Sign(int n) { return (n > 0) - (n < 0); }

// Checks Compare and the operators on the same pair, with a CString or a plain text on either
// side, so that they cannot disagree about equality or order.
TEST_P(CStringCompareTest, ComparesUnsignedBytes)
{
    const CompareCase& c = GetParam();
    const CString strLeft(c.pszLeft);
    const CString strRight(c.pszRight);
    EXPECT_EQ(Sign(strLeft.Compare(c.pszRight)), c.nSign);
    EXPECT_EQ(strLeft == strRight, c.nSign == 0);
    EXPECT_EQ(strLeft != strRight, c.nSign != 0);
    EXPECT_EQ(strLeft == c.pszRight, c.nSign == 0);
    EXPECT_EQ(c.pszLeft == strRight, c.nSign == 0);
    EXPECT_EQ(strLeft < strRight, c.nSign < 0);
}

// Byte D6 is 214 unsigned but -42 as a signed char, which would wrongly put it before 'z' (122).
// 7F against 80 tests the exact border, 127 and 128. The bytes are written as escapes, so they do
// not depend on the encoding of this source.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringCompareTest,
    testing::Values(CompareCase{"Same", "abc", "abc", 0}, CompareCase{"BothEmpty", "", "", 0},
                    CompareCase{"LastByteLower", "abc", "abd", -1},
                    CompareCase{"PrefixFirst", "ab", "abc", -1}, CompareCase{"LongerLast", "abc", "ab", 1},
                    CompareCase{"UpperBeforeLower", "A", "a", -1},
                    CompareCase{"GbkAfterAscii", "\xD6\xD0", "z", 1},    // 中
                    CompareCase{"AsciiBeforeGbk", "z", "\xB0\xA1", -1},  // 啊
                    CompareCase{"GbkTrailBytes", "\xB0\xA1", "\xB0\xA2", -1},
                    CompareCase{"Byte7FBefore80", "\x7F", "\x80", -1}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.pszName); });

TEST(CStringTest, CompareWithNullReadsNullAsEmpty)
{
    // Null equals the empty text, and any non-empty text is greater.
    EXPECT_EQ(CString().Compare(nullptr), 0);
    EXPECT_GT(CString("a").Compare(nullptr), 0);
}

// Format: printf semantics, the result replaces the text.
struct FormatCase {
    const char* pszName;
    std::function<void(CString&)> format;
    // A std::string and not a literal, because several expected values are put together at run
    // time.
    std::string strExpected;
};

void PrintTo(const FormatCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CStringFormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(CStringFormatTest, FormatsLikePrintf)
{
    // Starts with some text, so a Format that appended or left a remainder would fail, above all
    // in the EmptyFormat case.
    CString str("previous text");
    GetParam().format(str);
    EXPECT_EQ(str.Str(), GetParam().strExpected);
}

// 5000 bytes, to force a result longer than a modest fixed buffer. With the two brackets the
// formatted text has 5002 bytes.
const std::string g_strLong(5000, 'q');

// FixedRounds turns -3.14159 into -3.142, since the digits after the third decimal are 59. The
// limits are compared with std::to_string because the width of long depends on the platform.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringFormatTest,
    testing::Values(
        FormatCase{"LongMinusOne", [](CString& s) { s.Format("%ld", -1L); }, "-1"},
        FormatCase{"FixedThreeDecimals", [](CString& s) { s.Format("%.3f", 12.5); }, "12.500"},
        FormatCase{"FixedZero", [](CString& s) { s.Format("%.3f", 0.0); }, "0.000"},
        FormatCase{"FixedRounds", [](CString& s) { s.Format("%.3f", -3.14159); }, "-3.142"},
        FormatCase{"IntMin", [](CString& s) { s.Format("%d", INT_MIN); }, std::to_string(INT_MIN)},
        FormatCase{"LongMax", [](CString& s) { s.Format("%ld", LONG_MAX); }, std::to_string(LONG_MAX)},
        FormatCase{"GbkText", [](CString& s) { s.Format(Gbk("保存%s失败!").c_str(), "/tmp/x.xml"); },
                   Gbk("保存") + "/tmp/x.xml" + Gbk("失败!")},
        FormatCase{"EmptyArgument", [](CString& s) { s.Format("[%s]", ""); }, "[]"},
        FormatCase{"Percent", [](CString& s) { s.Format("100%%"); }, "100%"},
        FormatCase{"EmptyFormat", [](CString& s) { s.Format("%s", ""); }, ""},
        FormatCase{"Mixed", [](CString& s) { s.Format("%s=%d,%.3f", "k", 7, 1.0); }, "k=7,1.000"},
        FormatCase{"LongerThanAnyBuffer", [](CString& s) { s.Format("<%s>", g_strLong.c_str()); },
                   "<" + g_strLong + ">"}),
    [](const testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.pszName); });

TEST(CStringTest, FormatMayTakeItsOwnTextAsArgument)
{
    CString str("dir");
    // The first argument points into the text that Format is about to replace, so the result must
    // be complete before the old text is overwritten or freed.
    str.Format("%s\\%s", str.GetString(), "name");
    EXPECT_EQ(str.Str(), "dir\\name");

    CString strLong(g_strLong.c_str());
    // The same with a result of 10000 bytes, where the string has to grow while both arguments
    // still point at its old text.
    strLong.Format("%s%s", strLong.GetString(), strLong.GetString());
    EXPECT_EQ(strLong.Str(), g_strLong + g_strLong);
}

// Stands in for a caller with its own variable arguments. va_start needs the last named parameter,
// and va_end must follow in this same function once FormatV has used the list.
void FormatThroughList(CString& str, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    str.FormatV(pszFormat, args);
    va_end(args);
}

TEST(CStringTest, FormatVTakesAnArgumentList)
{
    CString str("old");
    FormatThroughList(str, "%d/%ld/%.3f/%s", 3, -1L, 12.5, "x");
    EXPECT_EQ(str.Str(), "3/-1/12.500/x");
}

// Left/Mid/Right clamp their counts to the text.
struct SubstringCase {
    const char* pszName;
    // Takes the text as const and answers a new string, so a cut cannot change its source through
    // this parameter.
    std::function<CString(const CString&)> cut;
    const char* pszExpected;
};

void PrintTo(const SubstringCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class CStringSubstringTest : public testing::TestWithParam<SubstringCase> {};

TEST_P(CStringSubstringTest, CutsByBytePosition)
{
    const CString str("abcdef");
    EXPECT_EQ(GetParam().cut(str).Str(), GetParam().pszExpected);
    // The source must be unchanged after the cut.
    EXPECT_EQ(str.Str(), "abcdef");
}

// A negative start is moved to 0 without shortening the count: Mid(-2, 3) gives "abc", not "a". A
// count past the end is cut to what is left: Mid(4, 99) gives the two bytes "ef". Negative counts
// give an empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CStringSubstringTest,
    testing::Values(SubstringCase{"Left2", [](const CString& s) { return s.Left(2); }, "ab"},
                    SubstringCase{"LeftZero", [](const CString& s) { return s.Left(0); }, ""},
                    SubstringCase{"LeftNegative", [](const CString& s) { return s.Left(-1); }, ""},
                    SubstringCase{"LeftTooMany", [](const CString& s) { return s.Left(99); }, "abcdef"},
                    SubstringCase{"Mid2", [](const CString& s) { return s.Mid(2); }, "cdef"},
                    SubstringCase{"MidNegative", [](const CString& s) { return s.Mid(-3); }, "abcdef"},
                    SubstringCase{"MidAtEnd", [](const CString& s) { return s.Mid(6); }, ""},
                    SubstringCase{"MidPastEnd", [](const CString& s) { return s.Mid(7); }, ""},
                    SubstringCase{"Mid1Count3", [](const CString& s) { return s.Mid(1, 3); }, "bcd"},
                    SubstringCase{"MidCountTooMany", [](const CString& s) { return s.Mid(4, 99); }, "ef"},
                    SubstringCase{"MidCountNegative", [](const CString& s) { return s.Mid(1, -1); }, ""},
                    SubstringCase{"MidNegativeFirstWithCount", [](const CString& s) { return s.Mid(-2, 3); },
                                  "abc"},
                    SubstringCase{"MidPastEndWithCount", [](const CString& s) { return s.Mid(9, 2); }, ""},
                    SubstringCase{"Right2", [](const CString& s) { return s.Right(2); }, "ef"},
                    SubstringCase{"RightZero", [](const CString& s) { return s.Right(0); }, ""},
                    SubstringCase{"RightNegative", [](const CString& s) { return s.Right(-1); }, ""},
                    SubstringCase{"RightTooMany", [](const CString& s) { return s.Right(99); }, "abcdef"}),
    [](const testing::TestParamInfo<SubstringCase>& info) { return std::string(info.param.pszName); });

TEST(CStringTest, SubstringsOfEmptyTextAreEmpty)
{
    const CString str;
    EXPECT_TRUE(str.Left(3).IsEmpty());
    // Position 0 is already the end of an empty text, so this is the same border as MidAtEnd in
    // the table.
    EXPECT_TRUE(str.Mid(0).IsEmpty());
    EXPECT_TRUE(str.Mid(0, 3).IsEmpty());
    EXPECT_TRUE(str.Right(3).IsEmpty());
}

}  // namespace
