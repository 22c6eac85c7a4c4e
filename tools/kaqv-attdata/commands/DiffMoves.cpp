/*
 * Folds values into a running 64-bit hash and uses the result, with names and positions, to match
 * removed nodes to added ones. PairEnds indexes the removals in two multimaps, then goes over the
 * additions twice, renames before moves. Both passes share one taken list, so a removal serves one
 * addition at most.
 */
#include "commands/DiffMoves.h"

#include <functional>
#include <map>
#include <tuple>

namespace kaqvtool {

void CContentHash::Add(std::string_view str)
{
    m_nHash = (m_nHash ^ std::hash<std::string_view>()(str)) * 0x9E3779B97F4A7C15ULL;
    Add(static_cast<long long>(str.size()));
}

void CContentHash::Add(long long n)
{
    m_nHash = (m_nHash ^ static_cast<std::uint64_t>(n)) * 0x100000001b3ULL;
    // Multiplying carries a change only towards higher bits; the shift brings it back down to the
    // low ones.
    m_nHash ^= m_nHash >> 29;
}

void PairEnds(std::vector<CNodeEnd>& arrEnds)
{
    using CRenameKey = std::tuple<std::string, std::string, std::string>;  // parent, index, kind
    using CMoveKey = std::tuple<std::string, std::string, std::uint64_t>;  // name, kind, content
    std::multimap<CRenameKey, int> mapRenames;
    std::multimap<CMoveKey, int> mapMoves;
    for (size_t i = 0; i < arrEnds.size(); ++i) {
        const CNodeEnd& end = arrEnds[i];
        if (end.m_bAdded) continue;
        // A removal without an index can pair only as a move.
        if (!end.m_strIndex.IsEmpty())
            mapRenames.emplace(CRenameKey(end.m_strParent.Str(), end.m_strIndex.Str(), end.m_strKind),
                               static_cast<int>(i));
        mapMoves.emplace(CMoveKey(end.m_strName.Str(), end.m_strKind, end.m_content.Value()),
                         static_cast<int>(i));
    }
    std::vector<bool> arrTaken(arrEnds.size(), false);
    auto Take = [&](auto& map, const auto& key, CNodeEnd& added, bool bMoved) {
        auto [it, itEnd] = map.equal_range(key);
        // Equal keys keep their insertion order, so the earliest free removal in arrEnds wins.
        for (; it != itEnd; ++it) {
            const CNodeEnd& removed = arrEnds[static_cast<size_t>(it->second)];
            if (arrTaken[static_cast<size_t>(it->second)]) continue;
            // A move needs a different parent and a rename a different name, else the pair would
            // tell of no change.
            if (bMoved ? removed.m_strParent == added.m_strParent : removed.m_strName == added.m_strName)
                continue;
            arrTaken[static_cast<size_t>(it->second)] = true;
            added.m_nPair = it->second;
            added.m_bMoved = bMoved;
            return true;
        }
        return false;
    };
    for (CNodeEnd& end : arrEnds) {
        if (!end.m_bAdded || end.m_strIndex.IsEmpty()) continue;
        Take(mapRenames, CRenameKey(end.m_strParent.Str(), end.m_strIndex.Str(), end.m_strKind), end, false);
    }
    for (CNodeEnd& end : arrEnds) {
        if (!end.m_bAdded || end.m_nPair >= 0) continue;
        Take(mapMoves, CMoveKey(end.m_strName.Str(), end.m_strKind, end.m_content.Value()), end, true);
    }
}

}  // namespace kaqvtool
