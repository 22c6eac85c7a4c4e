// The tool's one walk over the tree: the library's tree walk, in the order
// listings show. Nodes are never looked up again by path, so a name that is empty or
// holds "\\" (which no path can name) is still visited exactly once.
#pragma once

#include <string>
#include <string_view>

#include "Nodes.h"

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
    bool m_bShownOrder = true;     // natural name order where an item is among the children, as listings show
};

// Walks pStart (component path strPath, shown as strShown) and everything below it.
void WalkNodes(CXMLBase* pStart, const CString& strPath, const std::string& strShown,
               const CWalkOptions& options, CNodeVisitor& visitor);

// The component path of pNode and its terminal form, read from its ancestors up
// to the data node (empty for the data node and for nodes outside it).
void PathOf(CXMLBase* pNode, CString& strPath, std::string& strShown);

// Natural order of node names as listings show them: digit runs compared by
// value, '-' '.' '_' after every other byte, a name before its extensions.
bool NameBefore(std::string_view strA, std::string_view strB);

}  // namespace kaqvtool
