/*
 * Builds full document paths from component paths and looks nodes up by them. The lookups
 * dereference the pointers that Open sets, so they need an Open that returned true.
 */
#include "KaQVAttData/manager/FullPath.h"

#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace KAQV::Paths {

CString MakeFullPath(const CAttDataNode& data, const CString& strPath)
{
    // With data node "D", "a\b" gives "D\a\b", and an empty path gives "D\" with its separator.
    return data.GetNodeName() + Trelis::kPathSeparator + strPath;
}

bool CResolver::Open(CAttDataMng* pMng)
{
    // Cleared first, so a failed reopening can't leave the previous manager's document in use.
    m_pData = nullptr;
    m_pDoc = nullptr;
    if (pMng == nullptr) return false;
    m_pData = pMng->GetDataNode();
    if (m_pData == nullptr) return false;
    m_pDoc = pMng->GetTopXML();
    return m_pDoc != nullptr;
}

bool CResolver::Open() { return Open(CAttDataMng::instance()); }

CString CResolver::FullPath(const CString& strPath) const { return MakeFullPath(*m_pData, strPath); }

CXMLBase* CResolver::FindFull(const CString& strFullPath) const
{
    return m_pDoc->GetNodeItem(strFullPath, true);
}

CXMLBase* ResolveNode(const CString& strPath)
{
    CResolver resolver;
    return resolver.Open() ? resolver.Find(strPath) : nullptr;
}

}  // namespace KAQV::Paths
