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

// The children's private holder is reached through templates, which name no
// private type. The next child after pNode with pNode's name, or null: looked
// for only when several children share the name.
template <class TChildren>
CXMLBase* NextOfName(const TChildren& rChildren, const CXMLBase* pNode)
{
    const std::size_t nFrom = rChildren.FindPlace(pNode)->m_nSlot + 1;
    for (std::size_t n = nFrom; n < rChildren.m_arrSlots.size(); ++n) {
        CXMLBase* p = rChildren.m_arrSlots[n];
        if (p != nullptr && p->NodeName() == pNode->NodeName()) return p;
    }
    return nullptr;
}

// pNode's name entry is pNode's no more (before its name changes or it goes):
// counted down, gone with the last child of that name, or handed to the next
// one (of the same name, so the entry stays where it is).
template <class TChildren>
void LeaveNameIndex(TChildren& rChildren, const CXMLBase* pNode)
{
    auto* pNamed = rChildren.FindName(pNode->NodeName().View());
    if (pNamed == nullptr) return;
    if (--pNamed->m_nCount == 0) {
        rChildren.m_pByName->Erase(pNamed);
        return;
    }
    if (pNamed->m_pFirst == pNode) pNamed->m_pFirst = NextOfName(rChildren, pNode);
}

// pNode, with its name set, counts in the entry of that name, and is its
// first child when it comes earlier in child order.
template <class TChildren>
void EnterNameIndex(TChildren& rChildren, CXMLBase* pNode)
{
    const std::string_view strName = pNode->NodeName().View();
    auto* pNamed = rChildren.FindName(strName);
    if (pNamed == nullptr) {
        rChildren.m_pByName->Insert(typename TChildren::CNamed{pNode, TChildren::HashName(strName), 1});
        return;
    }
    ++pNamed->m_nCount;
    if (rChildren.FindPlace(pNode)->m_nSlot < rChildren.FindPlace(pNamed->m_pFirst)->m_nSlot)
        pNamed->m_pFirst = pNode;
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

namespace {
inline void Prefetch(const void* p)
{
#if defined(__GNUC__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}
}  // namespace

void CXMLComposite::DeleteChildren()
{
    if (m_pChildren == nullptr) return;
    m_pChildren->DropIndex();
    m_pChildren->ForgetNumbering();
    // The tree is its own work list, so that freeing it never allocates (it
    // runs in destructors) and never recurses: take the last child; a child
    // with children of its own is descended into, any other is deleted; a
    // node whose children are all gone is deleted on the way back up, which
    // its parent pointer leads.
    // Not CTreeWalk: its stack allocates, and this runs in destructors.
    // The siblings are freed last first, each a few misses apart in memory:
    // what a sibling's delete reads is asked for while those before it go,
    // the node itself kNode ahead, what it points to kOwned ahead, and the
    // words that free its lists kLists ahead.
    const auto PrefetchNext = [](const std::vector<CXMLBase*>& arrSlots) {
        constexpr std::size_t kNode = 8, kOwned = 4, kLists = 2;
        const std::size_t nLeft = arrSlots.size();
        if (nLeft >= kNode) Prefetch(arrSlots[nLeft - kNode]);
        if (nLeft >= kOwned) {
            if (const CXMLBase* pOwner = arrSlots[nLeft - kOwned]) {
                Prefetch(pOwner->m_pExtra);
                Trelis::PrefetchFree(pOwner->m_pItem);
                if (const CXMLComposite* pComposite = pOwner->AsComposite())
                    Prefetch(pComposite->m_pChildren);
            }
        }
        if (nLeft >= kLists) {
            const CXMLBase* pLists = arrSlots[nLeft - kLists];
            if (pLists != nullptr && pLists->m_pExtra != nullptr) {
                Trelis::PrefetchFree(pLists->m_pExtra);
                Trelis::PrefetchFree(pLists->m_pExtra->m_atts.Block());
                Trelis::PrefetchFree(pLists->m_pExtra->m_data.Block());
            }
        }
    };
    CXMLComposite* pCurrent = this;
    for (;;) {
        CChildren* pChildren = pCurrent->m_pChildren;
        if (pChildren != nullptr && !pChildren->m_arrSlots.empty()) {
            CXMLBase* pChild = pChildren->m_arrSlots.back();
            pChildren->m_arrSlots.pop_back();
            PrefetchNext(pChildren->m_arrSlots);
            if (pChild == nullptr) {
                --pChildren->m_nHoles;
                continue;
            }
            CXMLComposite* pComposite = pChild->AsComposite();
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
        CXMLComposite* pComposite = pNode->AsComposite();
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
    const CXMLComposite* pComposite = pNode->AsComposite();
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
    CChildren& rChildren = *m_pChildren;
    rChildren.m_arrSlots.push_back(pNode);
    if (rChildren.m_pByName) {
        // Without memory for the indexes they go (built again when next
        // asked) and the child does not come.
        platform::CScopeUndo undo([&rChildren] {
            rChildren.m_arrSlots.pop_back();
            rChildren.DropIndex();
        });
        rChildren.m_pSlotOf->Insert(CChildren::CPlace{pNode, rChildren.m_arrSlots.size() - 1});
        EnterNameIndex(rChildren, pNode);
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
    CChildren& rChildren = *m_pChildren;
    if (rChildren.m_pSlotOf) {
        // Found by its slot, which becomes a hole: no search, no shift.
        CChildren::CPlace* pPlace = rChildren.FindPlace(pNode);
        if (pPlace == nullptr) return false;
        LeaveNameIndex(rChildren, pNode);  // changes the name index only
        rChildren.m_arrSlots[pPlace->m_nSlot] = nullptr;
        ++rChildren.m_nHoles;
        rChildren.m_pSlotOf->Erase(pPlace);
    } else {
        auto& arrItems = rChildren.Items();
        auto itPos = std::find(arrItems.begin(), arrItems.end(), pNode);
        if (itPos == arrItems.end()) return false;
        arrItems.erase(itPos);
    }
    rChildren.ForgetNumbering();
    pNode->m_pParent = nullptr;
    if (bDelete) delete pNode;
    return true;
}

void CXMLComposite::ChildRenaming(CXMLBase* pNode, const CString& strNew)
{
    CString strName(strNew);  // the one copy, before anything changes
    CChildren* pChildren = m_pChildren;
    if (pChildren != nullptr) pChildren->m_mapNumberFrom.clear();  // the old name is free again
    if (pChildren == nullptr || !pChildren->m_pByName || pChildren->FindPlace(pNode) == nullptr) {
        pNode->m_strNodeName = std::move(strName);  // no index (or not really a child: a parent set by hand)
        return;
    }
    // The entry that views the old name leaves before the name changes.
    LeaveNameIndex(*pChildren, pNode);
    std::swap(pNode->m_strNodeName, strName);  // strName holds the old name now
    // Should the new entry find no memory, the node keeps its old name and
    // the indexes go, to be built again when next asked.
    platform::CScopeUndo undo([&] {
        pChildren->DropIndex();
        std::swap(pNode->m_strNodeName, strName);
    });
    EnterNameIndex(*pChildren, pNode);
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
        const CXMLComposite* pSrcComposite = src.AsComposite();
        CXMLComposite* pDstComposite = pAdded->AsComposite();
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
        for (CXMLBase* p : m_pChildren->Items()) nMax = std::max(nMax, SmallNumber(p->m_strNodeIndex));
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
    return m_pChildren == nullptr ? 0 : static_cast<int>(m_pChildren->Count());
}

CXMLBase* CXMLComposite::GetChildAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetChildCount()) return nullptr;
    return m_pChildren->Items()[static_cast<size_t>(nIndex)];
}

CXMLBase* CXMLComposite::FindChildByName(const CString& strName) const
{
    if (m_pChildren == nullptr) return nullptr;
    CChildren& rChildren = *m_pChildren;
    if (!rChildren.m_pByName && rChildren.Count() < kIndexFrom) {
        for (CXMLBase* p : rChildren.Items())
            if (p->m_strNodeName == strName) return p;
        return nullptr;
    }
    if (!rChildren.m_pByName) {
        // Built aside and kept only once complete: a lookup that finds no
        // memory leaves no half-built index behind.
        const auto& arrItems = rChildren.Items();
        auto pByName = std::make_unique<Trelis::CProbeTable<CChildren::CNamed>>();
        auto pSlotOf = std::make_unique<Trelis::CProbeTable<CChildren::CPlace>>();
        pByName->Reserve(arrItems.size());
        pSlotOf->Reserve(arrItems.size());
        for (std::size_t n = 0; n < arrItems.size(); ++n) {
            const std::string_view strChild = arrItems[n]->m_strNodeName.View();
            if (CChildren::CNamed* pNamed = CChildren::FindNameIn(*pByName, strChild))
                ++pNamed->m_nCount;
            else
                pByName->Insert(CChildren::CNamed{arrItems[n], CChildren::HashName(strChild), 1});
            pSlotOf->Insert(CChildren::CPlace{arrItems[n], n});
        }
        rChildren.m_pByName = std::move(pByName);
        rChildren.m_pSlotOf = std::move(pSlotOf);
    }
    const CChildren::CNamed* pNamed = rChildren.FindName(strName.View());
    return pNamed == nullptr ? nullptr : pNamed->m_pFirst;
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
        if (CXMLComposite* pParent = pNode->m_pParent != nullptr ? pNode->m_pParent->AsComposite() : nullptr)
            pParent->ChildIndexChanged();
    SwapData(*pFrom);
    std::swap(m_pChildren, pFrom->m_pChildren);
    for (CXMLComposite* pOwner : {this, pFrom}) {
        if (pOwner->m_pChildren == nullptr) continue;
        for (CXMLBase* pChild : pOwner->m_pChildren->Items()) pChild->m_pParent = pOwner;
    }
}
