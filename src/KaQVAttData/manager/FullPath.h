// Component paths to nodes. A component path names a node below the data
// node; its full path in the document is the data node's name, "\\", then the
// component path unchanged. Every operation that looks a component path up,
// or hands one to the document, goes through here.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/hostlibs/NodePaths.h"

class CAttDataMng;
class CAttDataNode;

namespace KAQV::Paths {

// The data node's name, the separator, strPath as given (nothing trimmed).
KAQVATTDATA_INTERNAL CString MakeFullPath(const CAttDataNode& data, const CString& strPath);

// Where component paths are looked up: a manager's data node and document.
class KAQVATTDATA_INTERNAL CResolver {
public:
    // The data node of pMng, then its document, in that order: without a data
    // node the document is not even asked for. False when pMng is null or
    // either is missing (the resolver is then not to be used).
    bool Open(CAttDataMng* pMng);
    // The same for the process-wide manager.
    bool Open();

    const CAttDataNode& Data() const { return *m_pData; }
    CTopXML& Document() const { return *m_pDoc; }
    // The full path of component path strPath.
    CString FullPath(const CString& strPath) const;
    // The node at full path strFullPath, looked up by names; null when none.
    CXMLBase* FindFull(const CString& strFullPath) const;
    // The node at component path strPath; null when none.
    CXMLBase* Find(const CString& strPath) const { return FindFull(FullPath(strPath)); }

private:
    CAttDataNode* m_pData = nullptr;
    CTopXML* m_pDoc = nullptr;
};

// The node of any class at component path strPath in the process-wide
// manager's document, or null when any step fails.
KAQVATTDATA_INTERNAL CXMLBase* ResolveNode(const CString& strPath);

}  // namespace KAQV::Paths
