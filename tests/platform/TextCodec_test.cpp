// Text conversion between encodings: what converts, where conversion stops and
// which names are not known. The same cases hold for both platform forms.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/TestUtil.h"

namespace {

using kaqvtest::Gbk;
using platform::ConvertText;
using platform::ECodecResult;

// One conversion and what it must leave behind: the result, the bytes added to the output and how
// far into the input it came.
struct CodecCase {
    const char* pszName;
    const char* pszTo;
    const char* pszFrom;
    std::string strIn;
    ECodecResult eResult;
    std::string strOut;  // what is appended
    // Counted in bytes of strIn, not of the output: Utf8ToGbk takes 9 bytes (two characters of 3
    // bytes and 3 of ASCII) and appends 7. With BadInput it is the offset of the first character
    // refused.
    std::size_t nDone;
};

// GoogleTest finds this overload through the argument's type and shows a failing case by its name
// instead of dumping the bytes of the struct.
void PrintTo(const CodecCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class TextCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(TextCodecTest, Converts)
{
    const CodecCase& c = GetParam();
    // Text already in the output must survive, because ConvertText appends; this holds for
    // BadInput and UnknownEncoding as well as for Done.
    std::string strOut = "kept:";
    // No case expects 99, so a call that leaves the count untouched fails, even where the expected
    // count is 0.
    std::size_t nDone = 99;
    EXPECT_EQ(ConvertText(c.pszTo, c.pszFrom, c.strIn, strOut, nDone), c.eResult);
    EXPECT_EQ(strOut, "kept:" + c.strOut);
    EXPECT_EQ(nDone, c.nDone);
}

const std::string kUtf8Text = "\xE4\xB8\xAD\xE6\x96\x87 ok";  // 中文 ok
const std::string kEmoji = "\xF0\x9F\x98\x80";                // U+1F600, in no GBK table

// A stop falls before a whole source character, whatever its width: EuroAfterGbkInUtf32 takes
// bytes 0 to 3 as one character and is refused the euro at bytes 4 to 7, which gives nDone 4 and
// one GBK character. The lambda puts pszName into the test's name, so a new case needs a name that
// is unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextCodecTest,
    testing::Values(
        CodecCase{"Utf8ToGbk", "GBK", "UTF-8", kUtf8Text, ECodecResult::Done, Gbk("中文 ok"),
                  kUtf8Text.size()},
        CodecCase{"GbkToUtf8", "UTF-8", "GBK", Gbk("中文 ok"), ECodecResult::Done, kUtf8Text,
                  Gbk("中文 ok").size()},
        CodecCase{"Cp936IsGbk", "utf-8", "cp936", Gbk("中"), ECodecResult::Done, "\xE4\xB8\xAD", 2},
        CodecCase{"Utf16LeToGbk", "GBK", "UTF-16LE",
                  std::string("\x2D\x4E"
                              "a\0",
                              4),
                  ECodecResult::Done, Gbk("中") + "a", 4},
        CodecCase{"Utf16BeToGbk", "GBK", "UTF-16BE", std::string("\x4E\x2D\0a", 4), ECodecResult::Done,
                  Gbk("中") + "a", 4},
        CodecCase{"Utf16MarkPicksTheOrder", "GBK", "UTF-16", std::string("\xFE\xFF\x4E\x2D", 4),
                  ECodecResult::Done, Gbk("中"), 4},
        CodecCase{"Utf32LeToGbk", "GBK", "UTF-32LE", std::string("\x2D\x4E\0\0", 4), ECodecResult::Done,
                  Gbk("中"), 4},
        CodecCase{"GbkToUtf32Be", "UTF-32BE", "GBK", Gbk("中"), ECodecResult::Done,
                  std::string("\0\0\x4E\x2D", 4), 2},
        CodecCase{"Latin1ToUtf8", "UTF-8", "ISO-8859-1", "caf\xE9", ECodecResult::Done, "caf\xC3\xA9", 4},
        CodecCase{"EmptyInput", "GBK", "UTF-8", "", ECodecResult::Done, "", 0},
        CodecCase{"NoGbkFormStopsBeforeIt", "GBK", "UTF-8", "ab" + kEmoji + "cd", ECodecResult::BadInput,
                  "ab", 2},
        CodecCase{"BadUtf8StopsBeforeIt", "GBK", "UTF-8",
                  "ab\xFF"
                  "cd",
                  ECodecResult::BadInput, "ab", 2},
        CodecCase{"GbkCutShort", "UTF-8", "GBK", "a\xD6", ECodecResult::BadInput, "a", 1},
        CodecCase{"GbkPairOutsideTheTable", "UTF-8", "GBK", "a\xFF\xFF", ECodecResult::BadInput, "a", 1},
        CodecCase{"LoneSurrogate", "GBK", "UTF-16LE", std::string("a\0\x00\xD8", 4), ECodecResult::BadInput,
                  "a", 2},
        // The converters give the euro sign the byte 0x80, which is no GBK character.
        CodecCase{"EuroHasNoGbkForm", "GBK", "UTF-8", "ab\xE2\x82\xAC" + Gbk("中"), ECodecResult::BadInput,
                  "ab", 2},
        CodecCase{"EuroHasNoCp936Form", "cp936", "UTF-16LE", std::string("a\0\xAC\x20", 4),
                  ECodecResult::BadInput, "a", 2},
        CodecCase{"EuroAfterGbkInUtf32", "GBK", "UTF-32LE", std::string("\x2D\x4E\0\0\xAC\x20\0\0", 8),
                  ECodecResult::BadInput, Gbk("中"), 4},
        CodecCase{"EuroIntoUtf8Stays", "UTF-8", "UTF-16LE", std::string("\xAC\x20", 2), ECodecResult::Done,
                  "\xE2\x82\xAC", 2},
        CodecCase{"EmptyNameIsNoLocale", "GBK", "", "abc", ECodecResult::UnknownEncoding, "", 0},
        CodecCase{"UnknownSource", "GBK", "NO-SUCH-CODE", "abc", ECodecResult::UnknownEncoding, "", 0},
        CodecCase{"UnknownTarget", "NO-SUCH-CODE", "GBK", "abc", ECodecResult::UnknownEncoding, "", 0}),
    [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.pszName); });

TEST(TextCodecLongTest, ConvertsLongTextWholeBothWays)
{
    // 20000 rounds of 9 bytes make 180000 bytes of UTF-8 and, at 7 bytes a round, 140000 of GBK.
    // If the conversion works in pieces, characters of two and three bytes are likely to lie
    // across their ends.
    std::string strUtf8;
    for (int i = 0; i < 20000; ++i) strUtf8 += kUtf8Text;
    std::string strGbk;
    std::size_t nDone = 0;
    ASSERT_EQ(ConvertText("GBK", "UTF-8", strUtf8, strGbk, nDone), ECodecResult::Done);
    EXPECT_EQ(nDone, strUtf8.size());
    std::string strBack;
    ASSERT_EQ(ConvertText("UTF-8", "GBK", strGbk, strBack, nDone), ECodecResult::Done);
    EXPECT_EQ(strBack, strUtf8);
}

// Each 'x' is one byte in both encodings, so the count taken and the output must both come to
// exactly 50000; the "y" after the fault must not appear.
TEST(TextCodecLongTest, FaultFarIntoLongTextIsFoundExactly)
{
    const std::string strGood(50000, 'x');
    std::string strOut;
    std::size_t nDone = 0;
    EXPECT_EQ(ConvertText("GBK", "UTF-8", strGood + kEmoji + "y", strOut, nDone), ECodecResult::BadInput);
    EXPECT_EQ(nDone, strGood.size());
    EXPECT_EQ(strOut, strGood);
}

// Unlike the emoji, the euro sign is something the converters do turn into a byte, so it has to be
// caught in another way. Here the offset in the input (90000) also differs from the length of the
// output (70000), and mixing up the two would show.
TEST(TextCodecLongTest, EuroFarIntoLongTextIsFoundExactly)
{
    std::string strGood;
    for (int i = 0; i < 10000; ++i) strGood += kUtf8Text;
    std::string strOut;
    std::size_t nDone = 0;
    EXPECT_EQ(ConvertText("GBK", "UTF-8", strGood + "\xE2\x82\xAC" + kUtf8Text, strOut, nDone),
              ECodecResult::BadInput);
    EXPECT_EQ(nDone, strGood.size());
    // The expected output comes from converting the good part alone, which must succeed; nDone is
    // overwritten here, after its check above.
    std::string strGbk;
    ASSERT_EQ(ConvertText("GBK", "UTF-8", strGood, strGbk, nDone), ECodecResult::Done);
    EXPECT_EQ(strOut, strGbk);
}

}  // namespace

namespace {

TEST(TextConverterTest, OneConverterServesManyTextsEachOnItsOwn)
{
    platform::CTextConverter converter("UTF-8", "GBK");
    ASSERT_TRUE(converter.IsOpen());
    // The middle text ends on the lead byte 0xD6. Were it kept inside the converter, it would join
    // the first byte of the next text and spoil "文".
    const std::string arrTexts[] = {Gbk("中"), "a\xD6", Gbk("文") + "b"};
    const std::string arrExpected[] = {"\xE4\xB8\xAD", "a",
                                       "\xE6\x96\x87"
                                       "b"};
    const ECodecResult arrResults[] = {ECodecResult::Done, ECodecResult::BadInput, ECodecResult::Done};
    for (int i = 0; i < 3; ++i) {
        std::string strOut;
        std::size_t nDone = 0;
        EXPECT_EQ(converter.Convert(arrTexts[i], strOut, nDone), arrResults[i]) << i;
        EXPECT_EQ(strOut, arrExpected[i]) << i << ": a cut-short text left nothing behind";
    }
}

// A converter the system cannot load (a process out of file handles) is told
// apart from a name it does not know.
TEST(TextConverterTest, AConverterThatCannotLoadSaysSo)
{
    // The fault must be set before the constructor runs, since opening the converter is what has
    // to fail; both the object and the free function meet it.
    platform::SetConverterFault(EMFILE);
    platform::CTextConverter converter("GBK", "UTF-8");
    std::string strWhy;
    std::string strOut;
    std::size_t nDone = 7;
    const ECodecResult eResult = ConvertText("GBK", "UTF-8", "abc", strOut, nDone, &strWhy);
    // Cleared before the checks, so that the last line can show a normal load and later tests in
    // this process are not affected.
    platform::SetConverterFault(0);
    EXPECT_FALSE(converter.IsOpen());
    // The fault is already cleared, yet this object still reports Unavailable: a failed load stays
    // with the converter it happened to and is not tried again by Convert.
    EXPECT_EQ(converter.Convert("abc", strOut, nDone), ECodecResult::Unavailable);
    EXPECT_EQ(eResult, ECodecResult::Unavailable);
    EXPECT_EQ(nDone, 0u);
    EXPECT_TRUE(strOut.empty());
    EXPECT_NE(strWhy.find(std::strerror(EMFILE)), std::string::npos) << strWhy;
    // Both routes, the object and the free function, must give the same reason.
    EXPECT_EQ(converter.UnavailableWhy(), strWhy);
    EXPECT_EQ(ConvertText("GBK", "UTF-8", "abc", strOut, nDone), ECodecResult::Done) << "loads again";
}

// An unknown name also leaves the converter closed, so IsOpen alone does not tell the two failures
// apart: the result of Convert and an empty UnavailableWhy do.
TEST(TextConverterTest, UnknownNameGivesAConverterThatIsNotOpen)
{
    platform::CTextConverter converter("GBK", "NO-SUCH-CODE");
    EXPECT_FALSE(converter.IsOpen());
    std::string strOut;
    // Starts at a value other than zero to show that a refused call resets the count.
    std::size_t nDone = 7;
    EXPECT_EQ(converter.Convert("abc", strOut, nDone), ECodecResult::UnknownEncoding);
    EXPECT_EQ(nDone, 0u);
    EXPECT_TRUE(strOut.empty());
    EXPECT_EQ(converter.UnavailableWhy(), "");
}

}  // namespace
