#include "nodes/NodeWalk.h"

#include <unordered_set>
#include <vector>

#include "text/Encoding.h"

namespace kaqvtool {
namespace {

// The children of one node as the walk hands them out: system copies left
// out unless asked for, in shown order where an item is among them.
struct CLevel {
    std::vector<CXMLBase*> m_arrChildren;
    std::vector<bool> m_arrShadowed;
    size_t m_nNext = 0;
    size_t m_nPathLength = 0;  // of the path buffers at this node
    size_t m_nShownLength = 0;
    ENodeKind m_nKind = ENodeKind::Unknown;
};

void ListChildren(CXMLBase* pNode, ENodeKind nKind, const CWalkOptions& options, CLevel& level)
{
    level.m_nKind = nKind;
    std::vector<CXMLBase*> arrAll = Children(pNode);
    // The first child of a name is the one paths reach, whatever is shown.
    std::unordered_set<std::string_view> setNames;
    std::unordered_set<CXMLBase*> setShadowed;
    for (CXMLBase* pChild : arrAll) {
        if (!setNames.insert(pChild->NodeName().View()).second) setShadowed.insert(pChild);
    }
    if (options.m_bShownOrder) KAQV::SubNodesOf(pNode, arrAll);
    level.m_arrChildren.reserve(arrAll.size());
    for (CXMLBase* pChild : arrAll) {
        if (pChild == nullptr) continue;
        if (KindOf(pChild) == ENodeKind::SystemCopy && !options.m_bSystemCopies) continue;
        level.m_arrChildren.push_back(pChild);
        level.m_arrShadowed.push_back(setShadowed.count(pChild) != 0);
    }
}

// The tree walk's order for the tool; a level keeps the length of the path
// buffers at its node, which are the node's own path when it is opened.
class CShownOrder {
public:
    using Level = CLevel;
    CShownOrder(const CWalkOptions& options, const CString& strPath, const std::string& strShown)
        : m_pOptions(&options), m_pPath(&strPath), m_pShown(&strShown)
    {
    }
    void Open(CXMLBase& node, Level& level) const
    {
        Level opened;
        ListChildren(&node, KindOf(&node), *m_pOptions, opened);
        opened.m_nPathLength = m_pPath->Str().size();
        opened.m_nShownLength = m_pShown->size();
        level = std::move(opened);
    }
    CXMLBase* Next(Level& level) const
    {
        return level.m_nNext == level.m_arrChildren.size() ? nullptr : level.m_arrChildren[level.m_nNext++];
    }

private:
    const CWalkOptions* m_pOptions;
    const CString* m_pPath;
    const std::string* m_pShown;
};

void Append(CString& strPath, std::string& strShown, const CString& strName)
{
    if (!strPath.IsEmpty() || !strShown.empty()) {
        strPath.Str() += '\\';
        strShown += '\\';
    }
    strPath.Str() += strName.Str();
    strShown += ShowName(strName.View(), true);
}

}  // namespace

void WalkNodes(CXMLBase* pStart, const CString& strPath, const std::string& strShown,
               const CWalkOptions& options, CNodeVisitor& visitor)
{
    CString strWhere = strPath;
    std::string strShownWhere = strShown;
    CWalkNode node;
    node.m_pPath = &strWhere;
    node.m_pShown = &strShownWhere;
    for (CTreeWalkOf<CXMLBase, CShownOrder> walk(*pStart, CShownOrder(options, strWhere, strShownWhere));
         walk.Next();) {
        if (!walk.IsEnter()) {
            visitor.Leave();
            continue;
        }
        CXMLBase* pNode = &walk.Current();
        if (const CLevel* pParent = walk.ParentLevel()) {
            // The parent has just handed this node out.
            const size_t nChild = pParent->m_nNext - 1;
            strWhere.Str().resize(pParent->m_nPathLength);
            strShownWhere.resize(pParent->m_nShownLength);
            Append(strWhere, strShownWhere, pNode->NodeName());
            node.m_nParentKind = pParent->m_nKind;
            node.m_bLast = pParent->m_nNext == pParent->m_arrChildren.size();
            node.m_bShadowed = pParent->m_arrShadowed[nChild];
        }
        node.m_pNode = pNode;
        node.m_nKind = KindOf(pNode);
        node.m_nDepth = walk.Depth();
        if (!visitor.Enter(node)) walk.SkipChildren();
    }
}

}  // namespace kaqvtool
