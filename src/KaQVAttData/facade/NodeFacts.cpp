// The node-keyed answers behind the facades: one copy of each rule, the
// facades and the hosts that walk nodes both asking here.
#include "KaQVAttData/facade/NodeFacts.h"

#include <algorithm>

#include "KaQVAttData/facade/NodeNameOrder.h"
#include "KaQVAttData/hostlibs/NodePaths.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace KAQV {

namespace {

// The colour when neither the folder nor the definitions give one.
constexpr int kLastColor = 7;

// Entries per attribute record: flag, second entry, value, key.
constexpr int kRecordSize = 4;
// Offsets count from the start of a record, so record 2 starts at entry 8 and its key is entry 11.
constexpr int kKeyEntry = 3;
constexpr const char kLevelFlag[] = "1";
constexpr const char kLevelKeyMark[] = "LE_";

// The first child of kind T of the item pItem, or null (also when pItem is no item).
template <class T>
T* ItemChild(CXMLBase* pItem)
{
    CAttDataItem* pAsItem = KindCast<CAttDataItem>(pItem);
    if (pAsItem == nullptr) return nullptr;
    // Only direct children are looked at, and the first match in child order wins over later ones
    // of the same kind.
    for (int i = 0; i < pAsItem->GetChildCount(); ++i) {
        if (T* pChild = KindCast<T>(pAsItem->GetChildAt(i))) return pChild;
    }
    return nullptr;
}

}  // namespace

bool SubNodesOf(CXMLBase* pNode, std::vector<CXMLBase*>& arrChildren)
{
    arrChildren.clear();
    CXMLComposite* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) return false;
    std::vector<CXMLBase*> arrAll;
    arrAll.reserve(static_cast<size_t>(pComposite->GetChildCount()));
    // A single item among the children is enough to switch the whole list from child order to name
    // order.
    bool bHoldsItems = false;
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        CXMLBase* pChild = pComposite->GetChildAt(i);
        arrAll.push_back(pChild);
        if (KindCast<CAttDataItem>(pChild) != nullptr) bHoldsItems = true;
    }
    // Sub-folders' names take part in the sort like the items'.
    if (!bHoldsItems) {
        arrChildren.swap(arrAll);
        return true;
    }
    std::vector<CString> arrNames;
    arrNames.reserve(arrAll.size());
    for (CXMLBase* pChild : arrAll) arrNames.push_back(pChild->GetNodeName());
    // These pointers reach into the strings of arrNames, which must therefore stay alive and
    // unchanged until NodeNameOrder has returned.
    std::vector<const char*> arrTexts(arrNames.begin(), arrNames.end());
    arrChildren.reserve(arrAll.size());
    // Positions come back rather than names, so children sharing a name stay distinct nodes. For
    // children "a10" and "a2" the order is 1, 0, which puts the node "a2" first.
    for (int nPos : NodeNameOrder(arrTexts)) arrChildren.push_back(arrAll[static_cast<size_t>(nPos)]);
    return true;
}

bool ComponentNamesOf(CXMLBase* pNode, CStringArray& arrNames)
{
    arrNames.RemoveAll();
    CStringArray arrUp;
    // The climb starts at pNode itself and tests for the data node before adding a name, so the
    // data node's own name never enters the list. Names arrive deepest first: for B below A below
    // the data node, arrUp holds B, A and is reversed to A, B.
    for (CXMLBase* p = pNode; p != nullptr; p = p->GetParent()) {
        if (KindCast<const CAttDataNode>(p) != nullptr) {
            std::reverse(arrUp.Data().begin(), arrUp.Data().end());
            arrNames.Data().swap(arrUp.Data());
            return true;
        }
        arrUp.Add(p->NodeName());
    }
    return false;
}

CString ComponentPathOf(CXMLBase* pNode)
{
    CStringArray arrNames;
    // The answer can be ignored because a failed climb leaves the list empty. The data node and a
    // node outside its tree thus both give an empty path; a caller that must tell them apart asks
    // ComponentNamesOf.
    ComponentNamesOf(pNode, arrNames);
    return Trelis::JoinPath(arrNames.Data());
}

int DetailColorOf(CXMLBase* pFolder, const CString& strPath)
{
    CAttDataFold* pFold = KindCast<CAttDataFold>(pFolder);
    if (pFold == nullptr) return kLastColor;
    const int nStored = pFold->GetColorIndex();
    // Zero and negative values count as not set, for the stored colour and for the default alike.
    if (nStored > 0) return nStored;
    const int nDefault = CISysDetail::GetDefColor(strPath);
    return nDefault > 0 ? nDefault : kLastColor;
}

int MainColorOf(CXMLBase* pFolder, const CString& strPath)
{
    CAttDataFold* pFold = KindCast<CAttDataFold>(pFolder);
    if (pFold == nullptr) return kLastColor;
    // nColor goes on into the definitions' lookup with the stored value still in it. If that
    // lookup leaves it alone, it is still zero or less and the last fall-back applies.
    int nColor = pFold->GetMainColorIndex();
    if (nColor > 0) return nColor;
    // The default is whatever the definitions leave in nColor, whatever they answer.
    CISysDetail::GetMainColor(strPath, nColor);
    return nColor > 0 ? nColor : kLastColor;
}

CString DeLibCodeOf(CXMLBase* pFolder, bool bQD)
{
    CAttDataFold* pFold = KindCast<CAttDataFold>(pFolder);
    if (pFold == nullptr) return CString();
    return bQD ? pFold->GetDeLibCode_QD() : pFold->GetDeLibCode_DE();
}

bool AttRecordsOf(CXMLBase* pItem, CStringArray& arrAtt)
{
    CItemAttDesc* pDesc = ItemChild<CItemAttDesc>(pItem);
    if (pDesc == nullptr) return false;
    pDesc->GetAttList(arrAtt);
    return true;
}

bool SectionOf(CXMLBase* pItem, SectInfoStruct& sect)
{
    CItemAttSect* pSect = ItemChild<CItemAttSect>(pItem);
    if (pSect == nullptr) return false;
    pSect->GetSectInfo(sect);
    return true;
}

bool IsLevelRecord(const CStringArray& arrAtt, int nRecord)
{
    // The division drops a partial record at the end: 10 entries make 2 whole records, so nRecord
    // 2 is refused before its key at entry 11 would be read past the end.
    if (nRecord < 0 || nRecord >= arrAtt.GetSize() / kRecordSize) return false;
    const int nFirst = nRecord * kRecordSize;
    // The flag must match exactly, while the mark may stand anywhere in the key, not just at its
    // start.
    return arrAtt[nFirst] == kLevelFlag && arrAtt[nFirst + kKeyEntry].Find(kLevelKeyMark) >= 0;
}

bool LevelRecordsIn(const CStringArray& arrAtt, CStringArray& arrLevels)
{
    // arrLevels must be a different list from arrAtt, since it is emptied before arrAtt is read.
    arrLevels.RemoveAll();
    // Entries after the last whole record are ignored.
    const int nRecords = arrAtt.GetSize() / kRecordSize;
    for (int i = 0; i < nRecords; ++i) {
        if (!IsLevelRecord(arrAtt, i)) continue;
        // All four entries are copied in order, so the result keeps the record layout and can
        // itself be passed to IsLevelRecord.
        for (int j = 0; j < kRecordSize; ++j) arrLevels.Add(arrAtt[i * kRecordSize + j]);
    }
    return !arrLevels.IsEmpty();
}

CString FolderIndexPathOf(const CString& strFolderPath) { return CISysAtt::getIndexPath(strFolderPath); }

CString IndexPathOf(CXMLBase* pItem, const CString& strFolderPath, const CString& strFolderIndex)
{
    // strFolderPath is only tested for being empty here; the text of the result comes from
    // strFolderIndex. With folder part "3" and item index "12" the answer is "3\12".
    if (KindCast<CAttDataItem>(pItem) == nullptr || strFolderPath.IsEmpty()) return CString();
    const CString strIndex = pItem->GetNodeIndex();
    if (strIndex.IsEmpty()) return CString();
    return strFolderIndex + Trelis::kPathSeparator + strIndex;
}

CString IndexPathOf(CXMLBase* pItem, const CString& strFolderPath)
{
    if (KindCast<CAttDataItem>(pItem) == nullptr || strFolderPath.IsEmpty()) return CString();
    // Tested before the call below, although that tests it again, so that an item without an index
    // costs no lookup in the definitions.
    if (pItem->GetNodeIndex().IsEmpty()) return CString();
    return IndexPathOf(pItem, strFolderPath, FolderIndexPathOf(strFolderPath));
}

}  // namespace KAQV
