// Decimal parsing by the rules of atoi/atol/atof, on views that need not end
// in a terminating zero.
#include <gtest/gtest.h>

#include <string>

#include "platform/Mbcs.h"

namespace {

// Feeds tables of text and expected value to platform::ParseLong and platform::ParseDouble, one
// test per row. The rows cover leading blanks, signs, text after the number and input without any
// number, which gives 0. A last test passes views cut from longer digit strings, where reading
// past the end would change the result.
struct LongCase {
    std::string strText;
    long nExpected;
};

class ParseLongTest : public testing::TestWithParam<LongCase> {};

TEST_P(ParseLongTest, ReadsLikeAtol)
{
    EXPECT_EQ(platform::ParseLong(GetParam().strText), GetParam().nExpected) << GetParam().strText;
}

// A sign counts only with a digit right after it, so "- 5" gives 0. The lowest value is written as
// -2147483647L - 1 because 2147483648 does not fit a 32-bit long.
INSTANTIATE_TEST_SUITE_P(Cases, ParseLongTest,
                         testing::Values(LongCase{"42", 42}, LongCase{"-1", -1}, LongCase{"+7", 7},
                                         LongCase{"  \t\n12", 12}, LongCase{"3mm", 3},
                                         LongCase{"12.5", 12}, LongCase{"007", 7}, LongCase{"", 0},
                                         LongCase{"abc", 0}, LongCase{"-", 0}, LongCase{"- 5", 0},
                                         LongCase{"\xD6\xD0" "5", 0},  // 中5
                                         LongCase{"2147483647", 2147483647L},
                                         LongCase{"-2147483648", -2147483647L - 1}));

struct DoubleCase {
    std::string strText;
    double dExpected;
};

class ParseDoubleTest : public testing::TestWithParam<DoubleCase> {};

TEST_P(ParseDoubleTest, ReadsLikeAtof)
{
    EXPECT_DOUBLE_EQ(platform::ParseDouble(GetParam().strText), GetParam().dExpected)
        << GetParam().strText;
}

// Digits may be missing on one side of the point, as in ".5" and "7.".
INSTANTIATE_TEST_SUITE_P(Cases, ParseDoubleTest,
                         testing::Values(DoubleCase{"12.500", 12.5}, DoubleCase{"-1", -1.0},
                                         DoubleCase{".5", 0.5}, DoubleCase{"-0.250", -0.25},
                                         DoubleCase{" 3.5mm", 3.5}, DoubleCase{"1e3", 1000.0},
                                         DoubleCase{"", 0.0}, DoubleCase{"abc", 0.0},
                                         DoubleCase{"7.", 7.0}, DoubleCase{"+2.25", 2.25}));

TEST(MbcsParseTest, ViewsEndWhereTheyEnd)
{
    const std::string strBytes = "123456";
    EXPECT_EQ(platform::ParseLong(std::string_view(strBytes.data(), 2)), 12);
    EXPECT_EQ(platform::ParseLong(std::string_view(strBytes.data(), 0)), 0);
    // Three bytes are "1.2" and four are "1.25"; reading on into "e2" would give 125.
    const std::string strReal = "1.25e2";
    EXPECT_DOUBLE_EQ(platform::ParseDouble(std::string_view(strReal.data(), 3)), 1.2);
    EXPECT_DOUBLE_EQ(platform::ParseDouble(std::string_view(strReal.data(), 4)), 1.25);
}

}  // namespace
