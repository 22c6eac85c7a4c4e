// The children's index table against a plain map, through long runs of
// inserts and removals whose hashes crowd into few homes or wrap round the
// table's end: every key is found exactly while it is in, whatever moved
// back when a removal closed its run.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

#include "Trelis/ProbeTable.h"

namespace {

using THash = std::uint32_t (*)(int);

struct CSlot {
    int m_nKey = 0;  // 0: empty
    std::uint32_t m_nHash = 0;
    int m_nValue = 0;
    bool Empty() const noexcept { return m_nKey == 0; }
    std::uint32_t Hash() const noexcept { return m_nHash; }
};

struct CHashCase {
    const char* m_pszLabel;
    THash m_hash;
};

void PrintTo(const CHashCase& hashCase, std::ostream* pOut) { *pOut << hashCase.m_pszLabel; }

const CHashCase kHashCases[] = {
    {"FewHomes", [](int nKey) { return static_cast<std::uint32_t>(nKey % 3) * 5u; }},
    {"AtTheEnd", [](int nKey) { return 0xFFFFFFFFu - static_cast<std::uint32_t>(nKey % 4); }},
    {"OneHome", [](int) { return 7u; }},
    {"Spread",
     [](int nKey) { return Trelis::HashPointer(reinterpret_cast<const void*>(std::uintptr_t(nKey) * 16)); }},
};

class ProbeTableTest : public ::testing::TestWithParam<CHashCase> {};

CSlot* FindKey(const Trelis::CProbeTable<CSlot>& table, THash hash, int nKey)
{
    return table.Find(hash(nKey), [nKey](const CSlot& slot) { return slot.m_nKey == nKey; });
}

TEST_P(ProbeTableTest, FindsWhatIsInThroughInsertsAndRemovals)
{
    constexpr int kKeys = 200;
    const THash hash = GetParam().m_hash;
    Trelis::CProbeTable<CSlot> table;
    std::unordered_map<int, int> mapWanted;
    std::mt19937 random(25);
    EXPECT_EQ(FindKey(table, hash, 1), nullptr);  // nothing allocated yet
    for (int nStep = 0; nStep < 6000; ++nStep) {
        // Grow towards all keys in, then shrink towards none, then again.
        const bool bGrowing = (nStep / 1500) % 2 == 0;
        const int nKey = static_cast<int>(random() % kKeys) + 1;
        CSlot* pSlot = FindKey(table, hash, nKey);
        ASSERT_EQ(pSlot != nullptr, mapWanted.count(nKey) == 1) << "step " << nStep << ", key " << nKey;
        if (pSlot != nullptr) {
            ASSERT_EQ(pSlot->m_nValue, mapWanted[nKey]);
        }
        if (pSlot == nullptr && (bGrowing || random() % 4 == 0)) {
            table.Insert(CSlot{nKey, hash(nKey), nStep});
            mapWanted[nKey] = nStep;
        } else if (pSlot != nullptr && (!bGrowing || random() % 4 == 0)) {
            table.Erase(pSlot);
            mapWanted.erase(nKey);
        }
        ASSERT_EQ(table.Size(), mapWanted.size());
        if (nStep % 97 != 0) continue;
        for (int n = 1; n <= kKeys; ++n)
            ASSERT_EQ(FindKey(table, hash, n) != nullptr, mapWanted.count(n) == 1)
                << "step " << nStep << ", key " << n;
    }
}

// Reserved room is there: the inserts up to it keep every entry where Find
// answered it.
TEST_P(ProbeTableTest, InsertsWithinReservedRoomMoveNothing)
{
    const THash hash = GetParam().m_hash;
    Trelis::CProbeTable<CSlot> table;
    table.Reserve(40);
    table.Insert(CSlot{1, hash(1), 1});
    const CSlot* pFirst = FindKey(table, hash, 1);
    for (int nKey = 2; nKey <= 40; ++nKey) table.Insert(CSlot{nKey, hash(nKey), nKey});
    EXPECT_EQ(FindKey(table, hash, 1), pFirst);
    for (int nKey = 1; nKey <= 40; ++nKey) EXPECT_EQ(FindKey(table, hash, nKey)->m_nValue, nKey);
}

INSTANTIATE_TEST_SUITE_P(Hashes, ProbeTableTest, ::testing::ValuesIn(kHashCases),
                         [](const auto& info) { return std::string(info.param.m_pszLabel); });

}  // namespace
