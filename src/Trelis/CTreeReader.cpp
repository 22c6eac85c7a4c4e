#include "Trelis/CTreeReader.h"

#include <memory>
#include <vector>

#include "Trelis/CNodeArchive.h"
#include "Trelis/CNodeArena.h"
#include "Trelis/CNodeBuilder.h"
#include "Trelis/CProgress.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/Failure.h"
#include "Trelis/FieldRules.h"
#include "Trelis/FileEncoding.h"
#include "Trelis/XmlText.h"

namespace Trelis {
namespace {

using EItem = CXmlReader::EItem;

// Quoted names in messages are cut to this many bytes.
constexpr std::size_t kMaxQuoted = 40;

// Builds the tree from the reader's items; keeps the first failure of each
// rank. A zero byte outranks a fault of the XML, which outranks a fault of
// what lies outside the root, which outranks a fault of the tree. Its
// scratch space lives as long as the load.
class CTreeReader final : public CNodeArchive {
public:
    CTreeReader(CXmlReader& rReader, const std::string& strPath)
        : CNodeArchive(true), m_reader(rReader), m_strPath(strPath)
    {
    }
    bool ReadOwn(CXMLBase& rNode) override;
    bool ReadChildren(CXMLComposite& rTop) override;
    bool WriteOwn(CXMLBase&) override { return false; }
    bool WriteChildren(CXMLComposite&) override { return false; }

    // Reads the file into rTop; false with the first failure of the highest rank in strError.
    bool Run(CXMLComposite& rTop, std::string& strError);

private:
    enum EPin { kPinNode, kPinSmall };

    void Pull();
    bool Fail(unsigned long long nAt, std::string strWhy);
    bool FailHere(const char* pAt, std::string strWhy)
    {
        return Fail(m_reader.OffsetOf(pAt), std::move(strWhy));
    }
    std::string At(unsigned long long nAt, const std::string& strWhy);
    void TopFail(unsigned long long nAt, const std::string& strWhy);
    bool IsStartOf(const char* pszName) const
    {
        return m_eItem == CXmlReader::kStart && m_reader.Name() == pszName;
    }
    bool DecodeField(const CXmlAttr& attr, bool bHex, std::string& strOut);
    bool ReadFields(EElement eElement, std::string* arrOut);
    bool ReadSmall(EElement eElement, std::string* arrOut);
    // The att elements at hand (unless !bMore) added to m_atts, which becomes atts.
    bool ReadAttTexts(unsigned long long nAt, CTextPack& atts, bool bMore);
    bool ReadDataList();
    bool ReadChild(std::vector<CXMLComposite*>& arrStack);
    std::string ZeroRun(unsigned long long nAt) const;
    std::string EndsInside(const std::string& strWhy);
    bool RefuseChild();
    bool ReadClass(CString& strClass);
    bool PassOverOwn();
    void Root(CXMLComposite& rTop);
    enum EVersion { kVersion10, kVersionOther, kVersionNone };
    EVersion Version() const;
    void CheckPseudoAttributes();
    void CheckVersion(bool bMore);
    bool ReadTopLevel(CXMLComposite& rTop);

    CXmlReader& m_reader;
    const std::string& m_strPath;
    EItem m_eItem = CXmlReader::kSkipped;
    bool m_bTagUnread = false;  // m_eItem is a start tag its node has not read
    bool m_bIsRoot = false;
    bool m_bChildFollows = false;  // after ReadOwn: m_eItem is the element's first node child
    std::string m_strSyntax;
    // A failure of the system met while reading (no GBK converter): no fault of the file, it outranks them.
    std::string m_strSystem;
    std::string m_strTop;
    std::string m_strTree;
    std::string m_strNoName;
    std::unique_ptr<CXMLComposite> m_pFresh;
    // The open nodes of the read and where their elements start, for a file that ends inside them.
    std::vector<CXMLComposite*> m_arrStack;
    std::vector<unsigned long long> m_arrOpenAt;
    const std::string* m_pReadingName = nullptr;  // the name of the node whose own element is being read
    unsigned long long m_nReadingAt = 0;
    unsigned long long m_nRootAt = 0;
    bool m_bBuilt = false;
    bool m_bVersionPending = false;  // the declaration, left open, has had no version yet
    // The declaration last read at the top opened the file: what continues it
    // is checked too (a later one is a fault of its own, whatever it holds).
    bool m_bFirstDeclaration = false;
    unsigned m_nPseudoSeen = 0;    // its pseudo-attributes so far, one bit each
    int m_nPseudoLast = -1;        // the rank of the last of them
    std::string m_strDeclaration;  // its first fault, which outranks every other outside the root
    // Scratch of this load, kept between nodes so that a node costs no
    // allocation beyond its own blocks.
    CTextPack::CBuilder m_atts;
    CTextPack::CBuilder m_data;
    CNodeBuilder::CClassMemo m_classMemo;
    std::string m_strValue;
};

void CTreeReader::Pull()
{
    m_eItem = m_reader.Next();
    if (m_eItem != CXmlReader::kFailed || !m_strSyntax.empty()) return;
    if (m_reader.Status() == EXmlStatus::NoConverter) {
        m_strSystem = m_strPath + ": " + GbkUnavailableWhy();
        return;
    }
    unsigned long long nAt = m_reader.ErrorOffset();
    bool bZero = m_reader.Status() == EXmlStatus::ZeroByte;
    std::string strWhy =
        bZero ? ZeroRun(nAt) : std::string("not well-formed XML: ") + XmlStatusText(m_reader.Status());
    if (!bZero && nAt + 1 >= m_reader.Total()) strWhy = EndsInside(strWhy);
    m_strSyntax = At(nAt, strWhy);
    // A zero byte anywhere in the file is the fault reported.
    if (!bZero && m_reader.FindZeroByte())
        m_strSyntax = At(m_reader.ErrorOffset(), ZeroRun(m_reader.ErrorOffset()));
}

// "a zero byte", or "a run of N zero bytes" (a copy that stopped part-way writes such runs).
std::string CTreeReader::ZeroRun(unsigned long long nAt) const
{
    const std::string_view window = m_reader.WindowFrom(nAt);
    const std::size_t nRun = std::min(window.find_first_not_of('\0'), window.size());
    if (nRun < 2) return XmlStatusText(EXmlStatus::ZeroByte);
    return "a run of " + std::to_string(nRun) + (m_reader.WindowFrom(nAt + nRun).empty() ? " or more" : "") +
           " zero bytes, which XML cannot carry";
}

// A fault at the file's last byte: the file ends inside the innermost open node element.
std::string CTreeReader::EndsInside(const std::string& strWhy)
{
    if (m_pReadingName == nullptr && m_arrOpenAt.empty()) return strWhy;
    const unsigned long long nOpenAt = m_pReadingName != nullptr ? m_nReadingAt : m_arrOpenAt.back();
    std::string strName =
        m_pReadingName != nullptr ? *m_pReadingName : m_arrStack.back()->GetNodeName().Str();
    if (strName.size() > kMaxQuoted) strName = strName.substr(0, kMaxQuoted) + "...";
    std::string strWhere = "at byte " + std::to_string(nOpenAt);
    if (!m_reader.WindowFrom(nOpenAt).empty()) {
        int nLine = 0;
        int nColumn = 0;
        m_reader.LineColumn(nOpenAt, nLine, nColumn);
        strWhere = "at line " + std::to_string(nLine);
    }
    return "the file ends inside <node name=\"" + strName + "\"> opened " + strWhere +
           ": it may have been cut short (" + strWhy + ")";
}

std::string CTreeReader::At(unsigned long long nAt, const std::string& strWhy)
{
    int nLine = 0;
    int nColumn = 0;
    m_reader.LineColumn(nAt, nLine, nColumn);
    return FaultAt(m_strPath, nLine, nColumn, strWhy);
}

bool CTreeReader::Fail(unsigned long long nAt, std::string strWhy)
{
    if (m_strTree.empty()) m_strTree = At(nAt, strWhy);
    return false;
}

void CTreeReader::TopFail(unsigned long long nAt, const std::string& strWhy)
{
    if (m_strTop.empty()) m_strTop = At(nAt, strWhy);
}

bool CTreeReader::DecodeField(const CXmlAttr& attr, bool bHex, std::string& strOut)
{
    const char* pErrAt = nullptr;
    std::string strWhy;
    bool bOk = bHex ? DecodeHex(attr.m_pValue, strOut, pErrAt, strWhy)
                    : DecodeWindowValue(attr.m_pValue, attr.m_nValue, strOut, pErrAt, strWhy);
    if (bOk) return true;
    if (DecodeFailedForNoConverter()) {
        if (m_strSystem.empty()) m_strSystem = m_strPath + ": " + strWhy;
        return false;
    }
    return FailHere(pErrAt, "attribute '" + Quoted(attr.m_name) + "': " + strWhy);
}

// The attributes of the start tag at hand into arrOut, by the rules of eElement.
bool CTreeReader::ReadFields(EElement eElement, std::string* arrOut)
{
    unsigned nSeen = 0;
    for (const CXmlAttr& attr : m_reader.Attrs()) {
        const CFieldRule* pRule = FindField(eElement, attr.m_name);
        if (pRule == nullptr)
            return FailHere(attr.m_name.data(), "attribute '" + Quoted(attr.m_name) +
                                                    "' is not allowed on <" + Quoted(m_reader.Name()) + ">");
        unsigned nBit = 1u << pRule->m_nField;
        if ((nSeen & nBit) != 0)
            return FailHere(attr.m_name.data(), "attribute '" + Quoted(attr.m_name) + "' given twice");
        nSeen |= nBit;
        if (pRule->m_nField == kFormat) {
            if (!m_bIsRoot) return FailHere(attr.m_name.data(), "'format' belongs on the root element only");
            continue;
        }
        if (!DecodeField(attr, pRule->m_bHex, arrOut[pRule->m_nField])) return false;
    }
    return true;
}

// An att or v element; consumes it up to its end.
bool CTreeReader::ReadSmall(EElement eElement, std::string* arrOut)
{
    if (!ReadFields(eElement, arrOut)) return false;
    // Its place may have left the window once its end is read.
    if (eElement == EElement::Att && arrOut[0].empty())
        m_strNoName = At(m_reader.Offset(), "<att> without a name");
    if (m_reader.SelfClosed()) return true;
    const std::string strName(m_reader.Name());
    Pull();
    if (m_eItem == CXmlReader::kEnd) return true;
    if (m_eItem == CXmlReader::kFailed) return false;
    return Fail(m_reader.Offset(), "<" + strName + "> must be empty");
}

bool CTreeReader::RefuseChild()
{
    if (m_eItem == CXmlReader::kFailed) return false;
    if (m_eItem != CXmlReader::kStart) return Fail(m_reader.Offset(), "text inside a node element");
    std::string strWhy("<");
    strWhy.append(Quoted(m_reader.Name())).append("> is not allowed here");
    return Fail(m_reader.Offset(), std::move(strWhy));
}

// The class index of the current start tag (the first class attribute or its
// hex form); as much of it as decodes.
bool CTreeReader::ReadClass(CString& strClass)
{
    strClass.Empty();
    for (const CXmlAttr& attr : m_reader.Attrs()) {
        bool bPlain = attr.m_name == "class";
        if (!bPlain && attr.m_name != "class-hex") continue;
        const char* pErrAt = nullptr;
        std::string strWhy;
        return bPlain ? DecodeWindowValue(attr.m_pValue, attr.m_nValue, strClass.Str(), pErrAt, strWhy)
                      : DecodeHex(attr.m_pValue, strClass.Str(), pErrAt, strWhy);
    }
    return false;
}

// A text decoded from the file, plain when it needs no escaping to be written.
void AddRead(CTextPack::CBuilder& rBuilder, const std::string& str)
{
    if (PlainTextEnd(str.c_str()) == str.data() + str.size())
        rBuilder.AddPlain(str);
    else
        rBuilder.Add(str);
}

// The att elements that open the node's content (the node's start tag at nAt).
bool CTreeReader::ReadAttTexts(unsigned long long nAt, CTextPack& atts, bool bMore)
{
    while (bMore && IsStartOf("att")) {
        std::string arrAtt[2];
        if (!ReadSmall(EElement::Att, arrAtt)) return false;
        if (arrAtt[0].empty()) {
            if (m_strTree.empty()) m_strTree = std::move(m_strNoName);
            return false;
        }
        AddRead(m_atts, arrAtt[0]);
        AddRead(m_atts, arrAtt[1]);
        for (std::string_view name, value; m_reader.NextPlainAtt(name, value);) {
            m_atts.AddPlain(name);
            m_atts.AddPlain(value);
        }
        Pull();
    }
    atts = m_atts.Build();
    return AttNamesUnique(atts) || Fail(nAt, "two attribute texts of the same name");
}

// The v elements after the att elements, into m_data.
bool CTreeReader::ReadDataList()
{
    while (IsStartOf("v")) {
        m_strValue.clear();
        if (!ReadSmall(EElement::Data, &m_strValue)) return false;
        AddRead(m_data, m_strValue);
        m_reader.AddPlainValues(m_data);
        Pull();
    }
    return true;
}

bool CTreeReader::ReadOwn(CXMLBase& rNode)
{
    if (!m_bTagUnread || !IsStartOf("node"))
        return Fail(m_eItem == CXmlReader::kStart ? m_reader.Offset() : 0, "expected a <node> element");
    m_bTagUnread = false;
    m_bChildFollows = false;
    const unsigned long long nAt = m_reader.Offset();
    m_reader.Pin(nAt);
    std::string arrFields[kFieldCount];
    if (!ReadFields(EElement::Node, arrFields)) return false;
    // The node being read, for a file that ends inside its element.
    struct CReading {
        const std::string*& m_rName;
        ~CReading() { m_rName = nullptr; }
    } reading{m_pReadingName = &arrFields[kName]};
    m_nReadingAt = nAt;
    m_data.Clear();
    CTextPack atts;
    if (!m_reader.SelfClosed()) {
        // The elements of the common form first, straight from the bytes
        // after the start tag; the rest the general way. Once a value is
        // read no attribute text may follow.
        m_atts.Clear();
        for (std::string_view name, value; m_reader.NextPlainAtt(name, value);) {
            m_atts.AddPlain(name);
            m_atts.AddPlain(value);
        }
        m_reader.AddPlainValues(m_data);
        const bool bValuesRead = m_data.Count() != 0;
        Pull();
        if (!ReadAttTexts(nAt, atts, !bValuesRead) || !ReadDataList()) return false;
        if (m_eItem != CXmlReader::kEnd) {
            if (!IsStartOf("node")) return RefuseChild();
            m_bChildFollows = true;
        }
    }
    CNodeBuilder::StoreOwn(rNode, arrFields, std::move(atts), m_data.Build());
    return true;
}

// For a node whose Serialize did not read its element: its att and v
// elements are passed over unread, as the walk always did.
bool CTreeReader::PassOverOwn()
{
    m_bTagUnread = false;
    m_bChildFollows = false;
    if (m_reader.SelfClosed()) return true;
    const std::size_t nDepth = m_reader.Depth();
    Pull();
    for (;;) {
        if (m_eItem == CXmlReader::kFailed) return false;
        if (m_eItem == CXmlReader::kEnd && m_reader.Depth() < nDepth) return true;
        if (!IsStartOf("att") && !IsStartOf("v")) break;
        while (m_reader.Depth() > nDepth && m_eItem != CXmlReader::kFailed) Pull();
        if (m_reader.Depth() == nDepth) Pull();
    }
    m_bChildFollows = true;
    return true;
}

// The child whose start tag is at hand: made through the registry, added
// to its parent, its element read through its own Serialize; a child with
// children of its own goes on the stack.
bool CTreeReader::ReadChild(std::vector<CXMLComposite*>& arrStack)
{
    const unsigned long long nAt = m_reader.Offset();
    m_reader.Pin(nAt);
    CString strClass;
    ReadClass(strClass);
    std::unique_ptr<CXMLBase> pMade(CNodeBuilder::CreateForClass(strClass, m_classMemo));
    if (pMade == nullptr) return Fail(nAt, "class '" + Quoted(strClass.Str()) + "' makes no node");
    // Held here until its parent holds it; it has its parent before it reads.
    CNodeBuilder::AppendChild(*arrStack.back(), pMade.get());
    CXMLBase* pChild = pMade.release();
    m_bTagUnread = true;
    m_bIsRoot = false;
    CDomNode element = Element();
    if (!pChild->Serialize(element, this, true, false))
        return Fail(nAt, "a node of class '" + Quoted(strClass.Str()) + "' refused its element");
    if (m_bTagUnread && !PassOverOwn()) return false;
    if (!m_bChildFollows) return true;
    CXMLComposite* pComposite = pChild->AsComposite();
    if (pComposite == nullptr) return Fail(nAt, "class '" + Quoted(strClass.Str()) + "' has no children");
    if (static_cast<int>(arrStack.size()) + 2 > kMaxDepth)
        return Fail(m_reader.Offset(), "nodes nested deeper than " + std::to_string(kMaxDepth) + " levels");
    arrStack.push_back(pComposite);
    m_arrOpenAt.push_back(nAt);
    return true;
}

bool CTreeReader::ReadChildren(CXMLComposite& rTop)
{
    CNodeBuilder::ClearChildren(rTop);
    if (!m_bChildFollows) return true;
    m_arrStack.assign(1, &rTop);
    m_arrOpenAt.assign(1, m_nRootAt);
    std::vector<CXMLComposite*>& arrStack = m_arrStack;
    // After a child whose content follows, the item at hand is its first child.
    bool bHaveItem = true;
    for (;;) {
        if (!bHaveItem) Pull();
        if (m_eItem == CXmlReader::kEnd) {
            bHaveItem = false;
            arrStack.pop_back();
            m_arrOpenAt.pop_back();
            if (arrStack.empty()) return true;
            continue;
        }
        if (!IsStartOf("node")) return RefuseChild();
        if (!ReadChild(arrStack)) return false;
        bHaveItem = m_bChildFollows;
    }
}

void CTreeReader::Root(CXMLComposite& rTop)
{
    const unsigned long long nAt = m_reader.Offset();
    if (m_reader.Name() != "node") {
        Fail(nAt, "the root element is <" + Quoted(m_reader.Name()) + ">, not a file of this format");
        return;
    }
    const CXmlAttr* pFormat = nullptr;
    for (const CXmlAttr& attr : m_reader.Attrs())
        if (pFormat == nullptr && attr.m_name == "format") pFormat = &attr;
    if (pFormat == nullptr) {
        Fail(nAt, "the root element has no format=\"1\": not a file of this format");
        return;
    }
    if (std::string_view(pFormat->m_pValue) != "1") {
        Fail(nAt, "format " + Quoted(pFormat->m_pValue) + " is not supported");
        return;
    }
    CString strClass;
    ReadClass(strClass);
    CString strTopClass = rTop.GetClassIndex();
    if (strClass != strTopClass) {
        Fail(nAt, "the root node is of class '" + Quoted(strClass.Str()) + "', expected '" +
                      Quoted(strTopClass.Str()) + "'");
        return;
    }
    CObject* pObject = rTop.CreateNew();
    CXMLComposite* pFresh = KindCast<CXMLComposite>(pObject);
    if (pFresh == nullptr) {
        delete pObject;
        if (m_strTree.empty()) m_strTree = "no node of the top node's class could be made";
        return;
    }
    m_pFresh.reset(pFresh);
    m_nRootAt = nAt;
    m_bTagUnread = true;
    m_bIsRoot = true;
    CDomNode element = Element();
    m_bBuilt = m_pFresh->Serialize(element, this, true, true);
    if (!m_bBuilt && m_strTree.empty()) m_strTree = m_strPath + ": the top node refused the file";
}

// The declaration's first version attribute: 1.0, another, or none among the
// attributes of this item.
CTreeReader::EVersion CTreeReader::Version() const
{
    for (const CXmlAttr& attr : m_reader.Attrs())
        if (attr.m_name == "version")
            return std::string_view(attr.m_pValue) == "1.0" ? kVersion10 : kVersionOther;
    return kVersionNone;
}

// The declaration's pseudo-attributes, as XML has them: version, encoding,
// standalone, each at most once and in this order.
void CTreeReader::CheckPseudoAttributes()
{
    static constexpr std::string_view kPseudo[] = {"version", "encoding", "standalone"};
    for (const CXmlAttr& attr : m_reader.Attrs()) {
        if (!m_strDeclaration.empty()) return;
        const unsigned long long nAt = m_reader.OffsetOf(attr.m_name.data());
        int nRank = 0;
        while (nRank < 3 && kPseudo[nRank] != attr.m_name) ++nRank;
        if (nRank == 3) {
            m_strDeclaration =
                At(nAt, "the XML declaration takes version, encoding and standalone only, not '" +
                            Quoted(attr.m_name) + "'");
        } else if ((m_nPseudoSeen & (1u << nRank)) != 0) {
            m_strDeclaration = At(nAt, "the XML declaration gives '" + std::string(attr.m_name) + "' twice");
        } else if (nRank < m_nPseudoLast) {
            m_strDeclaration =
                At(nAt, "the XML declaration must give version, encoding and standalone in this order");
        }
        m_nPseudoSeen |= 1u << (nRank & 3);
        m_nPseudoLast = nRank;
    }
}

// The declaration as the first top-level node: its version, unless it has none
// yet and stays open, when more attributes may follow. A version fault outranks
// every later top-level fault.
void CTreeReader::CheckVersion(bool bMore)
{
    EVersion eVersion = Version();
    if (eVersion == kVersionNone && !m_reader.SelfClosed() && m_reader.Depth() > 0) {
        m_bVersionPending = true;
        return;
    }
    m_bVersionPending = false;
    if (eVersion == kVersion10) return;
    if (bMore) m_strTop.clear();
    TopFail(0, "only XML version 1.0 is read");
}

// The items outside the root, the root itself read through Root; true when there was a root.
bool CTreeReader::ReadTopLevel(CXMLComposite& rTop)
{
    bool bRoot = false;
    for (;;) {
        Pull();
        if (m_eItem == CXmlReader::kFailed || m_eItem == CXmlReader::kEndOfFile) break;
        const bool bDeclaration = m_eItem == CXmlReader::kDeclaration;
        if (bDeclaration && m_bFirstDeclaration && m_reader.DepthBefore() > 0) CheckPseudoAttributes();
        if (m_bVersionPending && bDeclaration) CheckVersion(true);
        if (m_reader.DepthBefore() > 0) continue;  // inside the root, or inside a declaration left open
        switch (m_eItem) {
            case CXmlReader::kDeclaration:
                // Only its first byte is the declaration's place.
                m_bFirstDeclaration = m_reader.Offset() == 0;
                if (!m_bFirstDeclaration) {
                    TopFail(m_reader.Offset(), "the XML declaration must open the file");
                    break;
                }
                CheckPseudoAttributes();
                CheckVersion(false);
                break;
            case CXmlReader::kStart:
                if (bRoot) {
                    TopFail(m_reader.Offset(), "a second root element");
                    break;
                }
                bRoot = true;
                if (m_strTop.empty()) Root(rTop);
                break;
            case CXmlReader::kDoctype:
                TopFail(m_reader.Offset(), "a DOCTYPE, which this format does not allow");
                break;
            default:
                TopFail(m_reader.Offset(), "text outside the root element");
                break;
        }
    }
    return bRoot;
}

bool CTreeReader::Run(CXMLComposite& rTop, std::string& strError)
{
    const bool bRoot = ReadTopLevel(rTop);
    // A read that failed outranks all: what it cut short is no fault of the file.
    const std::string strReadError = m_reader.ReadError();
    if (!strReadError.empty()) return FailWith(strError, CannotRead(m_strPath, strReadError));
    if (!m_strSystem.empty()) return FailWith(strError, m_strSystem);
    // The first failure of the highest rank is the one told.
    if (!m_strSyntax.empty()) return FailWith(strError, m_strSyntax);
    if (!m_strDeclaration.empty()) return FailWith(strError, m_strDeclaration);
    if (m_bVersionPending) return FailWith(strError, At(0, "only XML version 1.0 is read"));
    if (!m_strTop.empty()) return FailWith(strError, m_strTop);
    if (!bRoot) return FailWith(strError, m_strPath + ": no root element");
    if (!m_bBuilt) return FailWith(strError, m_strTree);
    CProgress::Report(false, m_reader.BytesRead(), m_reader.Total());
    CNodeBuilder::SwapContent(rTop, *m_pFresh);
    m_pFresh.reset();  // now holding the former tree
    return true;
}

bool ReadFrom(CXmlReader& rReader, CXMLComposite& rTop, const std::string& strPath, std::string& strError)
{
    // The file's nodes and lists in large blocks of their own.
    CNodeArenaScope arena;
    CTreeReader tree(rReader, strPath);
    return tree.Run(rTop, strError);
}

// The whole file, taken from the reader that started on it, converted to GBK;
// false with the place of the first character that has no GBK form.
bool ConvertWhole(CXmlReader& rStarted, const std::string& strPath, std::string& strBytes,
                  std::string& strError)
{
    strBytes = rStarted.TakeAll();
    const std::string strReadError = rStarted.ReadError();
    if (!strReadError.empty()) return FailWith(strError, CannotRead(strPath, strReadError));
    int nLine = 0;
    int nColumn = 0;
    std::string strWhy;
    if (!ConvertToGbk(strBytes, strWhy, nLine, nColumn))
        return FailWith(strError, FaultAt(strPath, nLine, nColumn, strWhy));
    return true;
}

}  // namespace

bool LoadTree(CXMLComposite& rTop, CByteSource& rSource, unsigned long long nTotal,
              const std::string& strPath, std::string& strError, std::size_t nWindow)
{
    CProgress::Report(false, 0, nTotal);
    CXmlReader streamed(rSource, nWindow, nTotal);
    if (!streamed.Start()) {
        const std::string strReadError = streamed.ReadError();
        if (!strReadError.empty()) return FailWith(strError, CannotRead(strPath, strReadError));
        return FailWith(strError, strPath + ": the file is empty");
    }
    if (IsGbkAsItStands(streamed.Head())) return ReadFrom(streamed, rTop, strPath, strError);
    // Another encoding: the whole file is converted first.
    std::string strBytes;
    if (!ConvertWhole(streamed, strPath, strBytes, strError)) return false;
    CXmlReader whole(std::move(strBytes));
    whole.Start();
    return ReadFrom(whole, rTop, strPath, strError);
}

}  // namespace Trelis
