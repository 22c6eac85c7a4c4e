// An index in one array (private to Trelis): open addressing with linear
// probing, at most half full, a removal moving back the entries after it
// that probed past it (no tombstones, so lookups stay short after any
// number of edits). A lookup in a wide folder then reads one or two lines of
// the array, where a table of one block per entry read four scattered blocks
// (its bucket, the entry before, the entry and the key).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace Trelis {

// TSlot is a small value type whose default value is empty:
//   bool Empty() const;  std::uint32_t Hash() const  (the hash it was put by)
template <class TSlot>
class CProbeTable {
public:
    std::size_t Size() const noexcept { return m_nSize; }

    // The entry of hash nHash for which bMatch(entry) holds, or null. Valid
    // until the table next changes.
    template <class TMatch>
    TSlot* Find(std::uint32_t nHash, TMatch match) const noexcept
    {
        if (m_nSize == 0) return nullptr;
        for (std::size_t n = nHash & m_nMask;; n = (n + 1) & m_nMask) {
            TSlot& slot = m_pSlots[n];
            if (slot.Empty()) return nullptr;
            if (slot.Hash() == nHash && match(slot)) return &slot;
        }
    }

    // Room for nCount entries without growing. Throws std::bad_alloc, the
    // table unchanged.
    void Reserve(std::size_t nCount)
    {
        if (nCount > SIZE_MAX / 4) throw std::bad_alloc();
        std::size_t nCapacity = kMinCapacity;
        while (nCapacity / 2 < nCount) nCapacity *= 2;
        if (nCapacity > m_nMask + 1 || !m_pSlots) Rebuild(nCapacity);
    }

    // Adds an entry the table does not hold. Throws std::bad_alloc, the
    // table unchanged.
    void Insert(const TSlot& slot)
    {
        if (!m_pSlots || (m_nSize + 1) * 2 > m_nMask + 1) Reserve(m_nSize + 1);
        Place(m_pSlots.get(), m_nMask, slot);
        ++m_nSize;
    }

    // Removes the entry at pSlot (as Find answered it).
    void Erase(TSlot* pSlot) noexcept
    {
        std::size_t nHole = static_cast<std::size_t>(pSlot - m_pSlots.get());
        for (std::size_t n = (nHole + 1) & m_nMask; !m_pSlots[n].Empty(); n = (n + 1) & m_nMask) {
            // The entry at n may fill the hole when its home is not after
            // the hole on its way to n.
            const std::size_t nHome = m_pSlots[n].Hash() & m_nMask;
            if (((n - nHome) & m_nMask) >= ((n - nHole) & m_nMask)) {
                m_pSlots[nHole] = m_pSlots[n];
                nHole = n;
            }
        }
        m_pSlots[nHole] = TSlot();
        --m_nSize;
    }

private:
    static constexpr std::size_t kMinCapacity = 16;

    static void Place(TSlot* pSlots, std::size_t nMask, const TSlot& slot) noexcept
    {
        std::size_t n = slot.Hash() & nMask;
        while (!pSlots[n].Empty()) n = (n + 1) & nMask;
        pSlots[n] = slot;
    }

    void Rebuild(std::size_t nCapacity)
    {
        std::unique_ptr<TSlot[]> pSlots(new TSlot[nCapacity]());
        if (m_pSlots) {
            for (std::size_t n = 0; n <= m_nMask; ++n)
                if (!m_pSlots[n].Empty()) Place(pSlots.get(), nCapacity - 1, m_pSlots[n]);
        }
        m_pSlots = std::move(pSlots);
        m_nMask = nCapacity - 1;
    }

    std::unique_ptr<TSlot[]> m_pSlots;
    std::size_t m_nMask = 0;
    std::size_t m_nSize = 0;
};

// A pointer's bits mixed, so that aligned addresses spread over the table.
inline std::uint32_t HashPointer(const void* p) noexcept
{
    std::uint64_t n = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p));
    n ^= n >> 33;
    n *= 0xff51afd7ed558ccdULL;
    n ^= n >> 33;
    return static_cast<std::uint32_t>(n);
}

}  // namespace Trelis
