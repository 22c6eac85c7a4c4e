#include "KaQVAttData/model/CMyComposite.h"

#include <vector>

#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/NodeClassImpl.h"

KAQV_IMPLEMENT_NODE_CLASS(CMyComposite, "CMyComposite", "", nullptr)

CMyComposite::CMyComposite() = default;

CMyComposite::~CMyComposite() = default;

namespace {

// One folder being walked: its iterator and its component path.
struct CFolderWalk {
    const CMyComposite* m_pFolder;
    CXMLIterator* m_pIter;
    CString m_strPath;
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
    void Push(const CMyComposite* pFolder, CXMLIterator* pIter, CString strPath)
    {
        try {
            m_walks.push_back(CFolderWalk{pFolder, pIter, std::move(strPath)});
        } catch (...) {
            pFolder->DeleteIterator(pIter);
            throw;
        }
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

    CFolderStack stack;
    stack.Push(this, pIter, std::move(strFolderPath));
    while (!stack.IsEmpty()) {
        CFolderWalk& walk = stack.Top();
        if (walk.m_pIter->IsDone()) {
            stack.Pop();
            if (!stack.IsEmpty()) stack.Top().m_pIter->Next();
            continue;
        }
        CXMLBase* pChild = walk.m_pIter->CurrentItem();
        if (KindCast<KAQV::CAttDataItem>(pChild) != nullptr) {
            arrItems.Add(walk.m_strPath + "\\" + pChild->GetNodeName());
        } else if (CMyComposite* pFolder = KindCast<CMyComposite>(pChild)) {
            // A sub-folder without an iterator contributes nothing.
            CXMLIterator* pSubIter = pFolder->CreateIterator();
            if (pSubIter != nullptr) {
                stack.Push(pFolder, pSubIter, walk.m_strPath + "\\" + pFolder->GetNodeName());
                continue;  // the parent advances once the sub-folder is done
            }
        }
        walk.m_pIter->Next();
    }
    return true;
}
