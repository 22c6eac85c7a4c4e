// Storage behind the node classes (private to Trelis).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Trelis/CTextPack.h"
#include "Trelis/CXMLBase.h"
#include "Trelis/CXMLComposite.h"

// What only some nodes carry, allocated on first use so that plain nodes stay
// small; each list of texts in one block.
struct CXMLBase::CExtra {
    CTextPack m_atts;   // name, text, name, text, ... in the order first set
    CTextPack m_data;   // the data list
    CTextPack m_deLib;  // the bill and the quota variant's code; empty when neither was set

    bool IsEmpty() const { return m_atts.IsEmpty() && m_data.IsEmpty() && m_deLib.IsEmpty(); }
};

namespace Trelis {

// A composite's first child of each node name.
using CNameIndex = std::unordered_map<std::string_view, CXMLBase*>;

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
    std::vector<CXMLBase*> m_arrItems;
    // First child in child order for each node name; built when the children
    // are many, then kept right. Keys view the mapped child's own name.
    std::unique_ptr<Trelis::CNameIndex> m_pByName;
    // What numbering new children needs, so that adding many stays linear.
    // The largest all-digit node index, while known.
    long m_nMaxIndex = 0;
    bool m_bMaxIndexKnown = false;
    // For a base name: every base+k with 1 <= k < the value is taken. Adding
    // children keeps this true; a removal or rename forgets it.
    std::unordered_map<std::string, long> m_mapNumberFrom;

    void ForgetNumbering()
    {
        m_bMaxIndexKnown = false;
        m_mapNumberFrom.clear();
    }
};
