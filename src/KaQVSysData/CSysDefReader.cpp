/*
 * Loads a definition file into a temporary node tree, then walks it depth first and copies what it
 * finds into the caller's CSysDefTree. Read checks the document, ReadTop the format mark and top
 * name, and ReadChildren sends each child to ReadFolder or TakeTemplate; ReadFolder calls
 * ReadChildren again for the level below. The first failure ends the walk: Fail stores the message
 * and its false is passed up unchanged. What was already put into the tree is not taken back here,
 * so a caller can't count on an untouched tree after false.
 */
#include "KaQVSysData/CSysDefReader.h"

#include <charconv>
#include <memory>
#include <system_error>

#include "KaQVSysData/SysNodes.h"
#include "KaQVSysData/SysPath.h"
#include "Trelis/CTopXML.h"

namespace KAQV {
namespace {

// Strict decimal integer: optional '-', digits, nothing else, in int range.
// A check as much as a reading: a definition that is not such a number is
// refused, where platform::ParseInt would read "7x" as 7.
bool ReadWholeInt(const CString& strText, int& nValue)
{
    // "-12" is accepted; "", "+7" and " 7" are refused, as is a number beyond int. "7x" is refused
    // because parsing stops before the end, yet nValue has already become 7, so the value counts
    // only when the result is true.
    const std::string_view text = strText.View();
    const auto result = std::from_chars(text.data(), text.data() + text.size(), nValue);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

bool CSysDefReader::Read(const CString& strPath, CSysDefTree& tree)
{
    m_strFile = strPath;
    m_strError.Empty();
    CObject* pObject = CXMLComposite::CreateObject();
    // The cast comes back null both when creation failed and when the object is of another class;
    // the delete below covers the second case and does nothing in the first.
    std::unique_ptr<CXMLComposite> pTop(KindCast<CXMLComposite>(pObject));
    if (pTop == nullptr) {
        delete pObject;
        return Fail(CString(), "out of memory");
    }
    // Declared after pTop, so it is destroyed first, while the node it was given still exists.
    CTopXML doc(pTop.get());
    if (!doc.InitXMLData(strPath, false)) {
        // The document's own description names the file already.
        const CString strWhy = doc.GetLastError();
        // Fail puts the file name in front, so it is used only when the description doesn't begin
        // with it; otherwise the name would appear twice.
        if (strWhy.Left(strPath.GetLength()) != strPath) return Fail(CString(), strWhy);
        m_strError = strWhy;
        return false;
    }
    return ReadTop(*pTop, tree);
}

bool CSysDefReader::ReadTop(CXMLComposite& top, CSysDefTree& tree)
{
    CString strFormat;
    if (!top.GetAttText(kAttFormat, strFormat) || strFormat != "1") {
        return Fail(CString(),
                    "not a system-definition file (no attribute text SysDefFormat = 1 on the top node)");
    }
    if (!tree.SetTopName(top.GetNodeName())) {
        return Fail(CString(), "the top node's name is empty or holds a backslash");
    }
    // Depth 0 and the empty path stand for the top node itself.
    return ReadChildren(top, tree.Top(), 0, CString());
}

bool CSysDefReader::ReadChildren(CXMLComposite& node, CSysDefNode& target, int nDepth, const CString& strPath)
{
    for (int i = 0; i < node.GetChildCount(); ++i) {
        CXMLBase* pChild = node.GetChildAt(i);
        CXMLComposite* pComposite = KindCast<CXMLComposite>(pChild);
        // Tested before the folder case, since a template can be a composite too: TakeTemplate
        // clones it as one.
        const bool bTemplate = KindCast<CItemAttDesc>(pChild) != nullptr ||
                               KindCast<CItemAttSect>(pChild) != nullptr ||
                               KindCast<CItemDefDeLib>(pChild) != nullptr;
        if (bTemplate) {
            if (nDepth == 0) return Fail(strPath, "the top node cannot hold system-node templates");
            if (!TakeTemplate(*pChild, target, strPath)) return false;
        } else if (pComposite != nullptr && pComposite->GetClassIndex().IsEmpty()) {
            if (!ReadFolder(*pComposite, target, nDepth, strPath)) return false;
        } else {
            const CString strClass = pChild != nullptr ? pChild->GetClassIndex() : CString();
            return Fail(strPath, "a node of class " + strClass + " is neither a folder nor a template");
        }
    }
    return true;
}

bool CSysDefReader::ReadFolder(CXMLComposite& node, CSysDefNode& parent, int nParentDepth,
                               const CString& strParentPath)
{
    CSysDefFolder folder;
    folder.m_strNodeName = node.GetNodeName();
    folder.m_strNodeIndex = node.GetNodeIndex();
    const CString strPath = Trelis::ChildPath(strParentPath, folder.m_strNodeName);
    CString strDefName;
    if (node.GetAttText(kAttDefName, strDefName)) folder.m_strDefName = strDefName;
    // A missing colour attribute keeps the value the folder was constructed with; only a malformed
    // one stops the reading.
    if (!ReadColor(node, kAttDefColor, folder.m_nDefColor, strPath)) return false;
    if (!ReadColor(node, kAttMainColor, folder.m_nMainColor, strPath)) return false;
    CString strWhy;
    // The folder is put in before its children are read, because they are stored straight into the
    // node returned here. A refusal is reported under the parent's path.
    CSysDefNode* pTarget = CSysDefTree::PutFolder(parent, nParentDepth, folder, false, strWhy);
    if (pTarget == nullptr) return Fail(strParentPath, strWhy);
    return ReadChildren(node, *pTarget, nParentDepth + 1, strPath);
}

bool CSysDefReader::TakeTemplate(CXMLBase& node, CSysDefNode& target, const CString& strPath)
{
    // The caller passes only the three template classes, so a node that is neither of the two
    // tested below belongs in this slot.
    std::unique_ptr<CXMLBase>* pSlot = &target.m_pDeLib;
    if (CItemAttDesc* pDesc = KindCast<CItemAttDesc>(&node)) {
        CStringArray arrAtt;
        pDesc->GetAttList(arrAtt);
        // Eight entries make two records and pass, six are refused, and an empty list passes.
        if (arrAtt.GetSize() % 4 != 0) {
            return Fail(strPath, "the attribute list is not made of whole records of four");
        }
        pSlot = &target.m_pDesc;
    } else if (KindCast<CItemAttSect>(&node) != nullptr) {
        pSlot = &target.m_pSect;
    }
    // A node holds at most one template of each class; a second is an error and doesn't replace
    // the first.
    if (*pSlot != nullptr) return Fail(strPath, "two templates of class " + node.GetClassIndex());
    CXMLComposite* pComposite = KindCast<CXMLComposite>(&node);
    // A clone is needed because the loaded tree, this node included, is destroyed when Read
    // returns.
    pSlot->reset(pComposite != nullptr ? pComposite->Clone() : nullptr);
    if (*pSlot == nullptr) return Fail(strPath, "out of memory");
    return true;
}

bool CSysDefReader::ReadColor(CXMLBase& node, const char* pszName, int& nColor, const CString& strPath)
{
    CString strText;
    // An absent attribute is no error, and nColor is left as it was.
    if (!node.GetAttText(pszName, strText)) return true;
    if (ReadWholeInt(strText, nColor)) return true;
    return Fail(strPath, CString(pszName) + " is not a decimal integer: " + strText);
}

bool CSysDefReader::Fail(const CString& strPath, const CString& strWhat)
{
    // Gives for example "defs.xml: folder A: two templates of class X"; the folder part is dropped
    // for the top node, whose path is empty.
    m_strError = m_strFile + ": ";
    if (!strPath.IsEmpty()) m_strError += "folder " + strPath + ": ";
    m_strError += strWhat;
    return false;
}

}  // namespace KAQV
