// Read-only questions about the component tree: does a node exist, which
// items lie below a folder, what are a node's children called.
#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/NodeNameOrder.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/CMyComposite.h"

namespace KAQV {

bool CIAttData::IsExistNode(CString strPath) { return Paths::ResolveNode(strPath) != nullptr; }

bool CIAttData::GetAllItem(CString strPath, CStringArray& arrItems)
{
    arrItems.RemoveAll();
    CXMLBase* pNode = Paths::ResolveNode(strPath);
    if (pNode == nullptr) return false;
    // The caller's path, unchanged, is the prefix of every entry.
    if (KindCast<CAttDataItem>(pNode) != nullptr) {
        arrItems.Add(strPath);
        return true;
    }
    if (CMyComposite* pFolder = KindCast<CMyComposite>(pNode)) {
        pFolder->CollectItemPaths(strPath, arrItems);
        return true;
    }
    return false;
}

bool CIAttData::GetSubNodeNames(const CString& strPath, CStringArray& arrNames)
{
    arrNames.RemoveAll();
    Paths::CResolver resolver;
    if (!resolver.Open()) return false;
    // The empty path is the data node itself here, not a child with an empty name.
    const CString strLookupPath =
        strPath.IsEmpty() ? resolver.Data().GetNodeName() : resolver.FullPath(strPath);
    CXMLComposite* pNode = KindCast<CXMLComposite>(resolver.FindFull(strLookupPath));
    if (pNode == nullptr) return false;
    bool bHoldsItems = false;
    for (int i = 0; i < pNode->GetChildCount(); ++i) {
        CXMLBase* pChild = pNode->GetChildAt(i);
        arrNames.Add(pChild->GetNodeName());
        if (KindCast<CAttDataItem>(pChild) != nullptr) bHoldsItems = true;
    }
    // Sub-folders' names take part in the sort like the items'.
    if (bHoldsItems) SortNodeNames(arrNames);
    return true;
}

// The facade has no data to copy.
CIAttData& CIAttData::operator=(const CIAttData&) { return *this; }

}  // namespace KAQV
