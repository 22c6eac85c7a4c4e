/*
 * Finds, copies, deletes and renames nodes of a tree by path. Each edit resolves its paths by name
 * through GetNodeItem, then works on the nodes found. Failure comes back as null, false or an
 * empty string, without touching the last-error text. The top node is borrowed, so the destructor
 * leaves it alone.
 */
#include "Trelis/CTopXML.h"

#include <memory>

#include "Trelis/NodePath.h"
#include "platform/Mbcs.h"

namespace {

// A deep copy of any node: composites clone themselves, other nodes copy their data.
CXMLBase* CopyOf(CXMLBase* pSource)
{
    if (CXMLComposite* pComposite = KindCast<CXMLComposite>(pSource)) return pComposite->Clone();
    CObject* pObject = pSource->CreateNew();
    CXMLBase* pCopy = KindCast<CXMLBase>(pObject);
    // An object that is no node cannot take the data, so it is deleted here rather than leaked.
    if (pCopy == nullptr) {
        delete pObject;
        return nullptr;
    }
    pCopy->CopyData(pSource);
    return pCopy;
}

}  // namespace

CTopXML::CTopXML(CXMLComposite* pTop) : m_pTop(pTop) {}

bool CTopXML::IsPathName(const CString& strName) { return !platform::MbEndsInLeadByte(strName.View()); }

CTopXML::~CTopXML() = default;

CString CTopXML::GetFileName() const { return m_strFileName; }

CString CTopXML::GetLastError() const { return m_strLastError; }

CXMLBase* CTopXML::GetNodeItem(const CString& strPath, bool bByName)
{
    if (m_pTop == nullptr) return nullptr;
    CStringArray arrParts;
    arrParts.Data() = Trelis::SplitPath(strPath);
    return m_pTop->GetItemsByDir(arrParts, bByName);
}

CString CTopXML::Copy(const CString& strFrom, const CString& strTo, const CString& strName)
{
    CXMLBase* pSource = GetNodeItem(strFrom, true);
    CXMLComposite* pTarget = KindCast<CXMLComposite>(GetNodeItem(strTo, true));
    if (pSource == nullptr || pTarget == nullptr) return CString();
    CString strUnique = pTarget->GetUniqueName(strName.IsEmpty() ? pSource->GetNodeName() : strName, false);
    // Tested on the final name and before the copy is made, so a refusal leaves nothing to undo.
    if (!IsPathName(strUnique)) return CString();
    std::unique_ptr<CXMLBase> pCopy(CopyOf(pSource));
    if (pCopy == nullptr) return CString();
    pCopy->SetNodeName(strUnique);
    if (pTarget->IsIndexRepeat(pCopy->GetNodeIndex())) pCopy->SetNodeIndex(pTarget->GetUniqueIndex());
    // When Add refuses, the unique_ptr still holds the copy and deletes it on return.
    if (!pTarget->Add(pCopy.get())) return CString();
    static_cast<void>(pCopy.release());  // the target owns it now
    return strUnique;
}

bool CTopXML::Delete(const CString& strPath)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr) return false;
    CXMLComposite* pParent = KindCast<CXMLComposite>(pNode->GetParent());
    // A node without a composite parent is not removed, and the answer is false.
    return pParent != nullptr && pParent->Remove(pNode, true);
}

bool CTopXML::ReSetName(const CString& strPath, const CString& strName)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr || !IsPathName(strName)) return false;
    pNode->SetNodeName(strName);
    return true;
}
