// Storage behind the node classes (private to Trelis).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Trelis/CNodeArena.h"
#include "Trelis/CTextPack.h"
#include "Trelis/CXMLBase.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/ProbeTable.h"

// What only some nodes carry, allocated on first use so that plain nodes stay
// small; each list of texts in one block.
struct CXMLBase::CExtra {
    static void* operator new(std::size_t nSize)
    {
        return Trelis::AllocateNodeMemory(nSize, alignof(CExtra));
    }
    static void operator delete(void* p) noexcept { Trelis::FreeNodeMemory(p); }

    CTextPack m_atts;   // name, text, name, text, ... in the order first set
    CTextPack m_data;   // the data list
    CTextPack m_deLib;  // the bill and the quota variant's code; empty when neither was set

    bool IsEmpty() const { return m_atts.IsEmpty() && m_data.IsEmpty() && m_deLib.IsEmpty(); }
};

namespace Trelis {

// A node's item block: its item name and item value, each a length (as in
// CTextPack) and its bytes, in one small block; null when both are empty.
struct CNodeMemoryFree {
    void operator()(unsigned char* p) const noexcept { FreeNodeMemory(p); }
};
using ItemBlock = std::unique_ptr<unsigned char, CNodeMemoryFree>;

// Text nAt (0: name, 1: value) of an item block.
inline std::string_view ItemText(const unsigned char* pItem, int nAt)
{
    if (pItem == nullptr) return std::string_view();
    CTextPack::CIter it(pItem);
    if (nAt != 0) ++it;
    return *it;
}
// A block of the two texts; null when both are empty. Throws std::bad_alloc.
ItemBlock MakeItem(std::string_view strName, std::string_view strValue);
inline bool ItemIs(const unsigned char* pItem, std::string_view strName, std::string_view strValue)
{
    return ItemText(pItem, 0) == strName && ItemText(pItem, 1) == strValue;
}

// The attribute texts in their order, for callers that list them.
inline std::vector<std::pair<CString, CString>> AttList(const CTextPack& rAtts)
{
    std::vector<std::pair<CString, CString>> arrAtts;
    for (auto it = rAtts.begin(); it != rAtts.end(); ++it) {
        std::string_view strKey = *it;
        ++it;
        arrAtts.emplace_back(CString(strKey), CString(*it));
    }
    return arrAtts;
}

// The text of attribute strName in rAtts, or false when there is none.
bool FindAtt(const CTextPack& rAtts, std::string_view strName, std::string_view& strText);
// rAtts with strName set to strText (replaced in place, or added last).
CTextPack WithAtt(const CTextPack& rAtts, std::string_view strName, std::string_view strText);
// The entries of a pack as a list, and a list as a pack.
CStringArray Unpack(const CTextPack& rPack);
CTextPack PackOf(const CStringArray& arrTexts);

}  // namespace Trelis

struct CXMLComposite::CChildren {
    // With the nodes of a file read, so that it goes with their blocks.
    static void* operator new(std::size_t nSize)
    {
        return Trelis::AllocateNodeMemory(nSize, alignof(CChildren));
    }
    static void operator delete(void* p) noexcept { Trelis::FreeNodeMemory(p); }

    // The children in child order, read through Items(). In an indexed list
    // a removed child leaves a hole (null) that the next reading in order
    // closes, so that a removal shifts none of the others.
    std::vector<CXMLBase*> m_arrSlots;
    std::size_t m_nHoles = 0;
    // For each node name the first child of that name in child order and how
    // many children have it; built when the children are many, then kept
    // right. The key is the first child's own name.
    struct CNamed {
        CXMLBase* m_pFirst = nullptr;
        std::uint32_t m_nHash = 0;   // of the name
        std::uint32_t m_nCount = 0;  // a folder holds far fewer than 2^32 children
        bool Empty() const noexcept { return m_pFirst == nullptr; }
        std::uint32_t Hash() const noexcept { return m_nHash; }
    };
    std::unique_ptr<Trelis::CProbeTable<CNamed>> m_pByName;
    // Each child's slot in m_arrSlots; there exactly while m_pByName is.
    struct CPlace {
        const CXMLBase* m_pNode = nullptr;
        std::size_t m_nSlot = 0;
        bool Empty() const noexcept { return m_pNode == nullptr; }
        std::uint32_t Hash() const noexcept { return Trelis::HashPointer(m_pNode); }
    };
    std::unique_ptr<Trelis::CProbeTable<CPlace>> m_pSlotOf;

    static std::uint32_t HashName(std::string_view strName) noexcept
    {
        return static_cast<std::uint32_t>(std::hash<std::string_view>()(strName));
    }
    static CNamed* FindNameIn(const Trelis::CProbeTable<CNamed>& byName, std::string_view strName) noexcept
    {
        return byName.Find(HashName(strName), [strName](const CNamed& named) {
            return named.m_pFirst->NodeName().View() == strName;
        });
    }
    CNamed* FindName(std::string_view strName) const noexcept { return FindNameIn(*m_pByName, strName); }
    CPlace* FindPlace(const CXMLBase* pNode) const noexcept
    {
        return m_pSlotOf->Find(Trelis::HashPointer(pNode),
                               [pNode](const CPlace& place) { return place.m_pNode == pNode; });
    }
    // What numbering new children needs, so that adding many stays linear.
    // The largest all-digit node index, while known.
    long m_nMaxIndex = 0;
    bool m_bMaxIndexKnown = false;
    // For a base name: every base+k with 1 <= k < the value is taken. Adding
    // children keeps this true; a removal or rename forgets it.
    std::unordered_map<std::string, long> m_mapNumberFrom;

    std::size_t Count() const noexcept { return m_arrSlots.size() - m_nHoles; }
    // The children without holes (closed here, which allocates nothing).
    std::vector<CXMLBase*>& Items() noexcept
    {
        if (m_nHoles != 0) CloseHoles();
        return m_arrSlots;
    }
    void CloseHoles() noexcept
    {
        std::size_t nTo = 0;
        for (CXMLBase* p : m_arrSlots) {
            if (p == nullptr) continue;
            if (m_pSlotOf) FindPlace(p)->m_nSlot = nTo;
            m_arrSlots[nTo++] = p;
        }
        m_arrSlots.resize(nTo);  // shrinking never allocates
        m_nHoles = 0;
    }
    // Both indexes go, to be built again when next needed.
    void DropIndex() noexcept
    {
        m_pByName.reset();
        m_pSlotOf.reset();
    }
    void ForgetNumbering()
    {
        m_bMaxIndexKnown = false;
        m_mapNumberFrom.clear();
    }
};
