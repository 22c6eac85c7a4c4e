// Read-only questions about the component tree: does a node exist, which
// items lie below a folder, what are a node's children called.
#include <vector>

#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/NodeFacts.h"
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
    std::vector<CXMLBase*> arrChildren;
    if (!SubNodesOf(resolver.FindFull(strLookupPath), arrChildren)) return false;
    for (CXMLBase* pChild : arrChildren) arrNames.Add(pChild->GetNodeName());
    return true;
}

// The facade has no data to copy.
CIAttData& CIAttData::operator=(const CIAttData&) { return *this; }

}  // namespace KAQV
