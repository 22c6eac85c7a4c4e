/*
 * Checks that AciColour reports whether an index has a colour and writes that colour into the
 * caller's CRgb. A table of sample entries runs through one parameterized test, and a separate
 * test covers indexes that must fail.
 */
#include "text/AciPalette.h"

#include <gtest/gtest.h>

#include <string>

namespace kaqvtool {
namespace {

struct CPaletteCase {
    int m_nIndex;
    CRgb m_rgb;
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a case
// would show as raw bytes.
void PrintTo(const CPaletteCase& c, std::ostream* pOut) { *pOut << "Index" << c.m_nIndex; }

class AciPaletteTest : public ::testing::TestWithParam<CPaletteCase> {};

TEST_P(AciPaletteTest, EntryHasTheStandardColour)
{
    CRgb rgb;
    // Stops here on failure, since rgb would then hold nothing worth comparing.
    ASSERT_TRUE(AciColour(GetParam().m_nIndex, rgb));
    EXPECT_EQ(rgb, GetParam().m_rgb);
}

// The named colours, a full and a pale shade of two hues, dark shades, and
// the greys at the end.
INSTANTIATE_TEST_SUITE_P(Entries, AciPaletteTest,
                         ::testing::Values(CPaletteCase{1, {255, 0, 0}}, CPaletteCase{3, {0, 255, 0}},
                                           CPaletteCase{5, {0, 0, 255}}, CPaletteCase{7, {255, 255, 255}},
                                           CPaletteCase{8, {128, 128, 128}}, CPaletteCase{10, {255, 0, 0}},
                                           CPaletteCase{11, {255, 127, 127}}, CPaletteCase{13, {165, 82, 82}},
                                           CPaletteCase{21, {255, 159, 127}}, CPaletteCase{30, {255, 127, 0}},
                                           CPaletteCase{140, {0, 191, 255}}, CPaletteCase{249, {38, 19, 23}},
                                           CPaletteCase{250, {51, 51, 51}},
                                           CPaletteCase{255, {255, 255, 255}}),
                         [](const auto& info) { return "Index" + std::to_string(info.param.m_nIndex); });

TEST(AciPalette, IndexesWithoutColour)
{
    // A recognisable starting value, so that the last check can tell that a failed lookup leaves
    // rgb untouched.
    CRgb rgb{1, 2, 3};
    // 0 and 256 lie directly outside the range 1 to 255.
    for (int nIndex : {0, -1, 256, 1000}) {
        EXPECT_FALSE(AciColour(nIndex, rgb)) << nIndex;
    }
    EXPECT_EQ(rgb, (CRgb{1, 2, 3}));
}

}  // namespace
}  // namespace kaqvtool
