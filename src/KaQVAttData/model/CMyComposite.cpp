#include "KaQVAttData/model/CMyComposite.h"

#include <cstddef>
#include <string>
#include <vector>

#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/NodeClassImpl.h"
#include "platform/ScopeUndo.h"

KAQV_IMPLEMENT_NODE_CLASS(CMyComposite, "CMyComposite", "", nullptr)

CMyComposite::CMyComposite() = default;

CMyComposite::~CMyComposite() = default;

namespace {

// One folder being walked: its iterator and the length of its component path
// in the walk's one path buffer (a copy per level would cost the square of the
// depth).
struct CFolderWalk {
    const CMyComposite* m_pFolder;
    CXMLIterator* m_pIter;
    std::size_t m_nPathLength;
};

// The folders still being walked; hands every iterator back, also when an
// exception (no memory) leaves the walk early.
class CFolderStack {
public:
    CFolderStack() = default;
    CFolderStack(const CFolderStack&) = delete;
    CFolderStack& operator=(const CFolderStack&) = delete;
    ~CFolderStack()
    {
        while (!m_walks.empty()) Pop();
    }

    bool IsEmpty() const { return m_walks.empty(); }
    CFolderWalk& Top() { return m_walks.back(); }
    // Takes over pIter (handed back even when the push fails).
    void Push(const CMyComposite* pFolder, CXMLIterator* pIter, std::size_t nPathLength)
    {
        platform::CScopeUndo undo([pFolder, &pIter] { pFolder->DeleteIterator(pIter); });
        m_walks.push_back(CFolderWalk{pFolder, pIter, nPathLength});
        undo.Keep();
        pIter->First();
    }
    void Pop()
    {
        CFolderWalk& walk = m_walks.back();
        walk.m_pFolder->DeleteIterator(walk.m_pIter);
        m_walks.pop_back();
    }

private:
    std::vector<CFolderWalk> m_walks;
};

}  // namespace

// Depth first and in child order, each sub-folder completely before the next
// sibling. The walk keeps its own stack rather than recursing, so a deeply
// nested file cannot exhaust the call stack; the entries are the same.
bool CMyComposite::CollectItemPaths(CString strFolderPath, CStringArray& arrItems)
{
    CXMLIterator* pIter = CreateIterator();
    if (pIter == nullptr) return false;

    std::string& strPath = strFolderPath.Str();
    CFolderStack stack;
    stack.Push(this, pIter, strPath.size());
    while (!stack.IsEmpty()) {
        CFolderWalk& walk = stack.Top();
        strPath.resize(walk.m_nPathLength);
        if (walk.m_pIter->IsDone()) {
            stack.Pop();
            if (!stack.IsEmpty()) stack.Top().m_pIter->Next();
            continue;
        }
        CXMLBase* pChild = walk.m_pIter->CurrentItem();
        if (KindCast<KAQV::CAttDataItem>(pChild) != nullptr) {
            arrItems.Add(strFolderPath + "\\" + pChild->GetNodeName());
        } else if (CMyComposite* pFolder = KindCast<CMyComposite>(pChild)) {
            // A sub-folder without an iterator contributes nothing (the path
            // is cut back at the top of the loop). The path grows first, so
            // that nothing can fail while the new iterator is not yet held.
            strPath += '\\';
            strPath += pFolder->NodeName().Str();
            CXMLIterator* pSubIter = pFolder->CreateIterator();
            if (pSubIter != nullptr) {
                stack.Push(pFolder, pSubIter, strPath.size());
                continue;  // the parent advances once the sub-folder is done
            }
        }
        walk.m_pIter->Next();
    }
    return true;
}
