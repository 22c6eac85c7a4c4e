/*
 * Reads a damaged file into the manager's tree and then refills items that lost system nodes.
 * SalvageFile passes MayHold to the document's read as the judge of placement, and the report of
 * that read names the cut nodes and skipped ranges from which the affected items are gathered.
 * Templates are found by the component path of an item's parent, so the refill can run only after
 * the tree has been read.
 */
#include "KaQVAttData/facade/Salvage.h"

#include <algorithm>

#include "KaQVAttData/facade/NodeFacts.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/manager/SystemCopies.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "platform/ScopeUndo.h"

namespace KAQV {
namespace {

template <class T>
bool KindOf(const CXMLBase* pNode)
{
    return pNode != nullptr && pNode->IsKindOf(T::GetThisClass());
}

// RestoreSystemNodes gives back these same three kinds; a kind added in one place is needed in the
// other.
bool IsSystemNode(const CXMLBase* pNode)
{
    return KindOf<CItemAttDesc>(pNode) || KindOf<CItemAttSect>(pNode) || KindOf<CItemDefDeLib>(pNode);
}

template <class T>
bool HasChildOf(CXMLComposite& rItem)
{
    for (int i = 0; i < rItem.GetChildCount(); ++i)
        if (KindOf<T>(rItem.GetChildAt(i))) return true;
    return false;
}

template <class T>
int GiveBack(CAttDataItem& rItem, CXMLBase* pTemplate)
{
    // An item that kept its node is left alone, so it never gets a second one of that kind.
    if (HasChildOf<T>(rItem)) return 0;
    return pTemplate != nullptr && AttachSystemCopy(rItem, pTemplate) ? 1 : 0;
}

// The items a damage touched: cut short themselves, or holding a node that was.
std::vector<CAttDataItem*> TouchedItems(const Trelis::CSalvageReport& report)
{
    std::vector<CAttDataItem*> arrItems;
    auto Note = [&arrItems](CXMLBase* pNode) {
        CAttDataItem* pItem = KindCast<CAttDataItem>(pNode);
        // One item can be reported several times, as cut itself and as the parent of cut nodes,
        // but is listed once.
        if (pItem != nullptr && std::find(arrItems.begin(), arrItems.end(), pItem) == arrItems.end())
            arrItems.push_back(pItem);
    };
    for (CXMLBase* pNode : report.m_arrCut) {
        Note(pNode);
        Note(pNode->GetParent());
    }
    for (const Trelis::CSkippedRange& range : report.m_arrSkipped) Note(range.m_pOpen);
    return arrItems;
}

void RestoreSystemNodes(const Trelis::CSalvageReport& report, std::vector<CRestoredItem>& arrRestored)
{
    for (CAttDataItem* pItem : TouchedItems(report)) {
        const CString strParentPath = ComponentPathOf(pItem->GetParent());
        int nGiven = GiveBack<CItemAttDesc>(*pItem, CISysDetail::GetSysDescItem(strParentPath));
        nGiven += GiveBack<CItemAttSect>(*pItem, CISysDetail::GetSysSectItem(strParentPath));
        nGiven += GiveBack<CItemDefDeLib>(*pItem, CISysDetail::GetDefDeLibItem(strParentPath));
        if (nGiven > 0) arrRestored.push_back({pItem, nGiven});
    }
}

}  // namespace

bool MayHold(const CXMLComposite* pParent, const CXMLBase* pChild)
{
    if (pParent == nullptr || pChild == nullptr) return false;
    // This test comes first so that a system node below another system node is refused too. A
    // section node passes below an item but not below a folder.
    if (IsSystemNode(pParent)) return false;
    if (IsSystemNode(pChild)) return KindOf<CAttDataItem>(pParent);
    return true;
}

bool SalvageFile(const CString& strPath, Trelis::CSalvageReport& report,
                 std::vector<CRestoredItem>& arrRestored)
{
    arrRestored.clear();
    CAttDataMng* pManager = CAttDataMng::instance();
    CTopXML* pDoc = pManager == nullptr ? nullptr : pManager->GetTopXML();
    if (pDoc == nullptr) return false;
    // As for an open: the root hands the header to the common parameters as it reads.
    ISglComPar header = *ISglComPar::Instance();
    platform::CScopeUndo undo([&header] { *ISglComPar::Instance() = std::move(header); });
    if (!pDoc->SalvageXMLData(strPath, report, &MayHold)) return false;
    // The header is kept before the refill starts, because the tree already holds the new file's
    // content and the two must stay together even if the refill runs out of memory.
    undo.Keep();
    RestoreSystemNodes(report, arrRestored);
    return true;
}

}  // namespace KAQV
