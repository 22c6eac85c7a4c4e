#include "Trelis/CTopXML.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>

#include "Trelis/CProgress.h"
#include "Trelis/DocContext.h"
#include "Trelis/FileEncoding.h"
#include "Trelis/NodeState.h"
#include "Trelis/TrelisIO.h"
#include "platform/AtomicFile.h"
#include "platform/FileBytes.h"
#include "platform/Mbcs.h"

namespace {

// Declaration and DOCTYPE are kept so that they can be checked; text outside
// the root is kept (parse_fragment) so that it can be refused. References are
// expanded by our own decoding, which refuses what XML refuses.
constexpr unsigned kParseFlags = pugi::parse_fragment | pugi::parse_declaration | pugi::parse_doctype | pugi::parse_cdata;

bool Named(pugi::xml_node node, const char* pszName) { return std::strcmp(node.name(), pszName) == 0; }

// Splits a path on "\\" (multibyte-aware); every component is kept, empty ones too.
CStringArray SplitPath(const CString& strPath)
{
    CStringArray arrParts;
    for (std::string_view part : platform::MbSplit(strPath.View(), '\\')) arrParts.Add(CString(part));
    return arrParts;
}

// A deep copy of any node: composites clone themselves, other nodes copy their data.
CXMLBase* CopyOf(CXMLBase* pSource)
{
    if (CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pSource)) return pComposite->Clone();
    CObject* pObject = pSource->CreateNew();
    CXMLBase* pCopy = KindCast<CXMLBase>(pObject);
    if (pCopy == nullptr) {
        delete pObject;
        return nullptr;
    }
    pCopy->CopyData(pSource);
    return pCopy;
}

}  // namespace

CTopXML::CTopXML(CXMLComposite* pTop) : m_pTop(pTop) {}

CTopXML::~CTopXML() = default;

CString CTopXML::GetFileName() const { return m_strFileName; }

CString CTopXML::GetLastError() const { return m_strLastError; }

bool CTopXML::InitXMLData(const CString& strPath, bool)
{
    std::string strError;
    if (!Load(strPath.Str(), strError)) {
        m_strLastError = CString(std::move(strError));
        return false;
    }
    m_strFileName = strPath;
    m_strLastError.Empty();
    return true;
}

std::string CTopXML::Where(const std::string& strPath, std::size_t nOffset, const std::string& strWhy)
{
    // The parsed buffer has been cut up by the parser: count on a fresh copy.
    std::string strBytes;
    std::string strIgnored;
    int nLine = 0;
    int nColumn = 0;
    if (platform::ReadFileBytes(strPath, strBytes, strIgnored) && trelis_impl::ConvertToGbk(strBytes, strIgnored, nLine, nColumn))
        trelis_impl::LineColumn(strBytes, nOffset, nLine, nColumn);
    return strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) + ": " + strWhy;
}

bool CTopXML::Load(const std::string& strPath, std::string& strError)
{
    if (m_pTop == nullptr) return (strError = "the document has no top node"), false;
    if (strPath.empty()) return (strError = "no file name"), false;
    std::string strBytes;
    std::string strWhy;
    if (!platform::ReadFileBytes(strPath, strBytes, strWhy)) return (strError = strPath + ": cannot be read: " + strWhy), false;
    if (strBytes.empty()) return (strError = strPath + ": the file is empty"), false;
    int nLine = 0;
    int nColumn = 0;
    if (!trelis_impl::ConvertToGbk(strBytes, strWhy, nLine, nColumn)) {
        strError = strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) + ": " + strWhy;
        return false;
    }
    if (const void* pNul = std::memchr(strBytes.data(), '\0', strBytes.size())) {
        trelis_impl::LineColumn(strBytes, static_cast<const char*>(pNul) - strBytes.data(), nLine, nColumn);
        strError = strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) +
                   ": a zero byte, which XML cannot carry";
        return false;
    }
    const char* pBuf = strBytes.data();
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer_inplace(strBytes.data(), strBytes.size(), kParseFlags, pugi::encoding_utf8);
    if (!result) return (strError = Where(strPath, static_cast<std::size_t>(result.offset), std::string("not well-formed XML: ") + result.description())), false;

    pugi::xml_node root;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        const char* pAt = node.type() == pugi::node_element ? node.name() - 1 : node.value();
        std::size_t nAt = pAt >= pBuf && pAt < pBuf + strBytes.size() ? static_cast<std::size_t>(pAt - pBuf) : 0;
        switch (node.type()) {
        case pugi::node_declaration:
            if (node != doc.first_child() || strBytes.compare(0, 5, "<?xml") != 0)
                return (strError = Where(strPath, nAt, "the XML declaration must open the file")), false;
            if (std::strcmp(node.attribute("version").value(), "1.0") != 0)
                return (strError = Where(strPath, 0, "only XML version 1.0 is read")), false;
            break;
        case pugi::node_element:
            if (root) return (strError = Where(strPath, nAt, "a second root element")), false;
            root = node;
            break;
        case pugi::node_doctype:
            return (strError = Where(strPath, 0, "a DOCTYPE, which this format does not allow")), false;
        default:
            return (strError = Where(strPath, nAt, "text outside the root element")), false;
        }
    }
    if (!root) return (strError = strPath + ": no root element"), false;
    std::size_t nRootAt = static_cast<std::size_t>(root.name() - 1 - pBuf);
    if (!Named(root, "node"))
        return (strError = Where(strPath, nRootAt, "the root element is <" + std::string(root.name()) + ">, not a file of this format")), false;
    pugi::xml_attribute format = root.attribute("format");
    if (!format) return (strError = Where(strPath, nRootAt, "the root element has no format=\"1\": not a file of this format")), false;
    if (std::strcmp(format.value(), "1") != 0)
        return (strError = Where(strPath, nRootAt, "format " + std::string(format.value()) + " is not supported")), false;
    CString strClass;
    CTrelisIO::ReadAttribute(root.internal_object(), "class", strClass);
    CString strTopClass = m_pTop->GetClassIndex();
    if (strClass != strTopClass)
        return (strError = Where(strPath, nRootAt, "the root node is of class '" + strClass.Str() + "', expected '" + strTopClass.Str() + "'")), false;

    CObject* pObject = m_pTop->CreateNew();
    CXMLComposite* pFresh = KindCast<CXMLComposite>(pObject);
    if (pFresh == nullptr) {
        delete pObject;
        return (strError = "no node of the top node's class could be made"), false;
    }
    trelis_impl::CLoadDoc load(&doc, pBuf, root.internal_object());
    load.m_nBufSize = strBytes.size();
    CProgress::Report(false, 0, load.m_nBufSize);
    CDomNode pRoot(root.internal_object());
    bool bOk = pFresh->Serialize(pRoot, &load, true, true);
    if (!bOk) {
        delete pFresh;
        if (!load.HasError()) return (strError = strPath + ": the top node refused the file"), false;
        std::size_t nAt = load.m_pErrAt != nullptr ? static_cast<std::size_t>(load.m_pErrAt - pBuf) : 0;
        return (strError = Where(strPath, nAt, load.m_strWhy)), false;
    }
    CProgress::Report(false, load.m_nBufSize, load.m_nBufSize);
    m_pTop->SwapContent(pFresh);
    delete pFresh;  // now holding the former tree
    return true;
}

bool CTopXML::SaveXMLData(const CString& strPath)
{
    std::string strError;
    if (!Save(strPath.Str(), strError)) {
        m_strLastError = CString(std::move(strError));
        return false;
    }
    m_strFileName = strPath;
    m_strLastError.Empty();
    return true;
}

bool CTopXML::Save(const std::string& strPath, std::string& strError)
{
    if (m_pTop == nullptr) return (strError = "the document has no top node"), false;
    if (strPath.empty()) return (strError = "no file name"), false;
    platform::CAtomicFile file;
    if (!file.Open(strPath)) return (strError = strPath + ": " + file.GetError()), false;
    CXMLWriter writer(&file);
    writer.Declaration();
    trelis_impl::CSaveDoc save(writer, m_pTop);
    CDomNode pNode;
    // The top must have written exactly its one, closed element.
    bool bOk = m_pTop->Serialize(pNode, &save, false, true) && writer.OpenNodes() == 0 && writer.NodesBegun() > 0;
    if (!bOk || !writer.Flush()) {
        if (writer.Failed()) strError = strPath + ": " + file.GetError();
        else strError = strPath + ": " + (save.m_strWhy.empty() ? std::string("the top node could not be written") : save.m_strWhy);
        file.Abort();
        return false;
    }
    if (!file.Commit()) return (strError = strPath + ": " + file.GetError()), false;
    return true;
}

CXMLBase* CTopXML::GetNodeItem(const CString& strPath, bool bByName)
{
    if (m_pTop == nullptr) return nullptr;
    CStringArray arrParts = SplitPath(strPath);
    return m_pTop->GetItemsByDir(arrParts, bByName);
}

CString CTopXML::Copy(const CString& strFrom, const CString& strTo, const CString& strName)
{
    CXMLBase* pSource = GetNodeItem(strFrom, true);
    CXMLComposite* pTarget = dynamic_cast<CXMLComposite*>(GetNodeItem(strTo, true));
    if (pSource == nullptr || pTarget == nullptr) return CString();
    CXMLBase* pCopy = CopyOf(pSource);
    if (pCopy == nullptr) return CString();
    CString strUnique = pTarget->GetUniqueName(strName.IsEmpty() ? pSource->GetNodeName() : strName, false);
    pCopy->SetNodeName(strUnique);
    if (pTarget->IsIndexRepeat(pCopy->GetNodeIndex())) pCopy->SetNodeIndex(pTarget->GetUniqueIndex());
    pTarget->Add(pCopy);
    return strUnique;
}

bool CTopXML::Delete(const CString& strPath)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr) return false;
    CXMLComposite* pParent = dynamic_cast<CXMLComposite*>(pNode->GetParent());
    return pParent != nullptr && pParent->Remove(pNode, true);
}

bool CTopXML::ReSetName(const CString& strPath, const CString& strName)
{
    CXMLBase* pNode = GetNodeItem(strPath, true);
    if (pNode == nullptr) return false;
    pNode->SetNodeName(strName);
    return true;
}
