// The check that no two attribute texts of a node share a name, for few
// names and for so many that it deals them into parts.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Trelis/CTextPack.h"
#include "Trelis/FieldRules.h"

namespace {

struct CNamesCase {
    int m_nNames;
    int m_nRepeatOf;  // the last name repeats this one's; -1 for none
};

void PrintTo(const CNamesCase& c, std::ostream* pOut)
{
    *pOut << c.m_nNames << " names, repeat of " << c.m_nRepeatOf;
}

class AttNamesTest : public ::testing::TestWithParam<CNamesCase> {};

TEST_P(AttNamesTest, ARepeatIsFoundWhereverItIs)
{
    CTextPack::CBuilder builder;
    for (int n = 0; n < GetParam().m_nNames; ++n) {
        builder.Add("name" + std::to_string(n));
        builder.Add("text");
    }
    if (GetParam().m_nRepeatOf >= 0) {
        builder.Add("name" + std::to_string(GetParam().m_nRepeatOf));
        builder.Add("again");
    }
    EXPECT_EQ(Trelis::AttNamesUnique(builder.Build()), GetParam().m_nRepeatOf < 0);
}

INSTANTIATE_TEST_SUITE_P(FewAndMany, AttNamesTest,
                         ::testing::Values(CNamesCase{0, -1}, CNamesCase{3, -1}, CNamesCase{3, 0},
                                           CNamesCase{40, -1}, CNamesCase{40, 39}, CNamesCase{40, 0},
                                           CNamesCase{9000, -1}, CNamesCase{9000, 0}, CNamesCase{9000, 4321},
                                           CNamesCase{9000, 8999}, CNamesCase{70000, -1},
                                           CNamesCase{70000, 12345}));

}  // namespace
