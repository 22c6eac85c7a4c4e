// The static facades over the one set of definitions of the process.
#include "KaQVSysData/SysData.h"

#include <memory>

#include "KaQVSysData/CSysDefReader.h"
#include "KaQVSysData/CSysDefTree.h"
#include "Trelis/CXMLComposite.h"

#ifndef KAQV_PROJECT_VERSION
#define KAQV_PROJECT_VERSION ""
#endif

namespace KAQV {
namespace {

// What the facades below share: the definitions, the last load error and the version text. m_pTree
// is filled at construction and only ever replaced by another tree, which lets Tree dereference it
// without a check.
struct CSysState {
    std::unique_ptr<CSysDefTree> m_pTree = std::make_unique<CSysDefTree>();
    CString m_strLastError;
    CString m_strUpVersion = KAQV_PROJECT_VERSION;
};

// Made on first use, so that callers running during the load of other
// libraries find it ready.
CSysState& State()
{
    static CSysState s_state;
    return s_state;
}

CSysDefTree& Tree() { return *State().m_pTree; }

// A copy of a template the caller keeps; null for null.
std::unique_ptr<CXMLBase> CopyTemplate(const CXMLComposite* pNode)
{
    // Clone only reads the node; it is not const in the node interface.
    return std::unique_ptr<CXMLBase>(pNode != nullptr ? const_cast<CXMLComposite*>(pNode)->Clone() : nullptr);
}

}  // namespace

CString CISysDetail::GetDefName(const CString& strPath)
{
    // The nearest folder decides alone: if its default name is empty the answer is empty, even
    // when a folder higher up has one.
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    return pNode != nullptr ? pNode->m_folder.m_strDefName : CString();
}

int CISysDetail::GetDefColor(const CString& strPath)
{
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    // A negative colour counts as none, just like 0.
    if (pNode == nullptr || pNode->m_folder.m_nDefColor <= 0) return 0;
    return pNode->m_folder.m_nDefColor;
}

bool CISysDetail::GetMainColor(const CString& strPath, int& nColor)
{
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    if (pNode == nullptr || pNode->m_folder.m_nMainColor <= 0) return false;
    nColor = pNode->m_folder.m_nMainColor;
    // A colour taken from a folder above the path is written but not claimed.
    return pNode == Tree().FindExact(strPath, false);
}

// Null has two causes here and in the two getters below: no folder was found, or the nearest one
// has no such template. Folders further up are not asked.
CXMLBase* CISysDetail::GetSysDescItem(const CString& strPath)
{
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    return pNode != nullptr ? pNode->m_pDesc.get() : nullptr;
}

CXMLBase* CISysDetail::GetSysSectItem(const CString& strPath)
{
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    return pNode != nullptr ? pNode->m_pSect.get() : nullptr;
}

CXMLBase* CISysDetail::GetDefDeLibItem(const CString& strPath)
{
    const CSysDefNode* pNode = Tree().FindNearest(strPath);
    return pNode != nullptr ? pNode->m_pDeLib.get() : nullptr;
}

CString CISysAtt::getIndexPath(const CString& strNamePath) { return Tree().ToIndexPath(strNamePath); }

CString CISysAtt::getNamePath(const CString& strIndexPath) { return Tree().ToNamePath(strIndexPath); }

CString CISysdata::GetUpVersion() { return State().m_strUpVersion; }

void CISysdata::SetUpVersion(const CString& strVersion) { State().m_strUpVersion = strVersion; }

bool CISysdata::LoadDefinitions(const CString& strPath)
{
    // A failed read leaves its tree partly filled, so the file goes into a fresh one and the
    // current definitions stay in use until it has been accepted.
    auto pTree = std::make_unique<CSysDefTree>();
    CSysDefReader reader;
    if (!reader.Read(strPath, *pTree)) {
        State().m_strLastError = reader.GetError();
        return false;
    }
    // This frees the old tree, and with it the templates that CISysDetail has handed out as plain
    // pointers.
    State().m_pTree = std::move(pTree);
    State().m_strLastError.Empty();
    return true;
}

CString CISysdata::GetLastError() { return State().m_strLastError; }

// The last load error stays as it is, so GetLastError still answers for the load before the
// clearing.
void CISysdata::ClearDefinitions() { State().m_pTree = std::make_unique<CSysDefTree>(); }

bool CISysdata::SetDefinition(const CString& strParentPath, const CSysDefFolder& folder)
{
    // On false the reason found by PutFolder is dropped; GetLastError speaks of loads only.
    return Tree().SetDefinition(strParentPath, folder);
}

bool CISysdata::SetTemplates(const CString& strPath, const CItemAttDesc* pDesc, const CItemAttSect* pSect,
                             const CItemDefDeLib* pDeLib)
{
    // With false as second argument the empty path finds nothing, so the top folder cannot be
    // given templates.
    CSysDefNode* pNode = Tree().FindExact(strPath, false);
    if (pNode == nullptr) return false;
    // The copies are all made before the first is stored, so one failed clone leaves the three old
    // templates in place.
    auto pNewDesc = CopyTemplate(pDesc);
    auto pNewSect = CopyTemplate(pSect);
    auto pNewDeLib = CopyTemplate(pDeLib);
    // A null argument is no failure: its copy is null too and clears that slot below. Only a null
    // clone of a node that was given counts as one.
    const bool bCopied = (pDesc == nullptr || pNewDesc != nullptr) &&
                         (pSect == nullptr || pNewSect != nullptr) &&
                         (pDeLib == nullptr || pNewDeLib != nullptr);
    if (!bCopied) return false;
    // Each assignment frees the template held before, which ends the life of pointers to it
    // obtained from CISysDetail.
    pNode->m_pDesc = std::move(pNewDesc);
    pNode->m_pSect = std::move(pNewSect);
    pNode->m_pDeLib = std::move(pNewDeLib);
    return true;
}

bool CISysdata::GetDefinition(const CString& strPath, CSysDefFolder& folder)
{
    const CSysDefNode* pNode = Tree().FindExact(strPath, false);
    if (pNode == nullptr) return false;
    folder = pNode->m_folder;
    return true;
}

void CISysdata::GetFolderPaths(CStringArray& arrPaths)
{
    // CollectPaths only appends, so the caller's old entries have to go first.
    arrPaths.RemoveAll();
    Tree().CollectPaths(arrPaths);
}

CString CISysdata::GetTopName() { return Tree().GetTopName(); }

bool CISysdata::SetTopName(const CString& strName) { return Tree().SetTopName(strName); }

}  // namespace KAQV
