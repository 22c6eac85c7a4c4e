// Decimal parsing by the rules of atoi/atol/atof, on views that need not end
// in a terminating zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <string>

#include "platform/Mbcs.h"

namespace {

// Checks platform::ParseLong, ParseDouble and ParseInt against named rows of text and expected
// value, so that a failing row can be told from the test name. Besides ordinary numbers the rows
// cover text that holds no number, forms that strtod would take but ParseDouble must not, and
// values beyond the range of the type. Separate tests cover the narrower int range and views that
// end in the middle of a number.
struct LongCase {
    const char* pszName;
    std::string strText;
    long nExpected;
};

// Lets GoogleTest print the row name instead of the bytes of the struct.
void PrintTo(const LongCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class ParseLongTest : public testing::TestWithParam<LongCase> {};

TEST_P(ParseLongTest, ReadsLikeAtol)
{
    EXPECT_EQ(platform::ParseLong(GetParam().strText), GetParam().nExpected) << GetParam().strText;
}

// The two saturating rows exceed even a 64-bit long, so they hold whatever the width of long;
// LONG_MAX and LONG_MIN follow the platform.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLongTest,
    testing::Values(
        LongCase{"Plain", "42", 42}, LongCase{"Negative", "-1", -1}, LongCase{"PlusSign", "+7", 7},
        LongCase{"LeadingSpace", "  \t\n12", 12}, LongCase{"UnitAfter", "3mm", 3},
        LongCase{"StopsAtPoint", "12.5", 12}, LongCase{"LeadingZeros", "007", 7}, LongCase{"Empty", "", 0},
        LongCase{"Letters", "abc", 0}, LongCase{"LoneMinus", "-", 0}, LongCase{"SpaceAfterMinus", "- 5", 0},
        LongCase{"GbkFirst",
                 "\xD6\xD0"
                 "5",
                 0},  // 中5
        LongCase{"Max32", "2147483647", 2147483647L}, LongCase{"Min32", "-2147483648", -2147483647L - 1},
        LongCase{"SaturatesHigh", "99999999999999999999999", LONG_MAX},
        LongCase{"SaturatesLow", "-99999999999999999999999", LONG_MIN}),
    [](const testing::TestParamInfo<LongCase>& info) { return std::string(info.param.pszName); });

struct DoubleCase {
    const char* pszName;
    std::string strText;
    double dExpected;
};

void PrintTo(const DoubleCase& c, std::ostream* pOut) { *pOut << c.pszName; }

class ParseDoubleTest : public testing::TestWithParam<DoubleCase> {};

TEST_P(ParseDoubleTest, ReadsLikeAtof)
{
    EXPECT_DOUBLE_EQ(platform::ParseDouble(GetParam().strText), GetParam().dExpected) << GetParam().strText;
}

// "0x10" gives 0 because reading stops at the x, where strtod would answer 16; "inf" and "nan"
// give 0 as well. An exponent without digits is ignored, so "2e" is 2. Too large a value is
// expected as DBL_MAX and too small a one as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseDoubleTest,
    testing::Values(DoubleCase{"TrailingZeros", "12.500", 12.5}, DoubleCase{"Negative", "-1", -1.0},
                    DoubleCase{"NoLeadingDigit", ".5", 0.5}, DoubleCase{"NegativeFraction", "-0.250", -0.25},
                    DoubleCase{"SpaceAndUnit", " 3.5mm", 3.5}, DoubleCase{"Exponent", "1e3", 1000.0},
                    DoubleCase{"Empty", "", 0.0}, DoubleCase{"Letters", "abc", 0.0},
                    DoubleCase{"TrailingPoint", "7.", 7.0}, DoubleCase{"PlusSign", "+2.25", 2.25},
                    DoubleCase{"HexIsNoNumber", "0x10", 0.0}, DoubleCase{"InfinityIsNoNumber", "inf", 0.0},
                    DoubleCase{"NanIsNoNumber", "nan", 0.0}, DoubleCase{"BareExponent", "2e", 2.0},
                    DoubleCase{"BeyondRange", "1e400", DBL_MAX}, DoubleCase{"BelowRange", "-1e-400", 0.0},
                    DoubleCase{"LonePoint", ".", 0.0}),
    [](const testing::TestParamInfo<DoubleCase>& info) { return std::string(info.param.pszName); });

// 4294967303 is 2^32 + 7, so cutting a 64-bit result down to int would give 7, and -7 for the
// negative one. The limits of int are expected instead.
TEST(MbcsParseTest, IntSaturatesAtTheIntRange)
{
    EXPECT_EQ(platform::ParseInt("4294967303"), INT_MAX);
    EXPECT_EQ(platform::ParseInt("-4294967303"), INT_MIN);
    EXPECT_EQ(platform::ParseInt(" -12ab"), -12);
}

TEST(MbcsParseTest, ViewsEndWhereTheyEnd)
{
    const std::string strBytes = "123456";
    EXPECT_EQ(platform::ParseLong(std::string_view(strBytes.data(), 2)), 12);
    // An empty view into non-empty memory must give 0 without looking at the '1' it points to.
    EXPECT_EQ(platform::ParseLong(std::string_view(strBytes.data(), 0)), 0);
    const std::string strReal = "1.25e2";
    EXPECT_DOUBLE_EQ(platform::ParseDouble(std::string_view(strReal.data(), 3)), 1.2);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(std::string_view(strReal.data(), 4)), 1.25);
}

}  // namespace
