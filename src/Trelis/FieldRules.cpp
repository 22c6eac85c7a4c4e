#include "Trelis/FieldRules.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace Trelis {
namespace {

constexpr CFieldRule kNodeFields[] = {
    {"class", kClass, false},         {"name", kName, false},           {"index", kIndex, false},
    {"item", kItem, false},           {"value", kValue, false},         {"delib-qd", kDeLibQD, false},
    {"delib-de", kDeLibDE, false},    {"class-hex", kClass, true},      {"name-hex", kName, true},
    {"index-hex", kIndex, true},      {"item-hex", kItem, true},        {"value-hex", kValue, true},
    {"delib-qd-hex", kDeLibQD, true}, {"delib-de-hex", kDeLibDE, true}, {"format", kFormat, false}};

constexpr CFieldRule kAttFields[] = {
    {"name", 0, false}, {"value", 1, false}, {"name-hex", 0, true}, {"value-hex", 1, true}};
constexpr CFieldRule kDataFields[] = {{"value", 0, false}, {"value-hex", 0, true}};

template <size_t N>
const CFieldRule* FindRule(const CFieldRule (&arrRules)[N], std::string_view name)
{
    for (const CFieldRule& rule : arrRules)
        if (!name.empty() && rule.m_pszName[0] == name[0] && name == rule.m_pszName) return &rule;
    return nullptr;
}

// Whether no two of arrNames are equal, in time linear in their number: the
// names are dealt by their hash into parts small enough that each part's
// table of open addressing (at most half full, each slot a name's index and
// more bits of its hash) stays in the cache; another name is looked at only
// when those bits match too.
bool NoRepeats(const std::vector<std::string_view>& arrNames)
{
    struct CHashed {
        std::size_t m_nHash;
        std::uint32_t m_nIndex;
    };
    const std::size_t nNames = arrNames.size();
    std::size_t nParts = 1;
    while (nParts * 4096 < nNames) nParts *= 2;
    constexpr int kPartShift = 20;  // above every bit a part's slot takes
    const std::hash<std::string_view> hash;
    std::vector<std::size_t> arrHashes(nNames);
    std::vector<std::size_t> arrStart(nParts + 1, 0);
    for (std::size_t i = 0; i < nNames; ++i) {
        arrHashes[i] = hash(arrNames[i]);
        ++arrStart[((arrHashes[i] >> kPartShift) & (nParts - 1)) + 1];
    }
    for (std::size_t n = 0; n < nParts; ++n) arrStart[n + 1] += arrStart[n];
    std::vector<CHashed> arrDealt(nNames);
    std::vector<std::size_t> arrNext(arrStart.begin(), arrStart.end() - 1);
    for (std::size_t i = 0; i < nNames; ++i)
        arrDealt[arrNext[(arrHashes[i] >> kPartShift) & (nParts - 1)]++] = {arrHashes[i],
                                                                            static_cast<std::uint32_t>(i)};
    std::vector<std::uint64_t> arrSlots;  // (hash bits << 32) | (index + 1); 0 for free
    for (std::size_t nPart = 0; nPart < nParts; ++nPart) {
        const std::size_t nCount = arrStart[nPart + 1] - arrStart[nPart];
        std::size_t nSlots = 64;
        while (nSlots < 2 * nCount) nSlots *= 2;
        arrSlots.assign(nSlots, 0);
        for (std::size_t k = arrStart[nPart]; k < arrStart[nPart + 1]; ++k) {
            const CHashed& entry = arrDealt[k];
            // The bits that the slot and the part did not take.
            const std::uint64_t nHash = entry.m_nHash;
            const std::uint64_t nTag = sizeof(std::size_t) > 4 ? nHash & 0xFFFFFFFF00000000ull : nHash << 32;
            std::size_t nSlot = entry.m_nHash & (nSlots - 1);
            for (; arrSlots[nSlot] != 0; nSlot = (nSlot + 1) & (nSlots - 1)) {
                const std::uint64_t nSlotValue = arrSlots[nSlot];
                if ((nSlotValue & 0xFFFFFFFF00000000ull) == nTag &&
                    arrNames[static_cast<std::uint32_t>(nSlotValue) - 1] == arrNames[entry.m_nIndex])
                    return false;
            }
            arrSlots[nSlot] = nTag | (static_cast<std::uint64_t>(entry.m_nIndex) + 1);
        }
    }
    return true;
}

}  // namespace

const CFieldRule* FindField(EElement eElement, std::string_view name)
{
    switch (eElement) {
        case EElement::Node:
            return FindRule(kNodeFields, name);
        case EElement::Att:
            return FindRule(kAttFields, name);
        case EElement::Data:
            return FindRule(kDataFields, name);
    }
    return nullptr;
}

// Names sit at the even places of the pack.
bool AttNamesUnique(const CTextPack& atts)
{
    // A node's few names compared pairwise, on the stack (names of one length
    // mostly differ in their last byte); many names by hash.
    constexpr std::size_t kFew = 16;
    if (atts.Count() / 2 <= kFew) {
        std::array<std::string_view, kFew> arrFew;
        std::size_t nNames = 0;
        for (auto it = atts.begin(); it != atts.end(); ++it, ++it) {
            const std::string_view name = *it;
            for (std::size_t j = 0; j < nNames; ++j) {
                const std::string_view other = arrFew[j];
                if (other.size() == name.size() && (name.empty() || other.back() == name.back()) &&
                    other == name)
                    return false;
            }
            arrFew[nNames++] = name;
        }
        return true;
    }
    std::vector<std::string_view> arrNames;
    arrNames.reserve(atts.Count() / 2);
    for (auto it = atts.begin(); it != atts.end(); ++it, ++it) arrNames.push_back(*it);
    return NoRepeats(arrNames);
}

}  // namespace Trelis
