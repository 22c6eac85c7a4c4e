#include "NodeWalk.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "Encoding.h"

namespace kaqvtool {
namespace {

bool IsDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool IsLate(unsigned char ch) { return ch == '-' || ch == '.' || ch == '_'; }

// Negative, zero or positive as the digit run at the start of a sorts against b's; both are moved past it.
int CompareRuns(std::string_view& a, std::string_view& b)
{
    auto SkipZeros = [](std::string_view& s) {
        while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    };
    auto RunLength = [](std::string_view s) {
        size_t n = 0;
        while (n < s.size() && IsDigit(static_cast<unsigned char>(s[n]))) ++n;
        return n;
    };
    SkipZeros(a);
    SkipZeros(b);
    size_t nA = RunLength(a);
    size_t nB = RunLength(b);
    int nResult = nA != nB ? (nA < nB ? -1 : 1) : a.substr(0, nA).compare(b.substr(0, nB));
    a.remove_prefix(nA);
    b.remove_prefix(nB);
    return nResult;
}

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
    std::unordered_set<std::string_view> setNames;
    bool bHoldsItems = false;
    std::vector<std::pair<CXMLBase*, bool>> arrKept;
    arrKept.reserve(arrAll.size());
    for (CXMLBase* pChild : arrAll) {
        // The first child of a name is the one paths reach, whatever is shown.
        bool bShadowed = !setNames.insert(pChild->NodeName().View()).second;
        ENodeKind nChild = KindOf(pChild);
        bHoldsItems = bHoldsItems || nChild == ENodeKind::Item;
        if (nChild == ENodeKind::SystemCopy && !options.m_bSystemCopies) continue;
        arrKept.emplace_back(pChild, bShadowed);
    }
    if (options.m_bShownOrder && bHoldsItems) {
        std::stable_sort(arrKept.begin(), arrKept.end(), [](const auto& a, const auto& b) {
            return NameBefore(a.first->NodeName().View(), b.first->NodeName().View());
        });
    }
    for (const auto& [pChild, bShadowed] : arrKept) {
        level.m_arrChildren.push_back(pChild);
        level.m_arrShadowed.push_back(bShadowed);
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

bool NameBefore(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        auto x = static_cast<unsigned char>(a.front());
        auto y = static_cast<unsigned char>(b.front());
        if (IsDigit(x) && IsDigit(y)) {
            int nRuns = CompareRuns(a, b);
            if (nRuns != 0) return nRuns < 0;
            continue;
        }
        if (IsLate(x) != IsLate(y)) return IsLate(y);
        if (x != y) return x < y;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.empty() && !b.empty();
}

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

void PathOf(CXMLBase* pNode, CString& strPath, std::string& strShown)
{
    strPath.Empty();
    strShown.clear();
    std::vector<CXMLBase*> arrChain;
    for (CXMLBase* p = pNode; p != nullptr && KindOf(p) != ENodeKind::Data; p = p->GetParent()) {
        if (KindOf(p) == ENodeKind::Root) return;
        arrChain.push_back(p);
    }
    for (auto it = arrChain.rbegin(); it != arrChain.rend(); ++it)
        Append(strPath, strShown, (*it)->NodeName());
}

}  // namespace kaqvtool
