// Storage behind the node classes (private to Trelis).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Trelis/CXMLBase.h"
#include "Trelis/CXMLComposite.h"

// What only some nodes carry, allocated on first use so that plain nodes stay small.
struct CXMLBase::CExtra {
    std::vector<std::pair<CString, CString>> m_arrAtts;  // in the order first set
    CStringArray m_arrData;
    CString m_strDeLibQD;
    CString m_strDeLibDE;
};

struct CXMLComposite::CChildren {
    std::vector<CXMLBase*> m_arrItems;
    // First child in child order for each node name; built when the children
    // are many, then kept right. Keys view the mapped child's own name.
    std::unique_ptr<std::unordered_map<std::string_view, CXMLBase*>> m_pByName;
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
