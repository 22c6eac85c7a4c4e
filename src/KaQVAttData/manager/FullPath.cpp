#include "KaQVAttData/manager/FullPath.h"

#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace KAQV::Paths {

CString MakeFullPath(const CAttDataNode& data, const CString& strPath)
{
    return data.GetNodeName() + "\\" + strPath;
}

// Data node first, then the document: without a data node the document object
// is not even asked for.
CXMLBase* ResolveNode(const CString& strPath)
{
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return nullptr;
    CAttDataNode* pData = pMng->GetDataNode();
    if (pData == nullptr) return nullptr;
    const CString strFullPath = MakeFullPath(*pData, strPath);
    CTopXML* pTopXML = pMng->GetTopXML();
    if (pTopXML == nullptr) return nullptr;
    return pTopXML->GetNodeItem(strFullPath, true);
}

}  // namespace KAQV::Paths
