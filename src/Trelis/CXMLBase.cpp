#include "Trelis/CXMLBase.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Trelis/CNodeArchive.h"
#include "Trelis/CNodeArena.h"
#include "Trelis/NodeState.h"

namespace {
// Names (or indexes) from the outermost ancestor down to pNode, joined by "\\".
template <class Field>
CString JoinUp(const CXMLBase* pNode, const CString& strTail, Field field)
{
    // Parents are collected from the node upwards, then read backwards: for B below A with tail
    // "x" the result is A\B\x. An empty name still gets its separator, so the number of levels
    // stays visible.
    std::vector<const CXMLBase*> arrChain;
    for (const CXMLBase* p = pNode; p != nullptr; p = const_cast<CXMLBase*>(p)->GetParent())
        arrChain.push_back(p);
    std::string str;
    for (auto it = arrChain.rbegin(); it != arrChain.rend(); ++it) {
        if (it != arrChain.rbegin()) str += '\\';
        str += field(*it).View();
    }
    if (!strTail.IsEmpty()) {
        str += '\\';
        str += strTail.View();
    }
    return CString(std::move(str));
}
}  // namespace

// Not creatable: only its subclasses make nodes.
IMPLEMENT_DYNAMIC(CXMLBase, CObject)

CXMLBase::CXMLBase() = default;

void* CXMLBase::operator new(std::size_t nSize)
{
    return Trelis::AllocateNodeMemory(nSize, alignof(std::max_align_t));
}

void* CXMLBase::operator new(std::size_t nSize, const std::nothrow_t&) noexcept
{
    return Trelis::AllocateNodeMemoryNoThrow(nSize, alignof(std::max_align_t));
}

void CXMLBase::operator delete(void* p) noexcept { Trelis::FreeNodeMemory(p); }

void CXMLBase::operator delete(void* p, const std::nothrow_t&) noexcept { Trelis::FreeNodeMemory(p); }

CXMLBase::~CXMLBase()
{
    Trelis::FreeNodeMemory(m_pItem);
    delete m_pExtra;
}

CXMLBase::CExtra& CXMLBase::Extra()
{
    // May throw when memory runs out, so the setters call it only after their new content is
    // complete. Code that only reads tests m_pExtra instead and never creates the block.
    if (m_pExtra == nullptr) m_pExtra = new CExtra;
    return *m_pExtra;
}

CString CXMLBase::GetClassIndex() { return CString(); }

int CXMLBase::GetFoldType() { return -1; }

CObject* CXMLBase::CreateNew() const { return GetRuntimeClass()->CreateObject(); }

bool CXMLBase::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool)
{
    Trelis::CNodeArchive* pArchive = Trelis::CNodeArchive::Of(pNode, pDoc);
    if (pArchive == nullptr || pArchive->IsLoading() != bLoad) return false;
    return bLoad ? pArchive->ReadOwn(*this) : pArchive->WriteOwn(*this);
}

void CXMLBase::SetParentObj(CXMLBase* pParent) { m_pParent = pParent; }

CXMLBase* CXMLBase::GetParent() { return m_pParent; }

bool CXMLBase::GetAttText(const CString& strName, CString& strText)
{
    std::string_view strFound;
    if (m_pExtra != nullptr && Trelis::FindAtt(m_pExtra->m_atts, strName.View(), strFound)) {
        strText = CString(strFound);
        return true;
    }
    strText.Empty();
    return false;
}

bool CXMLBase::SetAttText(const CString& strName, const CString& strText)
{
    if (strName.IsEmpty()) return false;
    static const CTextPack s_none;
    CTextPack atts =
        Trelis::WithAtt(m_pExtra != nullptr ? m_pExtra->m_atts : s_none, strName.View(), strText.View());
    Extra().m_atts.Swap(atts);
    return true;
}

bool CXMLBase::SetAttTexts(const CStringArray& arrNames, const CStringArray& arrTexts)
{
    if (arrNames.GetSize() != arrTexts.GetSize()) return false;
    for (const CString& strName : arrNames)
        if (strName.IsEmpty()) return false;
    // Changed on a copy, which replaces the texts only once it is complete.
    static const CTextPack s_none;
    std::vector<std::pair<CString, CString>> arrAtts =
        Trelis::AttList(m_pExtra != nullptr ? m_pExtra->m_atts : s_none);
    for (int i = 0; i < arrNames.GetSize(); ++i) {
        auto it = std::find_if(arrAtts.begin(), arrAtts.end(),
                               [&](const auto& att) { return att.first == arrNames[i]; });
        if (it != arrAtts.end())
            it->second = arrTexts[i];
        else
            arrAtts.emplace_back(arrNames[i], arrTexts[i]);
    }
    CTextPack::CBuilder builder;
    for (const auto& att : arrAtts) {
        builder.Add(att.first.View());
        builder.Add(att.second.View());
    }
    CTextPack atts = builder.Build();
    Extra().m_atts.Swap(atts);
    return true;
}

void CXMLBase::SwapData(CXMLBase& rOther) noexcept
{
    std::swap(m_pItem, rOther.m_pItem);
    std::swap(m_pExtra, rOther.m_pExtra);
}

void CXMLBase::SetItemName(const CString& strName) { SetItemText(0, strName); }

void CXMLBase::SetItemVal(const CString& strVal) { SetItemText(1, strVal); }

void CXMLBase::SetItemText(int nAt, const CString& str)
{
    const std::string_view strOther = Trelis::ItemText(m_pItem, 1 - nAt);
    Trelis::ItemBlock pItem =
        nAt == 0 ? Trelis::MakeItem(str.View(), strOther) : Trelis::MakeItem(strOther, str.View());
    Trelis::FreeNodeMemory(m_pItem);
    m_pItem = pItem.release();
}

bool CXMLBase::SetDataList(const CStringArray& arrData)
{
    if (arrData.IsEmpty() && m_pExtra == nullptr) return true;
    CTextPack data = Trelis::PackOf(arrData);
    Extra().m_data.Swap(data);
    return true;
}

void CXMLBase::SetNodeName(const CString& strName) { AssignNodeName(strName); }

void CXMLBase::AssignNodeName(const CString& strName)
{
    if (m_strNodeName == strName) return;
    CXMLComposite* pParent = m_pParent != nullptr ? m_pParent->AsComposite() : nullptr;
    if (pParent != nullptr) {
        pParent->ChildRenaming(this, strName);
        return;
    }
    m_strNodeName = strName;
}

void CXMLBase::SetNodeIndex(const CString& strIndex) { AssignNodeIndex(strIndex); }

void CXMLBase::AssignNodeIndex(CString strIndex) noexcept
{
    if (m_strNodeIndex == strIndex) return;
    m_strNodeIndex = std::move(strIndex);
    if (CXMLComposite* pParent = m_pParent != nullptr ? m_pParent->AsComposite() : nullptr)
        pParent->ChildIndexChanged();
}

CString CXMLBase::GetItemVal() const { return CString(Trelis::ItemText(m_pItem, 1)); }

CString CXMLBase::GetItemName() const { return CString(Trelis::ItemText(m_pItem, 0)); }

CString CXMLBase::GetNodeName() const { return m_strNodeName; }

CString CXMLBase::GetNodeIndex() const { return m_strNodeIndex; }

bool CXMLBase::GetDataList(CStringArray& arrData) const
{
    if (m_pExtra == nullptr) {
        arrData.RemoveAll();
        return true;
    }
    CStringArray arrCopy = Trelis::Unpack(m_pExtra->m_data);
    arrData.Data().swap(arrCopy.Data());
    return true;
}

CString CXMLBase::GetDir(const CString& strTail) const
{
    // Reads the stored name directly, so an overridden GetNodeName does not affect the path.
    return JoinUp(this, strTail, [](const CXMLBase* p) -> const CString& { return p->NodeName(); });
}

CString CXMLBase::GetDirIndex(const CString& strTail) const
{
    return JoinUp(this, strTail, [](const CXMLBase* p) -> const CString& { return p->NodeIndex(); });
}

bool CXMLBase::CopyData(CXMLBase* pSrc)
{
    if (pSrc == nullptr) return false;
    if (pSrc == this) return true;
    // Every copy is made first; the rename is the one step left that can fail
    // (and changes nothing when it does), the rest only moves.
    CString strIndex = pSrc->m_strNodeIndex;
    Trelis::ItemBlock pItem =
        Trelis::MakeItem(Trelis::ItemText(pSrc->m_pItem, 0), Trelis::ItemText(pSrc->m_pItem, 1));
    std::unique_ptr<CExtra> pExtra(pSrc->m_pExtra != nullptr ? new CExtra(*pSrc->m_pExtra) : nullptr);
    AssignNodeName(pSrc->m_strNodeName);
    AssignNodeIndex(std::move(strIndex));
    Trelis::FreeNodeMemory(m_pItem);
    m_pItem = pItem.release();
    delete m_pExtra;
    m_pExtra = pExtra.release();
    return true;
}

void CXMLBase::GetDefDeLibCode(CString& strCode, bool bQD)
{
    strCode.Empty();
    if (m_pExtra == nullptr || m_pExtra->m_deLib.IsEmpty()) return;
    // A pack that is not empty holds exactly two codes, the bQD one first, so one step reaches the
    // other.
    auto it = m_pExtra->m_deLib.begin();
    if (!bQD) ++it;
    strCode = CString(*it);
}

void CXMLBase::SetDefDeLibCode(const CString& strCode, bool bQD)
{
    if (strCode.IsEmpty() && (m_pExtra == nullptr || m_pExtra->m_deLib.IsEmpty())) return;
    CString strOther;
    // Both codes are rewritten together, so the one not being set is fetched first. With A and B
    // stored, setting C with bQD false reads A back and stores A, C. A code never set is stored as
    // an empty text, which keeps the second in its place.
    GetDefDeLibCode(strOther, !bQD);
    CTextPack::CBuilder builder;
    builder.Add(bQD ? strCode.View() : strOther.View());
    builder.Add(bQD ? strOther.View() : strCode.View());
    CTextPack deLib = builder.Build();
    Extra().m_deLib.Swap(deLib);
}
