#include "Trelis/CXMLComposite.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "Trelis/NodeState.h"
#include "Trelis/TrelisIO.h"

namespace {

// Below this many children a name lookup walks them; above it builds the index.
constexpr size_t kIndexFrom = 8;

CRuntimeClass* XMLCompositeBase() { return CXMLBase::GetThisClass(); }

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

}  // namespace

CRuntimeClass CXMLComposite::classCXMLComposite = {
    "CXMLComposite", sizeof(CXMLComposite), 1, &CXMLComposite::CreateObject, &XMLCompositeBase, nullptr, nullptr};

CRuntimeClass* CXMLComposite::GetRuntimeClass() const { return &classCXMLComposite; }

CObject* CXMLComposite::CreateObject() { return new (std::nothrow) CXMLComposite; }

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
    std::vector<CXMLBase*> arrWork = std::move(m_pChildren->m_arrItems);
    m_pChildren->m_arrItems.clear();
    m_pChildren->m_pByName.reset();
    m_pChildren->ForgetNumbering();
    // Each composite's children are taken over before it is deleted, so no
    // destructor ever has children left to delete: no recursion at any depth.
    while (!arrWork.empty()) {
        CXMLBase* pNode = arrWork.back();
        arrWork.pop_back();
        CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pNode);
        if (pComposite != nullptr && pComposite->m_pChildren != nullptr) {
            auto& arrItems = pComposite->m_pChildren->m_arrItems;
            arrWork.insert(arrWork.end(), arrItems.begin(), arrItems.end());
            arrItems.clear();
            pComposite->m_pChildren->m_pByName.reset();
        }
        delete pNode;
    }
}

bool CXMLComposite::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep)
{
    if (!bDeep) return CXMLBase::Serialize(pNode, pDoc, bLoad, false);
    return bLoad ? CTrelisIO::LoadDeep(*this, pNode.Get(), pDoc) : CTrelisIO::SaveDeep(*this, pDoc);
}

CXMLBase* CXMLComposite::GetItemsByDir(CStringArray& arrDir, bool bByName)
{
    CXMLBase* pNode = this;
    for (const CString& str : arrDir) {
        CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pNode);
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
    const CXMLComposite* pComposite = dynamic_cast<const CXMLComposite*>(pNode);
    if (pComposite != nullptr && pComposite->GetChildCount() > 0) {
        for (const CXMLBase* p = m_pParent; p != nullptr; p = p->m_pParent)
            if (p == pNode) return false;
    }
    AddChild(pNode);
    return true;
}

void CXMLComposite::AddChild(CXMLBase* pNode)
{
    if (m_pChildren == nullptr) m_pChildren = new CChildren;
    m_pChildren->m_arrItems.push_back(pNode);
    pNode->m_pParent = this;
    if (m_pChildren->m_pByName) m_pChildren->m_pByName->emplace(pNode->m_strNodeName.View(), pNode);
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
    itPos = arrItems.erase(itPos);
    m_pChildren->ForgetNumbering();
    if (m_pChildren->m_pByName) {
        auto& byName = *m_pChildren->m_pByName;
        auto it = byName.find(pNode->m_strNodeName.View());
        if (it != byName.end() && it->second == pNode) {
            byName.erase(it);
            auto itNext = std::find_if(itPos, arrItems.end(),
                                       [&](const CXMLBase* p) { return p->m_strNodeName == pNode->m_strNodeName; });
            if (itNext != arrItems.end()) byName.emplace((*itNext)->m_strNodeName.View(), *itNext);
        }
    }
    pNode->m_pParent = nullptr;
    if (bDelete) delete pNode;
    return true;
}

void CXMLComposite::ChildRenaming(CXMLBase* pNode, const CString& strNew)
{
    CChildren* pChildren = m_pChildren;
    if (pChildren != nullptr) pChildren->m_mapNumberFrom.clear();  // the old name is free again
    if (pChildren == nullptr || !pChildren->m_pByName) {
        pNode->m_strNodeName = strNew;
        return;
    }
    auto& arrItems = pChildren->m_arrItems;
    auto& byName = *pChildren->m_pByName;
    if (std::find(arrItems.begin(), arrItems.end(), pNode) == arrItems.end()) {
        pNode->m_strNodeName = strNew;  // not really a child (a parent set by hand)
        return;
    }
    CString strOld = pNode->m_strNodeName;
    auto it = byName.find(strOld.View());
    bool bWasFirst = it != byName.end() && it->second == pNode;
    if (bWasFirst) byName.erase(it);  // its key views the name about to change
    pNode->m_strNodeName = strNew;
    if (bWasFirst) {
        for (CXMLBase* p : arrItems) {
            if (p != pNode && p->m_strNodeName == strOld) {
                byName.emplace(p->m_strNodeName.View(), p);
                break;
            }
        }
    }
    auto itNew = byName.find(strNew.View());
    if (itNew == byName.end()) {
        byName.emplace(pNode->m_strNodeName.View(), pNode);
        return;
    }
    for (CXMLBase* p : arrItems) {
        if (p == itNew->second) return;  // the present first stays first
        if (p == pNode) {
            byName.erase(itNew);
            byName.emplace(pNode->m_strNodeName.View(), pNode);
            return;
        }
    }
}

CXMLIterator* CXMLComposite::CreateIterator() const { return new (std::nothrow) CChildIterator(this); }

void CXMLComposite::DeleteIterator(CXMLIterator*& pIter) const
{
    delete pIter;
    pIter = nullptr;
}

CCpsIndexAry* CXMLComposite::CreateIndexAry()
{
    CCpsIndexAry* pAry = new (std::nothrow) CCpsIndexAry;
    if (pAry != nullptr) CreIndex(0, pAry);
    return pAry;
}

int CXMLComposite::CreIndex(int nLevel, CCpsIndexAry* pAry)
{
    if (pAry == nullptr) return 0;
    struct CFrame {
        const CXMLComposite* m_pNode;
        int m_nNext;
        int m_nLevel;
    };
    std::vector<CFrame> arrStack{{this, 0, nLevel + 1}};
    int nAdded = 0;
    while (!arrStack.empty()) {
        CFrame& frame = arrStack.back();
        if (frame.m_nNext >= frame.m_pNode->GetChildCount()) {
            arrStack.pop_back();
            continue;
        }
        CXMLBase* pChild = frame.m_pNode->GetChildAt(frame.m_nNext++);
        int nChildLevel = frame.m_nLevel;
        pAry->Add(new CCpsIndex{nChildLevel, pChild->m_strNodeIndex, pChild});
        ++nAdded;
        const CXMLComposite* pComposite = dynamic_cast<const CXMLComposite*>(pChild);
        if (pComposite != nullptr && pComposite->GetChildCount() > 0) arrStack.push_back({pComposite, 0, nChildLevel + 1});
    }
    return nAdded;
}

CXMLBase* CXMLComposite::Clone()
{
    CXMLBase* pCopy = NewLike(this);
    if (pCopy == nullptr) return nullptr;
    pCopy->CopyData(this);
    CXMLComposite* pTop = dynamic_cast<CXMLComposite*>(pCopy);
    if (pTop == nullptr) return pCopy;
    struct CFrame {
        CXMLComposite* m_pSrc;
        CXMLComposite* m_pDst;
        int m_nNext;
    };
    std::vector<CFrame> arrStack{{this, pTop, 0}};
    while (!arrStack.empty()) {
        CFrame& frame = arrStack.back();
        if (frame.m_nNext >= frame.m_pSrc->GetChildCount()) {
            arrStack.pop_back();
            continue;
        }
        CXMLBase* pSrc = frame.m_pSrc->GetChildAt(frame.m_nNext++);
        CXMLComposite* pDstParent = frame.m_pDst;
        CXMLBase* pChild = NewLike(pSrc);
        if (pChild == nullptr) {
            delete pCopy;
            return nullptr;
        }
        pChild->CopyData(pSrc);
        pDstParent->AddChild(pChild);
        CXMLComposite* pSrcComposite = dynamic_cast<CXMLComposite*>(pSrc);
        CXMLComposite* pDstComposite = dynamic_cast<CXMLComposite*>(pChild);
        if (pSrcComposite != nullptr && pDstComposite != nullptr && pSrcComposite->GetChildCount() > 0)
            arrStack.push_back({pSrcComposite, pDstComposite, 0});
    }
    return pCopy;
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
        pByName = std::make_unique<std::unordered_map<std::string_view, CXMLBase*>>();
        pByName->reserve(arrItems.size());
        for (CXMLBase* p : arrItems) pByName->emplace(p->m_strNodeName.View(), p);
    }
    auto it = pByName->find(strName.View());
    return it == pByName->end() ? nullptr : it->second;
}

void CXMLComposite::SwapContent(CXMLComposite* pFrom)
{
    CString strName = pFrom->m_strNodeName;
    pFrom->m_strNodeName = m_strNodeName;
    AssignNodeName(strName);
    std::swap(m_strNodeIndex, pFrom->m_strNodeIndex);
    for (CXMLBase* pNode : {static_cast<CXMLBase*>(this), static_cast<CXMLBase*>(pFrom)})
        if (CXMLComposite* pParent = dynamic_cast<CXMLComposite*>(pNode->m_pParent)) pParent->ChildIndexChanged();
    std::swap(m_strItemName, pFrom->m_strItemName);
    std::swap(m_strItemVal, pFrom->m_strItemVal);
    std::swap(m_pExtra, pFrom->m_pExtra);
    std::swap(m_pChildren, pFrom->m_pChildren);
    for (int i = 0; i < GetChildCount(); ++i) GetChildAt(i)->m_pParent = this;
    for (int i = 0; i < pFrom->GetChildCount(); ++i) pFrom->GetChildAt(i)->m_pParent = pFrom;
}
