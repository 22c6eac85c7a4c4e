// What other modules read and change of one component item: the attribute list
// and section record kept by the system nodes below it, level records, and the
// conversion between name paths and index paths.
#include "KaQVAttData/facade/CInterItem.h"

#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/hostlibs/NodePaths.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataItem.h"

namespace KAQV {

void (*CInterItem::m_pSetMarkAftAttChg)(const CString& strPath) = nullptr;

namespace {

// Entries per attribute record: flag, second entry, value, key.
constexpr int kRecordSize = 4;
constexpr int kKeyEntry = 3;
constexpr const char kLevelFlag[] = "1";
constexpr const char kLevelKeyMark[] = "LE_";

// Runs work on the first child of parent of kind T that passes bMatch. False
// when no child qualifies (work is then not run).
template <class T, class Match, class Work>
bool VisitFirstChild(const CXMLComposite& parent, Match bMatch, Work work)
{
    for (int i = 0; i < parent.GetChildCount(); ++i) {
        T* pChild = KindCast<T>(parent.GetChildAt(i));
        if (pChild != nullptr && bMatch(*pChild)) {
            work(*pChild);
            return true;
        }
    }
    return false;
}

// The same for the first child of kind T below the item at component path strPath.
template <class T, class Work>
bool VisitItemChild(const CString& strPath, Work work)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    CAttDataItem* pItem = pMng != nullptr ? pMng->GetDataItem(strPath) : nullptr;
    if (pItem == nullptr) {
        return false;
    }
    return VisitFirstChild<T>(
        *pItem, [](T&) { return true; }, work);
}

bool IsLevelRecord(const CStringArray& arrAtt, int nRecord)
{
    const int nFirst = nRecord * kRecordSize;
    return arrAtt[nFirst] == kLevelFlag && arrAtt[nFirst + kKeyEntry].Find(kLevelKeyMark) >= 0;
}

}  // namespace

bool CInterItem::GetAttList(const CString& strPath, CStringArray& arrAtt)
{
    return VisitItemChild<CItemAttDesc>(strPath, [&](CItemAttDesc& desc) { desc.GetAttList(arrAtt); });
}

bool CInterItem::SetAttList(const CString& strPath, const CStringArray& arrAtt)
{
    if (!VisitItemChild<CItemAttDesc>(strPath, [&](CItemAttDesc& desc) { desc.SetAttList(arrAtt); })) {
        return false;
    }
    // Read once: the host may set or clear the pointer at any time.
    void (*pNotify)(const CString&) = m_pSetMarkAftAttChg;
    if (pNotify != nullptr) {
        pNotify(strPath);
    }
    return true;
}

bool CInterItem::GetSectInfo(const CString& strPath, SectInfoStruct& sectInfo)
{
    return VisitItemChild<CItemAttSect>(strPath, [&](CItemAttSect& sect) { sect.GetSectInfo(sectInfo); });
}

bool CInterItem::SetSectInfo(const CString& strPath, const SectInfoStruct& sectInfo)
{
    return VisitItemChild<CItemAttSect>(strPath, [&](CItemAttSect& sect) { sect.SetSectInfo(sectInfo); });
}

bool CInterItem::GetAttVal(const CString& strPath, const CString& strAttName, CString& strAttVal)
{
    strAttVal.Empty();
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->GetAttVal(strPath, strAttName, strAttVal);
}

bool CInterItem::SetAttVal(const CString& strPath, const CString& strAttName, const CString& strAttVal)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    return pMng != nullptr && pMng->SetAttVal(strPath, strAttName, strAttVal);
}

bool CInterItem::GetObjLevelInfo(const CString& strPath, CStringArray& arrInfo)
{
    arrInfo.RemoveAll();
    CStringArray arrAtt;
    if (!VisitItemChild<CItemAttDesc>(strPath, [&](CItemAttDesc& desc) { desc.GetAttList(arrAtt); })) {
        return false;
    }
    // Entries after the last whole record are ignored.
    const int nRecords = arrAtt.GetSize() / kRecordSize;
    for (int i = 0; i < nRecords; ++i) {
        if (IsLevelRecord(arrAtt, i)) {
            for (int j = 0; j < kRecordSize; ++j) {
                arrInfo.Add(arrAtt[i * kRecordSize + j]);
            }
        }
    }
    return !arrInfo.IsEmpty();
}

CString CInterItem::GetIndexPath(CString strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    CAttDataItem* pItem = pMng != nullptr ? pMng->GetDataItem(strPath) : nullptr;
    if (pItem == nullptr) {
        return CString();
    }
    // An item directly below the data node has no index path.
    CString strParent;
    CString strName;
    if (!trelis::SplitLast(strPath, strParent, strName) || strParent.IsEmpty()) {
        return CString();
    }
    const CString strIndex = pItem->GetNodeIndex();
    if (strIndex.IsEmpty()) {
        return CString();
    }
    return CISysAtt::getIndexPath(strParent) + trelis::kPathSeparator + strIndex;
}

CString CInterItem::GetNamePath(CString strIndexPath)
{
    CString strParent;
    CString strTail;
    if (!trelis::SplitLast(strIndexPath, strParent, strTail) || strParent.IsEmpty()) {
        return CString();
    }
    CString strNamePath = CISysAtt::getNamePath(strParent);
    // The definitions answer with their top folder's name in front.
    const int nFirst = strNamePath.Find(trelis::kPathSeparator);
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
    CString strName;
    const bool bFound = VisitFirstChild<CAttDataItem>(
        *pComposite, [&](CAttDataItem& item) { return item.GetNodeIndex() == strTail; },
        [&](CAttDataItem& item) { strName = item.GetNodeName(); });
    if (!bFound) {
        return CString();
    }
    return strNamePath + trelis::kPathSeparator + strName;
}

CInterItem& CInterItem::operator=(const CInterItem&) { return *this; }

}  // namespace KAQV
