// Text conversion between encodings: what converts, where conversion stops and
// which names are not known. The same cases hold for both platform forms.
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

#include "common/TestUtil.h"

namespace {

using kaqvtest::Gbk;
using platform::ConvertText;
using platform::ECodecResult;

// One row of the conversion table; the target stands before the source, in the order ConvertText
// takes them. Rows that stop early expect the output made so far as well as the failure: in
// LoneSurrogate the "a" takes 2 bytes of UTF-16LE and converts, then D800 stands without its
// partner, so strOut is "a" and nDone is 2.
struct CodecCase {
    const char* pszName;
    const char* pszTo;
    const char* pszFrom;
    std::string strIn;
    ECodecResult eResult;
    std::string strOut;  // what is appended
    // Counts bytes of strIn taken, not bytes written: for Utf8ToGbk it is 9 (two characters of 3
    // bytes plus " ok"), while the GBK output has 7.
    std::size_t nDone;
};

// GoogleTest finds this by the argument's type and prints the name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const CodecCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class TextCodecTest : public testing::TestWithParam<CodecCase> {};

TEST_P(TextCodecTest, Converts)
{
    const CodecCase& c = GetParam();
    // The text already in place shows that ConvertText appends; an overwrite would lose "kept:".
    std::string strOut = "kept:";
    // No row expects 99, so a call that leaves nDone unset fails, also in the unknown-name rows,
    // which expect 0.
    std::size_t nDone = 99;
    EXPECT_EQ(ConvertText(c.pszTo, c.pszFrom, c.strIn, strOut, nDone), c.eResult);
    EXPECT_EQ(strOut, "kept:" + c.strOut);
    EXPECT_EQ(nDone, c.nDone);
}

const std::string kUtf8Text = "\xE4\xB8\xAD\xE6\x96\x87 ok";  // 中文 ok
const std::string kEmoji = "\xF0\x9F\x98\x80";                // U+1F600, in no GBK table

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
        CodecCase{"UnknownSource", "GBK", "NO-SUCH-CODE", "abc", ECodecResult::UnknownEncoding, "", 0},
        CodecCase{"UnknownTarget", "NO-SUCH-CODE", "GBK", "abc", ECodecResult::UnknownEncoding, "", 0}),
    [](const testing::TestParamInfo<CodecCase>& info) { return std::string(info.param.pszName); });

TEST(TextCodecLongTest, ConvertsLongTextWholeBothWays)
{
    std::string strUtf8;
    // 9 bytes a round give 180000 bytes of UTF-8, so a conversion done in pieces must also cope
    // with characters split between two pieces.
    for (int i = 0; i < 20000; ++i) strUtf8 += kUtf8Text;
    std::string strGbk;
    std::size_t nDone = 0;
    // Fatal, because the way back below takes this output as its input.
    ASSERT_EQ(ConvertText("GBK", "UTF-8", strUtf8, strGbk, nDone), ECodecResult::Done);
    EXPECT_EQ(nDone, strUtf8.size());
    std::string strBack;
    ASSERT_EQ(ConvertText("UTF-8", "GBK", strGbk, strBack, nDone), ECodecResult::Done);
    EXPECT_EQ(strBack, strUtf8);
}

TEST(TextCodecLongTest, FaultFarIntoLongTextIsFoundExactly)
{
    // Plain ASCII is one byte in and one byte out, so the offset of the fault and the length of
    // the output are both 50000.
    const std::string strGood(50000, 'x');
    std::string strOut;
    std::size_t nDone = 0;
    EXPECT_EQ(ConvertText("GBK", "UTF-8", strGood + kEmoji + "y", strOut, nDone), ECodecResult::BadInput);
    EXPECT_EQ(nDone, strGood.size());
    EXPECT_EQ(strOut, strGood);
}

}  // namespace

namespace {

TEST(TextConverterTest, OneConverterServesManyTextsEachOnItsOwn)
{
    platform::CTextConverter converter("UTF-8", "GBK");
    ASSERT_TRUE(converter.IsOpen());
    // The middle text ends in 0xD6, the first half of a GBK pair. Were that byte kept inside the
    // converter, it would join the first byte of the third text and spoil its result.
    const std::string arrTexts[] = {Gbk("中"), "a\xD6", Gbk("文") + "b"};
    const std::string arrExpected[] = {"\xE4\xB8\xAD", "a",
                                       "\xE6\x96\x87"
                                       "b"};
    const ECodecResult arrResults[] = {ECodecResult::Done, ECodecResult::BadInput, ECodecResult::Done};
    for (int i = 0; i < 3; ++i) {
        // Fresh for each text, so anything left over could come from the converter alone.
        std::string strOut;
        std::size_t nDone = 0;
        EXPECT_EQ(converter.Convert(arrTexts[i], strOut, nDone), arrResults[i]) << i;
        EXPECT_EQ(strOut, arrExpected[i]) << i << ": a cut-short text left nothing behind";
    }
}

TEST(TextConverterTest, UnknownNameGivesAConverterThatIsNotOpen)
{
    platform::CTextConverter converter("GBK", "NO-SUCH-CODE");
    EXPECT_FALSE(converter.IsOpen());
    std::string strOut;
    // Starts at 7 so that the expected 0 must come from Convert itself.
    std::size_t nDone = 7;
    EXPECT_EQ(converter.Convert("abc", strOut, nDone), ECodecResult::UnknownEncoding);
    EXPECT_EQ(nDone, 0u);
    EXPECT_TRUE(strOut.empty());
}

}  // namespace
