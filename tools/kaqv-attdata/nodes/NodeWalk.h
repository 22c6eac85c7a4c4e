// The tool's one walk over the tree: the library's tree walk, in the order
// listings show. Nodes are never looked up again by path, so a name that is empty or
// holds "\\" (which no path can name) is still visited exactly once.
#pragma once

#include <string>

#include "nodes/Nodes.h"

namespace kaqvtool {

// One node as the walk reaches it; the references live until the next node.
struct CWalkNode {
    CXMLBase* m_pNode = nullptr;
    ENodeKind m_nKind = ENodeKind::Unknown;
    ENodeKind m_nParentKind = ENodeKind::Unknown;  // the start node's: Unknown
    int m_nDepth = 0;                              // 0 for the start node
    bool m_bLast = true;                           // the last of its siblings in walk order
    bool m_bShadowed = false;                      // an earlier sibling has its name: no path reaches it
    const CString* m_pPath = nullptr;              // GBK component path, the names joined by "\\"
    const std::string* m_pShown = nullptr;         // the same for the terminal (ShowName of each name)

    const CString& Path() const { return *m_pPath; }
    const std::string& Shown() const { return *m_pShown; }
};

class CNodeVisitor {
public:
    virtual ~CNodeVisitor() = default;
    // Answers whether the walk goes below the node.
    virtual bool Enter(const CWalkNode& node) = 0;
    // After everything below an entered node (also when Enter answered false).
    virtual void Leave() {}
};

struct CWalkOptions {
    bool m_bSystemCopies = false;  // visit the system copies below items too
    bool m_bShownOrder = true;     // the library's child order (CIAttData::GetSubNodeNames), as listings show
};

// Walks pStart (component path strPath, shown as strShown) and everything below it.
void WalkNodes(CXMLBase* pStart, const CString& strPath, const std::string& strShown,
               const CWalkOptions& options, CNodeVisitor& visitor);

}  // namespace kaqvtool
