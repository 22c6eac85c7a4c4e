// Read-only questions about the component tree: does a node exist, which
// items lie below a folder, what are a node's children called.
#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/NodeNameOrder.h"
#include "KaQVAttData/manager/CAttDataMng.h"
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

namespace {

// The data node's name alone for the empty path, else the usual full path.
CString MakeLookupPath(const CAttDataNode& data, const CString& strPath)
{
    if (strPath.Compare("") == 0) return data.GetNodeName();
    return Paths::MakeFullPath(data, strPath);
}

}  // namespace

bool CIAttData::GetSubNodeNames(const CString& strPath, CStringArray& arrNames)
{
    arrNames.RemoveAll();
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return false;
    CAttDataNode* pData = pMng->GetDataNode();
    if (pData == nullptr) return false;
    const CString strLookupPath = MakeLookupPath(*pData, strPath);
    CTopXML* pTopXML = pMng->GetTopXML();
    if (pTopXML == nullptr) return false;
    CXMLComposite* pNode = KindCast<CXMLComposite>(pTopXML->GetNodeItem(strLookupPath, true));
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
