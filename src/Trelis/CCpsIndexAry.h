// Index array of a subtree: one record per node, owned by the caller.
//
// CXMLComposite::CreateIndexAry returns a new array; the caller deletes every
// record, empties the array and deletes the array itself.
#pragma once

#include <vector>

#include "Trelis/TrelisExport.h"
#include "platform/CString.h"

class CXMLBase;

struct CCpsIndex {
    int m_nLevel = 0;             // depth below the node that built the array (1 = child)
    CString m_strIndex;           // the node's node index
    CXMLBase* m_pNode = nullptr;  // the node (owned by the tree)
};

class TRELIS_API CCpsIndexAry {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    CCpsIndex* GetAt(int nIndex) const { return m_data[static_cast<size_t>(nIndex)]; }
    CCpsIndex* operator[](int nIndex) const { return GetAt(nIndex); }
    int Add(CCpsIndex* pIndex)
    {
        m_data.push_back(pIndex);
        return GetSize() - 1;
    }
    // Forgets the records without deleting them.
    void RemoveAll() { m_data.clear(); }

private:
    std::vector<CCpsIndex*> m_data;
};
