// Creating, naming, copying, renaming and deleting nodes of the component tree.
// Unique names and node indexes are the parent composite's; the copy, rename
// and delete themselves are the document's.
#include <memory>
#include <new>

#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/facade/SystemCopies.h"
#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/Texts.h"

namespace KAQV {

namespace {

// The composite at component path strParentPath, or null.
CXMLComposite* FindParent(const CString& strParentPath)
{
    return KindCast<CXMLComposite>(Paths::ResolveNode(strParentPath));
}

// The caller's name; else the definitions' default for the place; else "新构件".
CString ChooseBaseName(const CString& strParentPath, CString strName)
{
    if (strName.IsEmpty()) {
        strName = CISysDetail::GetDefName(strParentPath);
    }
    if (strName.IsEmpty()) {
        strName = Texts::kNewItemBase;
    }
    return strName;
}

}  // namespace

CString CIAttData::AddNewItem(CString strParentPath, CString strName, bool bNameFlag)
{
    CXMLComposite* pParent = FindParent(strParentPath);
    if (pParent == nullptr) {
        return CString();
    }
    std::unique_ptr<CAttDataItem> pItem(new (std::nothrow) CAttDataItem);
    if (pItem == nullptr) {
        return CString();
    }
    // Asked while the new item is not yet a child, so it takes no part in either.
    CString strUnique = pParent->GetUniqueName(ChooseBaseName(strParentPath, strName), bNameFlag);
    if (!CTopXML::IsPathName(strUnique)) {
        return CString();
    }
    const CString strIndex = pParent->GetUniqueIndex();
    if (pItem->GetItemName().IsEmpty()) {
        pItem->SetItemName(Texts::kNewNodeItemName);
    }
    pItem->SetNodeName(strUnique);
    pItem->SetNodeIndex(strIndex);

    // The item is made whole before it joins the tree, so that a lack of
    // memory on the way leaves the tree as it was. All three templates are
    // fetched before any copy is attached.
    CXMLBase* pDesc = CISysDetail::GetSysDescItem(strParentPath);
    CXMLBase* pSect = CISysDetail::GetSysSectItem(strParentPath);
    CXMLBase* pDeLib = CISysDetail::GetDefDeLibItem(strParentPath);
    // An item without the copies it should have is no new item: nothing is added.
    if (!AttachSystemCopy(*pItem, pDesc) || !AttachSystemCopy(*pItem, pSect) ||
        !AttachSystemCopy(*pItem, pDeLib)) {
        return CString();
    }
    // A refused child would be lost: keep it out of the tree and say so.
    if (!pParent->Add(pItem.get())) {
        return CString();
    }
    static_cast<void>(pItem.release());  // the parent owns it now
    return strUnique;
}

CString CIAttData::GetUniqueName(CString strParentPath, CString strName)
{
    CXMLComposite* pParent = FindParent(strParentPath);
    if (pParent == nullptr) {
        return CString();
    }
    return pParent->GetUniqueName(ChooseBaseName(strParentPath, strName));
}

CString CIAttData::Copy(CString strPath1, CString strPath2, CString strThird)
{
    Paths::CResolver resolver;
    if (!resolver.Open()) {
        return CString();
    }
    return resolver.Document().Copy(resolver.FullPath(strPath1), resolver.FullPath(strPath2), strThird);
}

CString CIAttData::ReSetName(CString strPath, CString strNewName)
{
    Paths::CResolver resolver;
    if (!resolver.Open()) {
        return CString();
    }
    const CString strFull = resolver.FullPath(strPath);
    CXMLBase* pNode = resolver.FindFull(strFull);
    if (pNode == nullptr) {
        return CString();
    }
    CXMLComposite* pParent = KindCast<CXMLComposite>(pNode->GetParent());
    if (pParent == nullptr) {
        return CString();
    }
    // No default is substituted here: an empty name goes to the parent as it is.
    CString strUnique = pParent->GetUniqueName(strNewName, false);
    if (!resolver.Document().ReSetName(strFull, strUnique)) {
        return CString();  // a name no path can name
    }
    return strUnique;
}

bool CIAttData::Delete(CString strPath)
{
    Paths::CResolver resolver;
    return resolver.Open() && resolver.Document().Delete(resolver.FullPath(strPath));
}

}  // namespace KAQV
