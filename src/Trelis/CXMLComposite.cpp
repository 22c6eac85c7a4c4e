#include "Trelis/CXMLComposite.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "Trelis/CNodeArchive.h"
#include "Trelis/CTreeWalk.h"
#include "Trelis/NodeState.h"
#include "platform/ScopeUndo.h"

namespace {

// Below this many children a name lookup walks them; above it builds the index.
constexpr size_t kIndexFrom = 8;

class CChildIterator : public CXMLIterator {
public:
    explicit CChildIterator(const CXMLComposite* pOwner) : m_pOwner(pOwner) {}
    void First() override { m_nPos = 0; }
    void Next() override { ++m_nPos; }
    bool IsDone() const override { return m_nPos >= m_pOwner->GetChildCount(); }
    CXMLBase* CurrentItem() const override { return m_pOwner->GetChildAt(m_nPos); }

private:
    const CXMLComposite* m_pOwner;
    int m_nPos = 0;
};

CXMLBase* NewLike(CXMLBase* pNode)
{
    CObject* pObject = pNode->CreateNew();
    CXMLBase* pCopy = KindCast<CXMLBase>(pObject);
    if (pCopy == nullptr) delete pObject;
    return pCopy;
}

// Decimal value of an index made of at most nine digits, else -1.
long SmallNumber(const CString& str)
{
    const std::string& s = str.Str();
    if (s.empty() || s.size() > 9) return -1;
    long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The name index keeps each entry's node, so that a rename or a removal
// moves entries instead of allocating them.
using Trelis::CNameIndex;
using CEntry = CNameIndex::node_type;
using CItems = std::vector<CXMLBase*>;

// pNode's entry, taken out of the index before the name its key views
// changes; empty when pNode is not the first of its name.
CEntry LeaveNameIndex(CNameIndex& byName, const CXMLBase* pNode)
{
    auto it = byName.find(pNode->NodeName().View());
    if (it == byName.end() || it->second != pNode) return CEntry();
    return byName.extract(it);
}

// Hands entry, pNode's former one for strName, to the next child of that
// name; entry stays with the caller when there is none.
void PassEntryOn(CNameIndex& byName, const CItems& arrItems, CEntry& entry, const CXMLBase* pNode,
                 const CString& strName)
{
    if (entry.empty()) return;
    auto itNext = std::find_if(arrItems.begin(), arrItems.end(),
                               [&](const CXMLBase* p) { return p != pNode && p->NodeName() == strName; });
    if (itNext == arrItems.end()) return;
    entry.key() = (*itNext)->NodeName().View();
    entry.mapped() = *itNext;
    byName.insert(std::move(entry));
    entry = CEntry();
}

// Makes pNode the entry of its (new) name when it comes first in child
// order, reusing entry when it holds one.
void EnterNameIndex(CNameIndex& byName, const CItems& arrItems, CEntry& entry, CXMLBase* pNode)
{
    auto itNew = byName.find(pNode->NodeName().View());
    // The earlier of the two in child order is the first of that name.
    bool bTakesEntry = itNew == byName.end();
    for (auto itChild = arrItems.begin(); !bTakesEntry && *itChild != itNew->second; ++itChild)
        bTakesEntry = *itChild == pNode;
    if (!bTakesEntry) return;
    if (itNew != byName.end()) entry = byName.extract(itNew);
    if (entry.empty()) {
        byName.emplace(pNode->NodeName().View(), pNode);
        return;
    }
    entry.key() = pNode->NodeName().View();
    entry.mapped() = pNode;
    byName.insert(std::move(entry));
}

}  // namespace

IMPLEMENT_DYNCREATE(CXMLComposite, CXMLBase)

CObject* CXMLComposite::CreateNew() const { return GetRuntimeClass()->CreateObject(); }

CXMLComposite::CXMLComposite() = default;

CXMLComposite::~CXMLComposite()
{
    DeleteChildren();
    delete m_pChildren;
}

void CXMLComposite::DeleteChildren()
{
    if (m_pChildren == nullptr) return;
    m_pChildren->m_pByName.reset();
    m_pChildren->ForgetNumbering();
    // The tree is its own work list, so that freeing it never allocates (it
    // runs in destructors) and never recurses: take the last child; a child
    // with children of its own is descended into, any other is deleted; a
    // node whose children are all gone is deleted on the way back up, which
    // its parent pointer leads.
    // Not CTreeWalk: its stack allocates, and this runs in destructors.
    CXMLComposite* pCurrent = this;
    for (;;) {
        CChildren* pChildren = pCurrent->m_pChildren;
        if (pChildren != nullptr && !pChildren->m_arrItems.empty()) {
            CXMLBase* pChild = pChildren->m_arrItems.back();
            pChildren->m_arrItems.pop_back();
            CXMLComposite* pComposite = KindCast<CXMLComposite>(pChild);
            if (pComposite != nullptr && pComposite->GetChildCount() > 0) {
                pComposite->m_pParent = pCurrent;  // the way back, whatever was set by hand
                pCurrent = pComposite;
                continue;
            }
            delete pChild;
            continue;
        }
        if (pCurrent == this) return;
        CXMLComposite* pUp = static_cast<CXMLComposite*>(pCurrent->m_pParent);
        delete pCurrent;
        pCurrent = pUp;
    }
}

bool CXMLComposite::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep)
{
    const bool bOwn = CXMLBase::Serialize(pNode, pDoc, bLoad, false);
    if (!bDeep || !bOwn) return bOwn;
    // The own element was read or written: pDoc is the archive.
    Trelis::CNodeArchive* pArchive = Trelis::CNodeArchive::Of(pNode, pDoc);
    return bLoad ? pArchive->ReadChildren(*this) : pArchive->WriteChildren(*this);
}

CXMLBase* CXMLComposite::GetItemsByDir(CStringArray& arrDir, bool bByName)
{
    CXMLBase* pNode = this;
    for (const CString& str : arrDir) {
        CXMLComposite* pComposite = KindCast<CXMLComposite>(pNode);
        if (pComposite == nullptr) return nullptr;
        if (bByName) {
            pNode = pComposite->FindChildByName(str);
        } else {
            pNode = nullptr;
            for (int i = 0; i < pComposite->GetChildCount() && pNode == nullptr; ++i)
                if (pComposite->GetChildAt(i)->m_strNodeIndex == str) pNode = pComposite->GetChildAt(i);
        }
        if (pNode == nullptr) return nullptr;
    }
    return pNode;
}

bool CXMLComposite::Add(CXMLBase* pNode)
{
    if (pNode == nullptr || pNode->m_pParent != nullptr || pNode == this) return false;
    // Only a node with children can be an ancestor of this one (a loop).
    const CXMLComposite* pComposite = KindCast<const CXMLComposite>(pNode);
    if (pComposite != nullptr && pComposite->GetChildCount() > 0) {
        for (const CXMLBase* p = m_pParent; p != nullptr; p = p->m_pParent)
            if (p == pNode) return false;
    }
    AddChild(pNode);
    return true;
}

void CXMLComposite::AddChild(CXMLBase* pNode)
{
    if (m_pChildren == nullptr) m_pChildren = new CChildren;  // an empty holder changes nothing seen
    auto& arrItems = m_pChildren->m_arrItems;
    arrItems.push_back(pNode);
    if (m_pChildren->m_pByName) {
        platform::CScopeUndo undo([&arrItems] { arrItems.pop_back(); });
        m_pChildren->m_pByName->emplace(pNode->m_strNodeName.View(), pNode);
        undo.Keep();
    }
    pNode->m_pParent = this;
    if (m_pChildren->m_bMaxIndexKnown)
        m_pChildren->m_nMaxIndex = std::max(m_pChildren->m_nMaxIndex, SmallNumber(pNode->m_strNodeIndex));
}

void CXMLComposite::ChildIndexChanged()
{
    if (m_pChildren != nullptr) m_pChildren->m_bMaxIndexKnown = false;
}

bool CXMLComposite::Remove(CXMLBase* pNode, bool bDelete)
{
    if (m_pChildren == nullptr || pNode == nullptr) return false;
    auto& arrItems = m_pChildren->m_arrItems;
    auto itPos = std::find(arrItems.begin(), arrItems.end(), pNode);
    if (itPos == arrItems.end()) return false;
    if (m_pChildren->m_pByName) {
        // The entry passes to the next child of that name (moving it allocates
        // nothing), or goes with the node.
        CEntry entry = LeaveNameIndex(*m_pChildren->m_pByName, pNode);
        PassEntryOn(*m_pChildren->m_pByName, arrItems, entry, pNode, pNode->m_strNodeName);
    }
    arrItems.erase(itPos);
    m_pChildren->ForgetNumbering();
    pNode->m_pParent = nullptr;
    if (bDelete) delete pNode;
    return true;
}

void CXMLComposite::ChildRenaming(CXMLBase* pNode, const CString& strNew)
{
    CString strName(strNew);  // the one copy, before anything changes
    CChildren* pChildren = m_pChildren;
    if (pChildren != nullptr) pChildren->m_mapNumberFrom.clear();  // the old name is free again
    if (pChildren == nullptr || !pChildren->m_pByName ||
        std::find(pChildren->m_arrItems.begin(), pChildren->m_arrItems.end(), pNode) ==
            pChildren->m_arrItems.end()) {
        pNode->m_strNodeName = std::move(strName);  // no index (or not really a child: a parent set by hand)
        return;
    }
    CEntry entry = LeaveNameIndex(*pChildren->m_pByName, pNode);
    std::swap(pNode->m_strNodeName, strName);  // strName holds the old name now
    // Should an insert below find no memory, the node keeps its old name and
    // the index goes, to be built again when next asked.
    platform::CScopeUndo undo([&] {
        pChildren->m_pByName.reset();
        std::swap(pNode->m_strNodeName, strName);
    });
    PassEntryOn(*pChildren->m_pByName, pChildren->m_arrItems, entry, pNode, strName);
    EnterNameIndex(*pChildren->m_pByName, pChildren->m_arrItems, entry, pNode);
    undo.Keep();
}

CXMLIterator* CXMLComposite::CreateIterator() const { return new (std::nothrow) CChildIterator(this); }

void CXMLComposite::DeleteIterator(CXMLIterator*& pIter) const
{
    delete pIter;
    pIter = nullptr;
}

CCpsIndexAry* CXMLComposite::CreateIndexAry()
{
    std::unique_ptr<CCpsIndexAry> pAry(new (std::nothrow) CCpsIndexAry);
    if (pAry == nullptr) return nullptr;
    CCpsIndexAry& ary = *pAry;
    platform::CScopeUndo undo([&ary] {
        for (int i = 0; i < ary.GetSize(); ++i) delete ary.GetAt(i);
        ary.RemoveAll();
    });
    CreIndex(0, pAry.get());
    undo.Keep();
    return pAry.release();
}

int CXMLComposite::CreIndex(int nLevel, CCpsIndexAry* pAry)
{
    if (pAry == nullptr) return 0;
    int nAdded = 0;
    for (CTreeWalk walk(*this); walk.Next();) {
        if (!walk.IsEnter() || walk.Depth() == 0) continue;
        CXMLBase& node = walk.Current();
        std::unique_ptr<CCpsIndex> pRecord(new CCpsIndex{nLevel + walk.Depth(), node.m_strNodeIndex, &node});
        pAry->Add(pRecord.get());
        pRecord.release();
        ++nAdded;
    }
    return nAdded;
}

CXMLBase* CXMLComposite::Clone()
{
    std::unique_ptr<CXMLBase> pCopy(NewLike(this));
    if (pCopy == nullptr) return nullptr;
    pCopy->CopyData(this);
    CXMLComposite* pTop = KindCast<CXMLComposite>(pCopy.get());
    if (pTop == nullptr) return pCopy.release();
    // pDstParent is the copy of the node whose children are being copied, at
    // depth nDstDepth; children of a node whose copy takes none are passed over.
    CXMLComposite* pDstParent = pTop;
    int nDstDepth = 0;
    for (CTreeWalk walk(*this); walk.Next();) {
        if (walk.Depth() == 0) continue;
        if (!walk.IsEnter()) {
            if (walk.Depth() == nDstDepth) {
                pDstParent = static_cast<CXMLComposite*>(pDstParent->m_pParent);
                --nDstDepth;
            }
            continue;
        }
        CXMLBase& src = walk.Current();
        std::unique_ptr<CXMLBase> pChild(NewLike(&src));
        if (pChild == nullptr) return nullptr;  // the part copied goes with pCopy
        pChild->CopyData(&src);
        pDstParent->AddChild(pChild.get());
        CXMLBase* pAdded = pChild.release();
        const CXMLComposite* pSrcComposite = KindCast<CXMLComposite>(&src);
        CXMLComposite* pDstComposite = KindCast<CXMLComposite>(pAdded);
        if (pSrcComposite == nullptr || pDstComposite == nullptr || pSrcComposite->GetChildCount() == 0) {
            walk.SkipChildren();
            continue;
        }
        pDstParent = pDstComposite;
        nDstDepth = walk.Depth();
    }
    return pCopy.release();
}

bool CXMLComposite::IsIndexRepeat(const CString& strIndex)
{
    for (int i = 0; i < GetChildCount(); ++i)
        if (GetChildAt(i)->m_strNodeIndex == strIndex) return true;
    return false;
}

bool CXMLComposite::IsNameRepeat(const CString& strName) { return FindChildByName(strName) != nullptr; }

CString CXMLComposite::GetUniqueName(const CString& strName, bool bFlag)
{
    if (!bFlag && !strName.IsEmpty() && !IsNameRepeat(strName)) return strName;
    // The smallest free number; numbers known taken since the last removal or
    // rename are not tried again, so naming n new children stays linear.
    long nFrom = 1;
    if (m_pChildren != nullptr) {
        auto it = m_pChildren->m_mapNumberFrom.find(strName.Str());
        if (it != m_pChildren->m_mapNumberFrom.end()) nFrom = it->second;
    }
    for (long n = nFrom;; ++n) {
        CString strCandidate = strName + CString(std::to_string(n));
        if (IsNameRepeat(strCandidate)) continue;
        if (m_pChildren != nullptr) m_pChildren->m_mapNumberFrom[strName.Str()] = n;
        return strCandidate;
    }
}

CString CXMLComposite::GetUniqueName(const CString& strName) { return GetUniqueName(strName, false); }

CString CXMLComposite::GetUniqueIndex()
{
    if (m_pChildren != nullptr && !m_pChildren->m_bMaxIndexKnown) {
        long nMax = 0;
        for (CXMLBase* p : m_pChildren->m_arrItems) nMax = std::max(nMax, SmallNumber(p->m_strNodeIndex));
        m_pChildren->m_nMaxIndex = nMax;
        m_pChildren->m_bMaxIndexKnown = true;
    }
    const long nMax = m_pChildren != nullptr ? m_pChildren->m_nMaxIndex : 0;
    // Every index of up to nine digits is at most nMax, so the next number is
    // free; only a longer candidate could be taken and needs the check.
    if (nMax + 1 < 1000000000L) return CString(std::to_string(nMax + 1));
    for (long n = nMax + 1;; ++n) {
        CString strCandidate(std::to_string(n));
        if (!IsIndexRepeat(strCandidate)) return strCandidate;
    }
}

int CXMLComposite::GetChildCount() const
{
    return m_pChildren == nullptr ? 0 : static_cast<int>(m_pChildren->m_arrItems.size());
}

CXMLBase* CXMLComposite::GetChildAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetChildCount()) return nullptr;
    return m_pChildren->m_arrItems[static_cast<size_t>(nIndex)];
}

CXMLBase* CXMLComposite::FindChildByName(const CString& strName) const
{
    if (m_pChildren == nullptr) return nullptr;
    const auto& arrItems = m_pChildren->m_arrItems;
    if (arrItems.size() < kIndexFrom) {
        for (CXMLBase* p : arrItems)
            if (p->m_strNodeName == strName) return p;
        return nullptr;
    }
    auto& pByName = m_pChildren->m_pByName;
    if (!pByName) {
        // Built aside and kept only once complete: a lookup that finds no
        // memory leaves no half-built index behind.
        auto pBuilt = std::make_unique<CNameIndex>();
        pBuilt->reserve(arrItems.size());
        for (CXMLBase* p : arrItems) pBuilt->emplace(p->m_strNodeName.View(), p);
        pByName = std::move(pBuilt);
    }
    auto it = pByName->find(strName.View());
    return it == pByName->end() ? nullptr : it->second;
}

void CXMLComposite::SwapContent(CXMLComposite* pFrom)
{
    // The rename is the one step that can fail (changing nothing); pFrom is a
    // tree of its own, without a parent, so its rename is a plain move.
    CString strMine = m_strNodeName;
    AssignNodeName(pFrom->m_strNodeName);
    pFrom->m_strNodeName = std::move(strMine);
    std::swap(m_strNodeIndex, pFrom->m_strNodeIndex);
    for (CXMLBase* pNode : {static_cast<CXMLBase*>(this), static_cast<CXMLBase*>(pFrom)})
        if (CXMLComposite* pParent = KindCast<CXMLComposite>(pNode->m_pParent)) pParent->ChildIndexChanged();
    SwapData(*pFrom);
    std::swap(m_pChildren, pFrom->m_pChildren);
    for (int i = 0; i < GetChildCount(); ++i) GetChildAt(i)->m_pParent = this;
    for (int i = 0; i < pFrom->GetChildCount(); ++i) pFrom->GetChildAt(i)->m_pParent = pFrom;
}
