// What other modules read and change of one component item: the attribute list
// and section record kept by the system nodes below it, level records, and the
// conversion between name paths and index paths.
#include "KaQVAttData/facade/CInterItem.h"

#include "KaQVAttData/facade/NodeFacts.h"

#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/hostlibs/NodePaths.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataItem.h"

namespace KAQV {

void (*CInterItem::m_pSetMarkAftAttChg)(const CString& strPath) = nullptr;

namespace {

// Entries per attribute record: flag, second entry, value, key.
constexpr int kRecordSize = 4;
constexpr int kValueEntry = 2;
constexpr int kKeyEntry = 3;

// The item at component path strPath, or null.
CAttDataItem* FindItem(const CString& strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr ? pMng->GetDataItem(strPath) : nullptr;
}

// The first child of kind T below the item at component path strPath, or null.
template <class T>
T* FindItemChild(const CString& strPath)
{
    CAttDataItem* pItem = FindItem(strPath);
    if (pItem == nullptr) return nullptr;
    for (int i = 0; i < pItem->GetChildCount(); ++i) {
        if (T* pChild = KindCast<T>(pItem->GetChildAt(i))) return pChild;
    }
    return nullptr;
}

// Index of the first record keyed strKey, or -1; a list that is not made of
// whole records has none.
int FindRecord(const CStringArray& arrAtt, const CString& strKey)
{
    const int nSize = arrAtt.GetSize();
    if (nSize % kRecordSize != 0) {
        return -1;
    }
    for (int i = 0; i < nSize / kRecordSize; ++i) {
        if (arrAtt[i * kRecordSize + kKeyEntry] == strKey) {
            return i;
        }
    }
    return -1;
}

// Tells the host that the attribute list of the item at strPath changed.
void NotifyChange(const CString& strPath)
{
    // Read once: the host may set or clear the pointer at any time.
    void (*pNotify)(const CString&) = CInterItem::m_pSetMarkAftAttChg;
    if (pNotify != nullptr) {
        pNotify(strPath);
    }
}

}  // namespace

bool CInterItem::GetAttList(const CString& strPath, CStringArray& arrAtt)
{
    return AttRecordsOf(FindItem(strPath), arrAtt);
}

bool CInterItem::SetAttList(const CString& strPath, const CStringArray& arrAtt)
{
    CItemAttDesc* pDesc = FindItemChild<CItemAttDesc>(strPath);
    if (pDesc == nullptr) {
        return false;
    }
    pDesc->SetAttList(arrAtt);
    NotifyChange(strPath);
    return true;
}

bool CInterItem::GetSectInfo(const CString& strPath, SectInfoStruct& sectInfo)
{
    return SectionOf(FindItem(strPath), sectInfo);
}

bool CInterItem::SetSectInfo(const CString& strPath, const SectInfoStruct& sectInfo)
{
    CItemAttSect* pSect = FindItemChild<CItemAttSect>(strPath);
    if (pSect == nullptr) {
        return false;
    }
    pSect->SetSectInfo(sectInfo);
    return true;
}

bool CInterItem::GetAttVal(const CString& strPath, const CString& strAttName, CString& strAttVal)
{
    strAttVal.Empty();
    CStringArray arrAtt;
    if (!GetAttList(strPath, arrAtt)) {
        return false;
    }
    const int nRecord = FindRecord(arrAtt, strAttName);
    if (nRecord < 0) {
        return false;
    }
    strAttVal = arrAtt[nRecord * kRecordSize + kValueEntry];
    return true;
}

bool CInterItem::SetAttVal(const CString& strPath, const CString& strAttName, const CString& strAttVal)
{
    // The path is resolved once; the list is copied out of the node and the
    // changed copy back in, as the node keeps it.
    CItemAttDesc* pDesc = FindItemChild<CItemAttDesc>(strPath);
    if (pDesc == nullptr) {
        return false;
    }
    CStringArray arrAtt;
    pDesc->GetAttList(arrAtt);
    const int nRecord = FindRecord(arrAtt, strAttName);
    if (nRecord < 0) {
        return false;
    }
    arrAtt[nRecord * kRecordSize + kValueEntry] = strAttVal;
    pDesc->SetAttList(arrAtt);
    NotifyChange(strPath);
    return true;
}

bool CInterItem::GetObjLevelInfo(const CString& strPath, CStringArray& arrInfo)
{
    arrInfo.RemoveAll();
    CStringArray arrAtt;
    if (!GetAttList(strPath, arrAtt)) {
        return false;
    }
    return LevelRecordsIn(arrAtt, arrInfo);
}

CString CInterItem::GetIndexPath(CString strPath)
{
    CAttDataItem* pItem = FindItem(strPath);
    if (pItem == nullptr) {
        return CString();
    }
    // An item directly below the data node has no index path.
    CString strParent;
    CString strName;
    if (!Trelis::SplitLast(strPath, strParent, strName)) {
        return CString();
    }
    return IndexPathOf(pItem, strParent);
}

CString CInterItem::GetNamePath(CString strIndexPath)
{
    CString strParent;
    CString strTail;
    if (!Trelis::SplitLast(strIndexPath, strParent, strTail) || strParent.IsEmpty()) {
        return CString();
    }
    CString strNamePath = CISysAtt::getNamePath(strParent);
    // The definitions answer with their top folder's name in front.
    const int nFirst = strNamePath.Find(Trelis::kPathSeparator);
    if (nFirst >= 0) {
        strNamePath = strNamePath.Mid(nFirst + 1);
    }
    CAttDataMng* pMng = CAttDataMng::instance();
    CXMLBase* pHolder = pMng != nullptr ? pMng->GetAttItem(strNamePath) : nullptr;
    if (pHolder == nullptr) {
        return CString();
    }
    if (strTail.IsEmpty()) {
        return CString();
    }
    // A node that is no composite gives no iterator.
    CXMLComposite* pComposite = KindCast<CXMLComposite>(pHolder);
    if (pComposite == nullptr) {
        return CString();
    }
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        CAttDataItem* pItem = KindCast<CAttDataItem>(pComposite->GetChildAt(i));
        if (pItem != nullptr && pItem->GetNodeIndex() == strTail) {
            return strNamePath + Trelis::kPathSeparator + pItem->GetNodeName();
        }
    }
    return CString();
}

CInterItem& CInterItem::operator=(const CInterItem&) { return *this; }

}  // namespace KAQV
