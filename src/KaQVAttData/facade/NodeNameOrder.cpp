#include "KaQVAttData/facade/NodeNameOrder.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace KAQV {

namespace {

bool IsDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }

bool IsSeparator(unsigned char ch) { return ch == '-' || ch == '.' || ch == '_'; }

// Compares the digit runs that start at pA and pB by their value, whatever
// their length (so runs of ten digits or more still give one consistent
// order), and moves both pointers past their runs.
int CompareDigitRuns(const unsigned char*& pA, const unsigned char*& pB)
{
    while (*pA == '0') ++pA;
    while (*pB == '0') ++pB;
    const unsigned char* pSignificantA = pA;
    const unsigned char* pSignificantB = pB;
    while (IsDigit(*pA)) ++pA;
    while (IsDigit(*pB)) ++pB;
    const auto nLengthA = pA - pSignificantA;
    const auto nLengthB = pB - pSignificantB;
    if (nLengthA != nLengthB) return nLengthA < nLengthB ? -1 : 1;
    for (; pSignificantA != pA; ++pSignificantA, ++pSignificantB) {
        if (*pSignificantA != *pSignificantB) return *pSignificantA - *pSignificantB;
    }
    return 0;
}

}  // namespace

int CompareNodeNames(const char* pszA, const char* pszB)
{
    const auto* pA = reinterpret_cast<const unsigned char*>(pszA != nullptr ? pszA : "");
    const auto* pB = reinterpret_cast<const unsigned char*>(pszB != nullptr ? pszB : "");
    for (;;) {
        if (*pA == 0 || *pB == 0) return *pA - *pB;
        if (IsDigit(*pA) && IsDigit(*pB)) {
            const int nResult = CompareDigitRuns(pA, pB);
            if (nResult != 0) return nResult;
            continue;
        }
        const unsigned char x = *pA;
        const unsigned char y = *pB;
        const bool bSeparatorX = IsSeparator(x);
        const bool bSeparatorY = IsSeparator(y);
        if (bSeparatorX != bSeparatorY) return bSeparatorX ? 1 : -1;
        if (x != y) return x - y;
        ++pA;
        ++pB;
    }
}

// Why the result equals the exchange sort's, ties included, in O(n log n):
//
// CompareNodeNames is a total preorder (each name reads as a sequence of
// tokens: a byte, a number, a separator; compared one after the other), so
// the exchange sort leaves the classes of equal names in ascending order and
// only the order inside each class is in question. Take one class E, call the
// names below it S and those above it B. Pass i of the exchange sort carries
// a running minimum from position i to the right, exchanging it with every
// strictly smaller entry. A name of E moves in pass i only when it is the
// first entry from i on that is not in B: it then moves onto the first S
// after it (or back to i when there is none). Which entries of E move is
// therefore decided by the positions of S, E and B alone, and B can be left
// out: read the S and E names of the list in their original order, keep a
// queue of the E names seen so far, and at each S name move the queue's front
// to its back. Every pass uses up exactly one S name in this order, and once
// all of S is placed the remaining passes take the E names in queue order.
//
// So for each class, in ascending order: count the smaller names after each
// of its members (a Fenwick tree over positions), turn the rotations into the
// insertion points of a circular list, and resolve those offline (a second
// Fenwick tree). The property test compares the result with a literal
// exchange sort on many random lists.

namespace {

// Counts over positions 0 .. n-1.
class CFenwick {
public:
    explicit CFenwick(int nSize) : m_tree(static_cast<size_t>(nSize) + 1, 0) {}

    void Add(int nPos, int nDelta)
    {
        for (size_t i = static_cast<size_t>(nPos) + 1; i < m_tree.size(); i += i & (~i + 1)) {
            m_tree[i] += nDelta;
        }
    }
    // Sum over positions 0 .. nPos - 1.
    int Prefix(int nPos) const
    {
        int nSum = 0;
        for (size_t i = static_cast<size_t>(nPos); i > 0; i -= i & (~i + 1)) nSum += m_tree[i];
        return nSum;
    }
    // Sum over positions nFirst .. nLast - 1.
    int Range(int nFirst, int nLast) const { return Prefix(nLast) - Prefix(nFirst); }
    // The position p with Prefix(p) == nRank and a count of 1 at p (0-based rank).
    int FindRank(int nRank) const
    {
        size_t nPos = 0;
        size_t nStep = 1;
        while (nStep * 2 < m_tree.size()) nStep *= 2;
        for (; nStep > 0; nStep /= 2) {
            if (nPos + nStep < m_tree.size() && m_tree[nPos + nStep] <= nRank) {
                nPos += nStep;
                nRank -= m_tree[nPos];
            }
        }
        return static_cast<int>(nPos);
    }

private:
    std::vector<int> m_tree;
};

// The exchange sort's order of one class of equal names. arrMembers holds the
// members' original positions in ascending order; smaller counts the
// positions of all names below the class. Answers the positions in final
// order.
std::vector<int> OrderEqualNames(const std::vector<int>& arrMembers, const CFenwick& smaller, int nSize)
{
    const int nCount = static_cast<int>(arrMembers.size());
    // The queue is a circular list: a new member goes in just before the
    // front, a rotation moves the front. Record where each member goes in.
    std::vector<int> arrInsertAt(static_cast<size_t>(nCount));
    int nFront = 0;
    for (int j = 0; j < nCount; ++j) {
        const int nNext = j + 1 < nCount ? arrMembers[static_cast<size_t>(j) + 1] : nSize;
        const int nRotations = smaller.Range(arrMembers[static_cast<size_t>(j)] + 1, nNext);
        arrInsertAt[static_cast<size_t>(j)] = nFront;
        nFront = (nFront + 1 + nRotations) % (j + 1);
    }
    // Later insertions shift earlier ones; resolved from the last backwards,
    // each member takes the free slot of its insertion rank.
    CFenwick freeSlots(nCount);
    for (int i = 0; i < nCount; ++i) freeSlots.Add(i, 1);
    std::vector<int> arrCircle(static_cast<size_t>(nCount));
    for (int j = nCount - 1; j >= 0; --j) {
        const int nSlot = freeSlots.FindRank(arrInsertAt[static_cast<size_t>(j)]);
        freeSlots.Add(nSlot, -1);
        arrCircle[static_cast<size_t>(nSlot)] = arrMembers[static_cast<size_t>(j)];
    }
    std::rotate(arrCircle.begin(), arrCircle.begin() + nFront, arrCircle.end());
    return arrCircle;
}

}  // namespace

std::vector<int> NodeNameOrder(const std::vector<const char*>& arrNames)
{
    const int nSize = static_cast<int>(arrNames.size());
    std::vector<int> arrOrder(static_cast<size_t>(nSize));
    std::iota(arrOrder.begin(), arrOrder.end(), 0);
    if (nSize < 2) return arrOrder;

    // Stable, so that the members of each class stay in their original order.
    std::stable_sort(arrOrder.begin(), arrOrder.end(), [&arrNames](int a, int b) {
        return CompareNodeNames(arrNames[static_cast<size_t>(a)], arrNames[static_cast<size_t>(b)]) < 0;
    });

    std::vector<int> arrSorted;
    arrSorted.reserve(static_cast<size_t>(nSize));
    CFenwick smaller(nSize);
    std::vector<int> arrMembers;
    for (size_t nFirst = 0; nFirst < arrOrder.size();) {
        const char* pszClass = arrNames[static_cast<size_t>(arrOrder[nFirst])];
        size_t nEnd = nFirst + 1;
        while (nEnd < arrOrder.size() &&
               CompareNodeNames(pszClass, arrNames[static_cast<size_t>(arrOrder[nEnd])]) == 0) {
            ++nEnd;
        }
        arrMembers.assign(arrOrder.begin() + static_cast<std::ptrdiff_t>(nFirst),
                          arrOrder.begin() + static_cast<std::ptrdiff_t>(nEnd));
        const std::vector<int> arrFinal =
            arrMembers.size() == 1 ? arrMembers : OrderEqualNames(arrMembers, smaller, nSize);
        arrSorted.insert(arrSorted.end(), arrFinal.begin(), arrFinal.end());
        for (int nPos : arrMembers) smaller.Add(nPos, 1);
        nFirst = nEnd;
    }
    return arrSorted;
}

void SortNodeNames(CStringArray& arrNames)
{
    std::vector<CString>& names = arrNames.Data();
    if (names.size() < 2) return;
    std::vector<const char*> arrTexts;
    arrTexts.reserve(names.size());
    for (const CString& strName : names) arrTexts.push_back(strName);
    const std::vector<int> arrOrder = NodeNameOrder(arrTexts);
    std::vector<CString> sorted;
    sorted.reserve(names.size());
    for (int nPos : arrOrder) sorted.push_back(std::move(names[static_cast<size_t>(nPos)]));
    names = std::move(sorted);
}

}  // namespace KAQV
