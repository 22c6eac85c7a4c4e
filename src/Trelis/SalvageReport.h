// What a salvage of a damaged file kept and lost (CTopXML::SalvageXMLData).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/CString.h"

class CXMLBase;
class CXMLComposite;

namespace Trelis {

// A stretch of the file that was not read into the tree.
struct CSkippedRange {
    unsigned long long m_nFrom = 0;  // offset of its first byte
    unsigned long long m_nTo = 0;    // offset after its last byte
    std::string m_strWhy;            // what was found at its start (line and column first)
    // The names (raw, as far as they decode) of the node elements that start in it.
    std::vector<std::string> m_arrLostNames;
    // The node that was open where it starts (the lost elements were below it); null before the root.
    CXMLBase* m_pOpen = nullptr;
};

// A node whose name or index repeated a sibling's after a resumed read, and was made unique.
struct CRenamedNode {
    CXMLBase* m_pNode = nullptr;
    CString m_strOldName;
    CString m_strOldIndex;
};

struct CSalvageReport {
    // The file read whole: nothing skipped, nothing cut short.
    bool m_bWhole = false;
    unsigned long long m_nBytes = 0;  // the file's size
    std::size_t m_nKept = 0;          // nodes read into the tree, the top node included
    std::vector<CSkippedRange> m_arrSkipped;
    // Nodes whose element was not read to its end: they hold what was read of them.
    std::vector<CXMLBase*> m_arrCut;
    std::vector<CRenamedNode> m_arrRenamed;
};

// Whether a node of the child's class may stand below pParent: the shape a
// salvage judges a resumed read by. Null: any node below any composite.
using PFN_MAY_HOLD = bool (*)(const CXMLComposite* pParent, const CXMLBase* pChild);

}  // namespace Trelis
