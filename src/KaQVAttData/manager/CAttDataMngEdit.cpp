// Creating, naming, copying, moving, renaming and deleting the nodes of a
// manager's component tree, and setting attribute values. Unique names and
// node indexes are the parent composite's; the copy, rename and delete
// themselves are the document's.
#include <memory>
#include <new>

#include "KaQVAttData/facade/CInterItem.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/manager/SystemCopies.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/Texts.h"

namespace {

// Entries per attribute record: flag, second entry, value, key.
constexpr int kRecordSize = 4;
constexpr int kValueEntry = 2;
constexpr int kKeyEntry = 3;

// The caller's name; else the definitions' default for the place; else "新构件".
CString ChooseBaseName(const CString& strParentPath, CString strName)
{
    if (strName.IsEmpty()) strName = KAQV::CISysDetail::GetDefName(strParentPath);
    if (strName.IsEmpty()) strName = KAQV::Texts::kNewItemBase;
    return strName;
}

// The first attribute description below the item, or null.
CItemAttDesc* DescOf(KAQV::CAttDataItem* pItem)
{
    if (pItem == nullptr) return nullptr;
    for (int i = 0; i < pItem->GetChildCount(); ++i) {
        if (auto* pDesc = KindCast<CItemAttDesc>(pItem->GetChildAt(i))) return pDesc;
    }
    return nullptr;
}

// Index of the first record keyed strKey, or -1; a list that is not made of
// whole records has none.
int FindRecord(const CStringArray& arrAtt, const CString& strKey)
{
    const int nSize = arrAtt.GetSize();
    if (nSize % kRecordSize != 0) return -1;
    for (int i = 0; i < nSize / kRecordSize; ++i) {
        if (arrAtt[i * kRecordSize + kKeyEntry] == strKey) return i;
    }
    return -1;
}

}  // namespace

CString CAttDataMng::AddNewItem(CString strParentPath, CString strName, bool bNameFlag)
{
    CXMLComposite* pParent = KindCast<CXMLComposite>(GetAttItem(strParentPath));
    if (pParent == nullptr) return CString();
    std::unique_ptr<KAQV::CAttDataItem> pItem(new (std::nothrow) KAQV::CAttDataItem);
    if (pItem == nullptr) return CString();
    // Asked while the new item is not yet a child, so it takes no part in either.
    CString strUnique = pParent->GetUniqueName(ChooseBaseName(strParentPath, strName), bNameFlag);
    if (!CTopXML::IsPathName(strUnique)) return CString();
    const CString strIndex = pParent->GetUniqueIndex();
    if (pItem->GetItemName().IsEmpty()) pItem->SetItemName(KAQV::Texts::kNewNodeItemName);
    pItem->SetNodeName(strUnique);
    pItem->SetNodeIndex(strIndex);

    // The item is made whole before it joins the tree, so that a lack of
    // memory on the way leaves the tree as it was. All three templates are
    // fetched before any copy is attached.
    CXMLBase* pDesc = KAQV::CISysDetail::GetSysDescItem(strParentPath);
    CXMLBase* pSect = KAQV::CISysDetail::GetSysSectItem(strParentPath);
    CXMLBase* pDeLib = KAQV::CISysDetail::GetDefDeLibItem(strParentPath);
    // An item without the copies it should have is no new item: nothing is added.
    if (!KAQV::AttachSystemCopy(*pItem, pDesc) || !KAQV::AttachSystemCopy(*pItem, pSect) ||
        !KAQV::AttachSystemCopy(*pItem, pDeLib)) {
        return CString();
    }
    // A refused child would be lost: keep it out of the tree and say so.
    if (!pParent->Add(pItem.get())) return CString();
    static_cast<void>(pItem.release());  // the parent owns it now
    return strUnique;
}

CString CAttDataMng::GetUniqueName(CString strParentPath, CString strName)
{
    CXMLComposite* pParent = KindCast<CXMLComposite>(GetAttItem(strParentPath));
    if (pParent == nullptr) return CString();
    return pParent->GetUniqueName(ChooseBaseName(strParentPath, strName));
}

CString CAttDataMng::Copy(CString strFrom, CString strTo, CString strName)
{
    KAQV::Paths::CResolver resolver;
    if (!resolver.Open(this)) return CString();
    return resolver.Document().Copy(resolver.FullPath(strFrom), resolver.FullPath(strTo), strName);
}

CString CAttDataMng::Move(CString strFrom, CString strTo, CString strName)
{
    KAQV::Paths::CResolver resolver;
    if (strFrom.IsEmpty() || !resolver.Open(this)) return CString();
    CXMLBase* pFrom = resolver.Find(strFrom);
    CXMLBase* pTo = resolver.Find(strTo);
    if (pFrom == nullptr || pTo == nullptr) return CString();
    for (CXMLBase* p = pTo; p != nullptr; p = p->GetParent()) {
        if (p == pFrom) return CString();
    }
    const CString strCopy =
        resolver.Document().Copy(resolver.FullPath(strFrom), resolver.FullPath(strTo), strName);
    if (strCopy.IsEmpty()) return CString();
    // The source by itself, not by its path: the copy may now share its name.
    auto* pParent = KindCast<CXMLComposite>(pFrom->GetParent());
    if (pParent == nullptr || !pParent->Remove(pFrom, true)) return CString();
    return strCopy;
}

CString CAttDataMng::ReSetName(CString strPath, CString strNewName)
{
    KAQV::Paths::CResolver resolver;
    if (!resolver.Open(this)) return CString();
    const CString strFull = resolver.FullPath(strPath);
    CXMLBase* pNode = resolver.FindFull(strFull);
    if (pNode == nullptr) return CString();
    CXMLComposite* pParent = KindCast<CXMLComposite>(pNode->GetParent());
    if (pParent == nullptr) return CString();
    // No default is substituted here: an empty name goes to the parent as it is.
    CString strUnique = pParent->GetUniqueName(strNewName, false);
    if (!resolver.Document().ReSetName(strFull, strUnique)) return CString();  // a name no path can name
    return strUnique;
}

bool CAttDataMng::Delete(CString strPath)
{
    KAQV::Paths::CResolver resolver;
    return resolver.Open(this) && resolver.Document().Delete(resolver.FullPath(strPath));
}

namespace {

// The item's description and its attribute list in arrAtt; the record keyed
// strKey, or -1 (pDesc null when the item or its description is missing).
int ReadRecord(KAQV::CAttDataItem* pItem, const CString& strKey, CItemAttDesc*& pDesc, CStringArray& arrAtt)
{
    pDesc = DescOf(pItem);
    if (pDesc == nullptr) return -1;
    pDesc->GetAttList(arrAtt);
    return FindRecord(arrAtt, strKey);
}

}  // namespace

bool CAttDataMng::GetAttVal(const CString& strPath, const CString& strKey, CString& strVal)
{
    strVal.Empty();
    CItemAttDesc* pDesc = nullptr;
    CStringArray arrAtt;
    const int nRecord = ReadRecord(GetDataItem(strPath), strKey, pDesc, arrAtt);
    if (nRecord < 0) return false;
    strVal = arrAtt[nRecord * kRecordSize + kValueEntry];
    return true;
}

bool CAttDataMng::SetAttVal(const CString& strPath, const CString& strKey, const CString& strVal)
{
    CItemAttDesc* pDesc = nullptr;
    CStringArray arrAtt;
    const int nRecord = ReadRecord(GetDataItem(strPath), strKey, pDesc, arrAtt);
    if (nRecord < 0) return false;
    arrAtt[nRecord * kRecordSize + kValueEntry] = strVal;
    pDesc->SetAttList(arrAtt);
    // Read once: the host may set or clear the pointer at any time.
    void (*pNotify)(const CString&) = KAQV::CInterItem::m_pSetMarkAftAttChg;
    if (pNotify != nullptr && this == _instObj) pNotify(strPath);
    return true;
}
