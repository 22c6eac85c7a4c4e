// The natural order of node names and the sort of sibling names.
#include "KaQVAttData/facade/NodeNameOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "AttDataFixture.h"
#include "ExchangeSort.h"
#include "common/TestUtil.h"

namespace {

using attdatatest::ExchangeSortNodeNames;
using attdatatest::ToArray;
using attdatatest::ToVector;

// Reduces a comparison result to -1, 0 or 1, because the tests rely only on its sign. For 5 it
// computes 1 - 0, for -3 it computes 0 - 1.
int Sign(int n) { return (n > 0) - (n < 0); }

// Two names and the expected sign of their comparison. Each pair is listed in one direction only,
// since the test derives the other.
struct CCompareCase {
    std::string m_strA;
    std::string m_strB;
    int m_nSign;  // of CompareNodeNames(a, b)
};

// Names hold raw double-byte text, so they are escaped to stay readable in failure messages.
std::string Label(const std::string& strText) { return kaqvtest::Escaped(strText); }

void PrintTo(const CCompareCase& c, std::ostream* pOut)
{
    *pOut << Label(c.m_strA) << " vs " << Label(c.m_strB);
}

class CompareNodeNamesTest : public ::testing::TestWithParam<CCompareCase> {};

TEST_P(CompareNodeNamesTest, GivesTheOrderBothWays)
{
    const CCompareCase& c = GetParam();
    EXPECT_EQ(Sign(KAQV::CompareNodeNames(c.m_strA.c_str(), c.m_strB.c_str())), c.m_nSign)
        << Label(c.m_strA) << " vs " << Label(c.m_strB);
    // With the arguments swapped the sign must turn over, while equal names stay at 0. A
    // comparison that is right in one direction only would give a sort contradictory answers.
    EXPECT_EQ(Sign(KAQV::CompareNodeNames(c.m_strB.c_str(), c.m_strA.c_str())), -c.m_nSign)
        << Label(c.m_strB) << " vs " << Label(c.m_strA);
}

const std::string kZhong = "\xD6\xD0";            // 中
// By byte value 0x5F lies below 0x60, but the cases expect this character above both 0x60 and 0xFE
// as second byte. The trail byte is ranked like the underscore, which comes last among single
// characters.
const std::string kUnderscoreTrail = "\x81\x5F";  // a double-byte character ending in 0x5F
const std::string kOtherTrail = "\x81\x60";       // the same lead byte, another second byte

// Digit runs compare by value, so a2 is before a10, and leading zeros do not count: a01 equals a1.
// The separators come after digits, letters and double-byte characters, in the order '-', '.',
// '_'. A name that is the beginning of another comes first. 4294967296 is 2 to the 32nd and would
// wrap to 0 in a 32-bit number, so a4294967296 against a0 catches a conversion that overflows.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareNodeNamesTest,
    ::testing::Values(
        CCompareCase{"a2", "a10", -1}, CCompareCase{"x9", "x10", -1}, CCompareCase{"a01", "a1", 0},
        CCompareCase{"a007b", "a7b", 0}, CCompareCase{"a01b", "a1c", -1}, CCompareCase{"ab", "a-1", -1},
        CCompareCase{"a" + kZhong, "a-1", -1}, CCompareCase{"a1", "a-", -1}, CCompareCase{"a1", "aa", -1},
        CCompareCase{"a/", "a0", -1}, CCompareCase{"a:", "a9", 1}, CCompareCase{"aB", "ab", -1},
        CCompareCase{"A1", "a", -1}, CCompareCase{"a", "a1", -1}, CCompareCase{"ab", "abc", -1},
        CCompareCase{"a", "a-", -1}, CCompareCase{"a-1", "a.1", -1}, CCompareCase{"a.1", "a_1", -1},
        CCompareCase{"a-1", "a-1", 0}, CCompareCase{"", "", 0}, CCompareCase{"", "a", -1},
        CCompareCase{"z", kZhong, -1}, CCompareCase{kUnderscoreTrail, kOtherTrail, 1},
        CCompareCase{kUnderscoreTrail, "\x81\xFE", 1}, CCompareCase{kUnderscoreTrail, "\x81_", 0},
        // Ten digits and more still compare by value.
        CCompareCase{"a9999999999", "a999999999", 1}, CCompareCase{"a4294967296", "a0", 1},
        CCompareCase{"a00000000000000000001", "a1", 0},
        CCompareCase{"a12345678901234567890", "a12345678901234567891", -1}));

// A null name must compare like "": equal to it and before any other text.
TEST(CompareNodeNames, NullReadsAsEmpty)
{
    EXPECT_EQ(KAQV::CompareNodeNames(nullptr, ""), 0);
    EXPECT_LT(KAQV::CompareNodeNames(nullptr, "a"), 0);
}

struct CSortCase {
    const char* m_pszName;
    std::vector<std::string> m_arrIn;
    std::vector<std::string> m_arrOut;
};

void PrintTo(const CSortCase& c, std::ostream* pOut) { *pOut << c.m_pszName; }

class SortNodeNamesTest : public ::testing::TestWithParam<CSortCase> {};

// Compares the complete list and not just whether it is ordered, because names such as a1 and a01
// compare equal and their final positions are part of the result.
TEST_P(SortNodeNamesTest, LeavesTheExchangeSortOrder)
{
    CStringArray arr = ToArray(GetParam().m_arrIn);
    KAQV::SortNodeNames(arr);
    EXPECT_EQ(ToVector(arr), GetParam().m_arrOut);
}

// In EqualNamesMoved the smallest name "a" stands last and changes places with "a1" at the front.
// That carries "a1" past its equal "a01" and gives a, a01, a1. In AllEqual nothing is smaller than
// anything else, so no name moves.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortNodeNamesTest,
    ::testing::Values(CSortCase{"NaturalOrder",
                                {"a_1", "a.1", "a-1", "a1", "aB", "ab", "A1", "a"},
                                {"A1", "a", "a1", "aB", "ab", "a-1", "a.1", "a_1"}},
                      // Not what a stable sort leaves ('a', 'a1', 'a01').
                      CSortCase{"EqualNamesMoved", {"a1", "a01", "a"}, {"a", "a01", "a1"}},
                      CSortCase{"Numbers", {"x10", "x9", "x2"}, {"x2", "x9", "x10"}},
                      CSortCase{"Empty", {}, {}}, CSortCase{"One", {"a"}, {"a"}},
                      CSortCase{"AllEqual", {"b1", "b01", "b001"}, {"b1", "b01", "b001"}},
                      CSortCase{"Repeats", {"b", "a", "b", "a"}, {"a", "a", "b", "b"}}),
    [](const auto& info) { return std::string(info.param.m_pszName); });

// Fragments that names are made of: digit runs (with leading zeros, so that
// different names compare equal), the separators, letters of both cases, and
// double-byte characters, among them ones whose second byte is '_' or '\\'.
const std::vector<std::string> kFragments = {
    "a",   "b", "B", "z", "0",        "1",        "01",       "001",      "2",        "9", "10",
    "010", "-", ".", "_", "\xD6\xD0", "\xB9\xB9", "\x81\x5F", "\x81\x60", "\x95\x5C", " ", "!"};

std::string RandomName(std::mt19937& rng, size_t nMaxFragments)
{
    // Both ends are included, so a name can have no fragments at all and be empty.
    std::uniform_int_distribution<size_t> count(0, nMaxFragments);
    std::uniform_int_distribution<size_t> pick(0, kFragments.size() - 1);
    std::string strName;
    // Neighbouring fragments can join: "1" followed by "01" becomes the digit run 101. Double-byte
    // characters are added whole, so no name contains half of one.
    for (size_t n = count(rng); n > 0; --n) strName += kFragments[pick(rng)];
    return strName;
}

// Lists of every size up to a few hundred, drawn from pools small enough to
// give many ties, or from fresh names.
std::vector<std::string> RandomList(std::mt19937& rng)
{
    std::uniform_int_distribution<int> size(0, 300);
    std::uniform_int_distribution<int> poolSize(1, 40);
    std::uniform_int_distribution<size_t> fragments(1, 5);
    const int nSize = size(rng);
    // At most 40 different names serve lists of up to 300, so long lists are full of repeats and
    // of names that compare equal.
    std::vector<std::string> pool(static_cast<size_t>(poolSize(rng)));
    const size_t nMaxFragments = fragments(rng);
    for (std::string& str : pool) str = RandomName(rng, nMaxFragments);
    // About one list in four ignores the pool and draws a new name for each entry, with up to
    // eight fragments.
    const bool bFresh = rng() % 4 == 0;
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    std::vector<std::string> arr;
    for (int i = 0; i < nSize; ++i) arr.push_back(bFresh ? RandomName(rng, 8) : pool[pick(rng)]);
    // Some lists start ordered or reversed, the exchange sort's worst cases.
    const unsigned nShape = rng() % 5;
    // Equal names are not less than each other in either direction, as std::sort requires of its
    // predicate.
    const auto less = [](const std::string& a, const std::string& b) {
        return KAQV::CompareNodeNames(a.c_str(), b.c_str()) < 0;
    };
    if (nShape == 0) std::sort(arr.begin(), arr.end(), less);
    // Sorting through reverse iterators puts the smallest name last, which gives a descending
    // list.
    if (nShape == 1) std::sort(arr.rbegin(), arr.rend(), less);
    return arr;
}

TEST(SortNodeNamesProperty, MatchesTheLiteralExchangeSortOnRandomLists)
{
    int nDifferentFromStable = 0;
    for (unsigned nSeed = 1; nSeed <= 2000; ++nSeed) {
        // Each round has its own generator, so the seed in the failure message is enough to
        // rebuild that one list without running the rounds before it.
        std::mt19937 rng(nSeed);
        const std::vector<std::string> arrIn = RandomList(rng);
        CStringArray expected = ToArray(arrIn);
        // The plain exchange sort from the test helpers defines the expected result, including
        // where equal names end up. SortNodeNames has to reproduce it exactly.
        ExchangeSortNodeNames(expected);
        CStringArray actual = ToArray(arrIn);
        KAQV::SortNodeNames(actual);
        ASSERT_EQ(ToVector(actual), ToVector(expected))
            << "seed " << nSeed << ", " << arrIn.size() << " names";

        std::vector<std::string> stable = arrIn;
        std::stable_sort(stable.begin(), stable.end(), [](const std::string& a, const std::string& b) {
            return KAQV::CompareNodeNames(a.c_str(), b.c_str()) < 0;
        });
        // Counts the lists on which a stable sort would give another result. If there were none,
        // replacing SortNodeNames by a stable sort would go unnoticed.
        if (stable != ToVector(expected)) ++nDifferentFromStable;
    }
    // The lists must exercise the order of equal names, not only sort them.
    EXPECT_GT(nDifferentFromStable, 0);
}

// Every comparison the sort relies on is consistent: antisymmetric and
// transitive on names drawn from the same fragments.
TEST(CompareNodeNamesProperty, IsATotalPreorder)
{
    // The fixed seed gives the same 60 names on every run; the three loops check all 216000
    // triples of them.
    std::mt19937 rng(7);
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) names.push_back(RandomName(rng, 4));
    for (const std::string& a : names) {
        for (const std::string& b : names) {
            const int nAB = Sign(KAQV::CompareNodeNames(a.c_str(), b.c_str()));
            ASSERT_EQ(nAB, -Sign(KAQV::CompareNodeNames(b.c_str(), a.c_str())))
                << Label(a) << " " << Label(b);
            for (const std::string& c : names) {
                const int nBC = Sign(KAQV::CompareNodeNames(b.c_str(), c.c_str()));
                // Only triples already in ascending order are checked. The loops visit every
                // arrangement of three names, so the others turn up as another triple.
                if (nAB <= 0 && nBC <= 0) {
                    // If both steps are equal, the ends must be equal too. One strict step is
                    // enough to make the ends strict: from a1 = a01 and a01 < a2 follows a1 < a2.
                    const int nExpected = (nAB == 0 && nBC == 0) ? 0 : -1;
                    ASSERT_EQ(Sign(KAQV::CompareNodeNames(a.c_str(), c.c_str())), nExpected)
                        << Label(a) << " " << Label(b) << " " << Label(c);
                }
            }
        }
    }
}

}  // namespace
