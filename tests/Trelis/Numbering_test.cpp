// Unique names and node indexes stay what a scan of the children gives while
// children are added, removed, renamed and re-indexed in any order (the
// composite remembers what it learnt between calls).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TrelisTestNodes.h"

namespace {

using trelistest::AddNode;

// The numbering rules, by a plain scan of the children.
std::string ScanUniqueName(CXMLComposite& parent, const std::string& strBase, bool bFlag)
{
    auto taken = [&](const std::string& s) {
        for (int i = 0; i < parent.GetChildCount(); ++i)
            if (parent.GetChildAt(i)->NodeName().Str() == s) return true;
        return false;
    };
    // The bare base is offered only without the flag and only if it is non-empty and free.
    // Otherwise the lowest free number from 1 is added: with "a" and "a1" taken, the base "a"
    // gives "a2".
    if (!bFlag && !strBase.empty() && !taken(strBase)) return strBase;
    for (long n = 1;; ++n)
        if (!taken(strBase + std::to_string(n))) return strBase + std::to_string(n);
}

std::string ScanUniqueIndex(CXMLComposite& parent)
{
    long nMax = 0;
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        // Only indexes of one to nine digits count, which also keeps stol within a 32-bit long.
        // "007" counts as 7; an empty index or one with a letter is passed over.
        const std::string& s = parent.GetChildAt(i)->NodeIndex().Str();
        if (!s.empty() && s.size() <= 9 &&
            std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            nMax = std::max(nMax, std::stol(s));
    }
    return std::to_string(nMax + 1);
}

TEST(NumberingTest, AnswersMatchAScanThroughRandomEdits)
{
    // The fixed seed makes every run go through the same edits, so a failure can be repeated.
    std::mt19937 rng(20261222);
    // "a" with the number 1 gives "a1", which is also a base of its own, so numbered and plain
    // names run into each other. The empty base covers names that are only a number.
    const std::vector<std::string> arrBases = {"a", "b", "a1", ""};
    for (int nRound = 0; nRound < 40; ++nRound) {
        CTestFold fold;
        for (int nStep = 0; nStep < 300; ++nStep) {
            const std::string strBase = arrBases[rng() % arrBases.size()];
            const bool bFlag = rng() % 2 == 0;
            // Both questions are asked before every edit, so the composite has something
            // remembered that the next edit can make out of date.
            ASSERT_EQ(fold.GetUniqueName(strBase.c_str(), bFlag).Str(), ScanUniqueName(fold, strBase, bFlag));
            ASSERT_EQ(fold.GetUniqueIndex().Str(), ScanUniqueIndex(fold));
            const int nCount = fold.GetChildCount();
            switch (rng() % 6) {
                case 0:
                case 1:
                // Three draws out of six add a child, so the fold tends to grow and the other
                // edits have something to work on.
                case 2: {
                    CString strName = fold.GetUniqueName(strBase.c_str(), bFlag);
                    AddNode<CTestItem>(&fold, strName.Str(), fold.GetUniqueIndex().Str());
                    break;
                }
                case 3:
                    // Removing a child may free a low number or take away the largest index, so an
                    // answer may also go down.
                    if (nCount > 0) fold.Remove(fold.GetChildAt(static_cast<int>(rng() % nCount)), true);
                    break;
                case 4:
                    // The suffix runs from 0 to 4, so renames fill gaps, free numbers and create
                    // duplicate names.
                    if (nCount > 0)
                        fold.GetChildAt(static_cast<int>(rng() % nCount))
                            ->SetNodeName(strBase + std::to_string(rng() % 5));
                    break;
                default:
                    // An index from 0 to 399 may repeat another child's or replace the largest
                    // one.
                    if (nCount > 0)
                        fold.GetChildAt(static_cast<int>(rng() % nCount))
                            ->SetNodeIndex(std::to_string(rng() % 400).c_str());
                    break;
            }
        }
    }
}

}  // namespace
