/*
 * Loads a node tree from XML a second way, through pugixml, and compares the result with that of
 * Trelis::LoadTree. ReferenceLoad turns the bytes into GBK, parses them in place, checks
 * everything around the root and then lets a fresh top node read itself through the CRefLoad
 * archive, swapping the content in at the end. Error places are pointers into the parse buffer,
 * turned into offsets and counted on an uncut copy, so buffer and document must outlive the load.
 * Difference runs both readers on the same input and returns an empty string when refusals,
 * messages or saved trees agree.
 */
#include "ReferenceReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Trelis/CNodeArchive.h"
#include "Trelis/CNodeBuilder.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/Failure.h"
#include "Trelis/FieldRules.h"
#include "Trelis/FileEncoding.h"
#include "Trelis/XmlReader.h"
#include "Trelis/XmlText.h"

namespace kaqvref {
namespace {

using Trelis::CFieldRule;
using Trelis::CNodeBuilder;
using Trelis::EElement;

// Declaration and DOCTYPE are kept so that they can be checked; text outside
// the root is kept (parse_fragment) so that it can be refused; comments and
// processing instructions are kept so that their text can be checked (then
// they are dropped). References are expanded by our own decoding, which
// refuses what XML refuses.
constexpr unsigned kParseFlags = pugi::parse_fragment | pugi::parse_declaration | pugi::parse_doctype |
                                 pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi;

// A null node has an empty name in pugixml, so it simply does not match and needs no check of its
// own.
bool Named(pugi::xml_node node, const char* pszName) { return std::strcmp(node.name(), pszName) == 0; }

// Each node's Serialize reads the element at hand (m_pAt), which the load
// sets before it calls it.
class CRefLoad final : public Trelis::CNodeArchive {
public:
    // The element at hand starts as the root, so the top node's own Serialize needs no further
    // setup.
    CRefLoad(const char* pBufStart, pugi::xml_node_struct* pRoot)
        : CNodeArchive(true), m_pBufStart(pBufStart), m_pRoot(pRoot), m_pAt(pRoot)
    {
    }
    bool ReadOwn(CXMLBase& rNode) override;
    bool ReadChildren(CXMLComposite& rTop) override;
    // This archive is for loading alone; an attempt to save through it is refused.
    bool WriteOwn(CXMLBase&) override { return false; }
    bool WriteChildren(CXMLComposite&) override { return false; }

    // Keeps the first reason and ignores later ones. When ReadOwn refuses a child for a doubled
    // attribute, ReadChildren then calls Fail with "refused its element", and the exact reason
    // must win. It returns false so that callers can leave with "return Fail(...)".
    bool Fail(const char* pAt, std::string strWhy)
    {
        if (m_strWhy.empty()) {
            m_pErrAt = pAt;
            m_strWhy = std::move(strWhy);
        }
        return false;
    }

    const char* m_pBufStart;
    // Compared with the element being read, to allow 'format' on the root and nowhere else.
    pugi::xml_node_struct* m_pRoot;
    pugi::xml_node_struct* m_pAt;
    // Points into the parse buffer; ReferenceLoad subtracts the buffer's start to get the offset.
    // Null means that no place is known and is reported as offset 0.
    const char* m_pErrAt = nullptr;
    std::string m_strWhy;
};

// Parsing in place leaves the name in the buffer right after '<', so one byte back is the start of
// the tag. The node must be an element from the file: a null node's name lies outside the buffer.
const char* StartOf(pugi::xml_node elem) { return elem.name() - 1; }
const char* TextOf(pugi::xml_node node) { return node.value(); }

// The value arrives as written in the file, since the parse flags leave references alone; the
// decoding of hex or of plain text happens here. With a null pLoad a fault gives false and no
// message.
bool DecodeField(pugi::xml_attribute attr, bool bHex, std::string& strOut, CRefLoad* pLoad)
{
    const char* pErrAt = nullptr;
    std::string strWhy;
    bool bOk = bHex ? Trelis::DecodeHex(attr.value(), strOut, pErrAt, strWhy)
                    : Trelis::DecodeValue(attr.value(), strOut, pErrAt, strWhy);
    if (bOk) return true;
    return pLoad != nullptr &&
           pLoad->Fail(pErrAt, "attribute '" + Trelis::Quoted(attr.name()) + "': " + strWhy);
}

// Reads an <att> or <v>, which carries everything in attributes. arrOut needs a slot for each
// field number the rules give that element: callers pass two strings for Att and one for Data.
// Here pLoad must not be null.
bool ReadSmallElement(pugi::xml_node elem, EElement eElement, std::string* arrOut, CRefLoad* pLoad)
{
    unsigned nSeen = 0;
    for (pugi::xml_attribute attr = elem.first_attribute(); attr; attr = attr.next_attribute()) {
        const CFieldRule* pRule = Trelis::FindField(eElement, attr.name());
        if (pRule == nullptr)
            return pLoad->Fail(attr.name(), "attribute '" + Trelis::Quoted(attr.name()) +
                                                "' is not allowed on <" + Trelis::Quoted(elem.name()) + ">");
        // One bit per field number, not per name: two spellings that the rules map to the same
        // field also count as given twice. Field 1 uses bit 2, for example.
        unsigned nBit = 1u << pRule->m_nField;
        if ((nSeen & nBit) != 0)
            return pLoad->Fail(attr.name(), "attribute '" + Trelis::Quoted(attr.name()) + "' given twice");
        nSeen |= nBit;
        if (!DecodeField(attr, pRule->m_bHex, arrOut[pRule->m_nField], pLoad)) return false;
    }
    // Comments are already dropped and pugixml discards text made of blanks alone under these
    // flags, so what is left here is real content.
    pugi::xml_node child = elem.first_child();
    if (child)
        return pLoad->Fail(child.type() == pugi::node_element ? StartOf(child) : TextOf(child),
                           std::string("<") + elem.name() + "> must be empty");
    return true;
}

bool IsNodeElement(pugi::xml_node elem) { return elem.type() == pugi::node_element && Named(elem, "node"); }

// Skips the leading <att> and <v> elements and returns what follows: null at the end, or possibly
// text or a foreign element. The caller must check the kind; the order of the skipped ones is
// ReadOwn's business.
pugi::xml_node_struct* FirstNodeChild(pugi::xml_node_struct* pElem)
{
    pugi::xml_node child = pugi::xml_node(pElem).first_child();
    while (child && child.type() == pugi::node_element && (Named(child, "att") || Named(child, "v")))
        child = child.next_sibling();
    return child.internal_object();
}

bool RefuseChild(CRefLoad* pLoad, pugi::xml_node child)
{
    if (child.type() != pugi::node_element) return pLoad->Fail(TextOf(child), "text inside a node element");
    return pLoad->Fail(StartOf(child), "<" + Trelis::Quoted(child.name()) + "> is not allowed here");
}

// Looks up one attribute, plain or with "-hex", before the node exists to read it. The first match
// in document order decides, and faults stay silent: ReadOwn goes over the same attributes later
// and reports doubled or undecodable ones. A missing attribute leaves strValue empty.
bool ReadAttribute(pugi::xml_node_struct* pElem, const char* pszName, CString& strValue)
{
    strValue.Empty();
    std::string strHexName = std::string(pszName) + "-hex";
    for (pugi::xml_attribute attr = pugi::xml_node(pElem).first_attribute(); attr;
         attr = attr.next_attribute()) {
        bool bPlain = std::strcmp(attr.name(), pszName) == 0;
        if (!bPlain && strHexName != attr.name()) continue;
        return DecodeField(attr, !bPlain, strValue.Str(), nullptr);
    }
    return false;
}

// Reads the element at m_pAt into rNode: attributes first, then the <att> elements, then the <v>
// elements. Nested nodes are left to ReadChildren.
bool CRefLoad::ReadOwn(CXMLBase& rNode)
{
    pugi::xml_node_struct* pElem = m_pAt;
    pugi::xml_node elem(pElem);
    if (!elem || !IsNodeElement(elem))
        return Fail(elem ? StartOf(elem) : nullptr, "expected a <node> element");
    std::string arrFields[Trelis::kFieldCount];
    unsigned nSeen = 0;
    for (pugi::xml_attribute attr = elem.first_attribute(); attr; attr = attr.next_attribute()) {
        const CFieldRule* pRule = Trelis::FindField(EElement::Node, attr.name());
        if (pRule == nullptr)
            return Fail(attr.name(),
                        "attribute '" + Trelis::Quoted(attr.name()) + "' is not allowed on <node>");
        unsigned nBit = 1u << pRule->m_nField;
        if ((nSeen & nBit) != 0)
            return Fail(attr.name(), "attribute '" + Trelis::Quoted(attr.name()) + "' given twice");
        nSeen |= nBit;
        // The bit is already set, so a doubled 'format' is refused too. The value is not stored;
        // ReferenceLoad has checked it before any node is read.
        if (pRule->m_nField == Trelis::kFormat) {
            if (pElem != m_pRoot) return Fail(attr.name(), "'format' belongs on the root element only");
            continue;
        }
        if (!DecodeField(attr, pRule->m_bHex, arrFields[pRule->m_nField], this)) return false;
    }
    CTextPack::CBuilder atts;
    CTextPack::CBuilder data;
    // One cursor runs through both loops, which fixes the order: an <att> after a <v> is met by
    // neither loop and is refused below.
    pugi::xml_node child = elem.first_child();
    for (; child && Named(child, "att"); child = child.next_sibling()) {
        std::string arrAtt[2];
        if (!ReadSmallElement(child, EElement::Att, arrAtt, this)) return false;
        if (arrAtt[0].empty()) return Fail(StartOf(child), "<att> without a name");
        // Name and text are added in turn, and a missing text adds an empty string, so entries 0,
        // 2, 4 remain the names.
        atts.Add(arrAtt[0]);
        atts.Add(arrAtt[1]);
    }
    CTextPack attPack = atts.Build();
    // The fault is placed at the start of the owning element, as the check on the finished pack
    // does not say which <att> repeats.
    if (!Trelis::AttNamesUnique(attPack)) return Fail(StartOf(elem), "two attribute texts of the same name");
    for (; child && Named(child, "v"); child = child.next_sibling()) {
        std::string strValue;
        if (!ReadSmallElement(child, EElement::Data, &strValue, this)) return false;
        data.Add(strValue);
    }
    // Looks at the first child after the texts and no further; ReadChildren checks each later
    // sibling when it gets there.
    if (child && !IsNodeElement(child)) return RefuseChild(this, child);
    // rNode is written once, after every check, so a refused element leaves it as it was.
    CNodeBuilder::StoreOwn(rNode, arrFields, std::move(attPack), data.Build());
    return true;
}

// Builds all levels below rTop with a stack of its own instead of recursion, in document order.
// m_pAt must still be rTop's element on entry; it is read once here and then moves from child to
// child.
bool CRefLoad::ReadChildren(CXMLComposite& rTop)
{
    pugi::xml_node_struct* pElem = m_pAt;
    CNodeBuilder::ClearChildren(rTop);
    struct CFrame {
        CXMLComposite* m_pParent;
        pugi::xml_node_struct* m_pNext;
    };
    // Each frame is a parent and the next of its children to read, so the number of frames is the
    // depth of the current parent, with rTop as 1.
    std::vector<CFrame> arrStack{{&rTop, FirstNodeChild(pElem)}};
    while (!arrStack.empty()) {
        pugi::xml_node elem(arrStack.back().m_pNext);
        if (!elem) {
            arrStack.pop_back();
            continue;
        }
        // The frame moves on before anything is pushed, so that after the child's own children are
        // done the walk goes on with the next sibling and not with the same child again.
        arrStack.back().m_pNext = elem.next_sibling().internal_object();
        CXMLComposite* pParent = arrStack.back().m_pParent;
        // Catches what ReadOwn did not look at, such as text or a <v> between two nodes.
        if (!IsNodeElement(elem)) return RefuseChild(this, elem);
        CString strClass;
        ReadAttribute(elem.internal_object(), "class", strClass);
        CXMLBase* pChild = CNodeBuilder::CreateForClass(strClass);
        if (pChild == nullptr)
            return Fail(StartOf(elem), "class '" + Trelis::Quoted(strClass.Str()) + "' makes no node");
        // Attached before it is read: the failures below return without deleting the child, which
        // by then hangs in the tree under its parent.
        CNodeBuilder::AppendChild(*pParent, pChild);
        // Must come before Serialize, because ReadOwn takes its element from m_pAt; with the old
        // value the child would read its parent or the node before it.
        m_pAt = elem.internal_object();
        CDomNode node = Element();
        if (!pChild->Serialize(node, this, true, false))
            return Fail(StartOf(elem),
                        "a node of class '" + Trelis::Quoted(strClass.Str()) + "' refused its element");
        pugi::xml_node_struct* pFirst = FirstNodeChild(elem.internal_object());
        // A class that cannot hold children is fine as long as its element has none, so the cast
        // comes after this test.
        if (pFirst == nullptr) continue;
        CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pChild);
        if (pComposite == nullptr)
            return Fail(StartOf(elem), "class '" + Trelis::Quoted(strClass.Str()) + "' has no children");
        // The children about to be pushed lie at level size + 2. With one frame on the stack, the
        // current child is at level 2 and its children at level 3. A tree of exactly kMaxDepth
        // levels still loads.
        if (static_cast<int>(arrStack.size()) + 2 > Trelis::kMaxDepth)
            return Fail(StartOf(pugi::xml_node(pFirst)),
                        "nodes nested deeper than " + std::to_string(Trelis::kMaxDepth) + " levels");
        arrStack.push_back({pComposite, pFirst});
    }
    return true;
}

std::string Where(const std::string& strPath, const std::string& strGbk, std::size_t nOffset,
                  const std::string& strWhy)
{
    // nOffset counts bytes of the converted GBK text, not of the file as it was on disk.
    int nLine = 0;
    int nColumn = 0;
    Trelis::LineColumn(strGbk, nOffset, nLine, nColumn);
    return strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) + ": " +
           strWhy;
}

using Trelis::EXmlStatus;

// The first fault XML finds in the text [nFrom, nEnd) of strGbk, a comment's
// (bClosed: ended by "-->") or an instruction's: "--" (or a last '-', which
// "-->" follows), a control character, bytes that are no GBK character. A
// lead byte before the file's last byte is left alone: the reader, which
// reads that byte as zero, finds the file cut short there.
EXmlStatus TextFault(const std::string& strGbk, std::size_t nFrom, std::size_t nEnd, bool bComment,
                     bool bClosed, std::size_t& nAt)
{
    for (std::size_t i = nFrom; i < nEnd; ++i) {
        const unsigned char c = static_cast<unsigned char>(strGbk[i]);
        // Set at each step, so on Ok it holds the last place looked at; it means something to the
        // caller on a fault alone.
        nAt = i;
        // For "a--b" the fault is at the first hyphen. For "a-" closed by "-->" it is the last
        // hyphen of the text; the same text in a comment that is not closed passes here.
        if (bComment && c == '-' && ((i + 1 < nEnd && strGbk[i + 1] == '-') || (i + 1 == nEnd && bClosed)))
            return EXmlStatus::CommentHyphens;
        if (c >= 0x80) {
            if (i + 2 >= strGbk.size()) continue;
            bool bNoConverter = false;
            // The second byte may lie past nEnd: a lead byte right before "-->" is tested together
            // with '-', which is no second byte in GBK, and is refused.
            if (Trelis::IsGbkPair(c, static_cast<unsigned char>(strGbk[i + 1]), bNoConverter)) {
                // Steps over the second byte, which must not be judged as a character by itself.
                ++i;
                continue;
            }
            // A pair that could not be looked up for lack of a converter is told apart from a pair
            // GBK does not have.
            return bNoConverter ? EXmlStatus::NoConverter : EXmlStatus::NotGbk;
        }
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return EXmlStatus::ControlCharacter;
    }
    return EXmlStatus::Ok;
}

// Pointers from outside the buffer give 0: pugixml returns an empty string of its own for a
// missing name or value. The end of the buffer itself counts as inside.
std::size_t OffsetIn(const char* pBuf, std::size_t nSize, const char* p)
{
    return p >= pBuf && p <= pBuf + nSize ? static_cast<std::size_t>(p - pBuf) : 0;
}

// The first comment or instruction (in document order) whose text XML
// refuses; Ok when none. Then every comment and instruction is dropped, so
// that the tree holds what the reader hands on.
EXmlStatus CheckAndDropComments(pugi::xml_document& doc, const std::string& strGbk, const char* pBuf,
                                std::size_t& nAt)
{
    EXmlStatus eFault = EXmlStatus::Ok;
    // Nodes are collected and removed after the walk, since removing one under the cursor would
    // lose the way to its next sibling.
    std::vector<pugi::xml_node> arrDrop;
    for (pugi::xml_node node = doc.first_child(); node;) {
        const pugi::xml_node_type eType = node.type();
        if (eType == pugi::node_comment || eType == pugi::node_pi) {
            arrDrop.push_back(node);
            const bool bComment = eType == pugi::node_comment;
            auto Check = [&](const char* psz) {
                // Once a fault is found later texts are not examined, which keeps nAt at the first
                // one.
                if (eFault != EXmlStatus::Ok || *psz == '\0') return;
                const std::size_t nFrom = OffsetIn(pBuf, strGbk.size(), psz);
                // The parser ends each string with a zero byte in its own buffer, so strlen gives
                // the length there, while the copy strGbk still shows the characters that closed
                // the text.
                const std::size_t nEnd = nFrom + std::strlen(psz);
                const bool bClosed = strGbk.compare(nEnd, 3, "-->") == 0;
                eFault = TextFault(strGbk, nFrom, nEnd, bComment, bClosed, nAt);
            };
            // An instruction's name stands before its text, so it is checked first.
            if (!bComment) Check(node.name());
            Check(node.value());
        }
        // Children come before siblings, which gives document order. At the end of a level the
        // loop climbs to the nearest ancestor with a next sibling; climbing past the document
        // gives a null node and ends the walk.
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling()) node = node.parent();
        if (node) node = node.next_sibling();
    }
    for (pugi::xml_node node : arrDrop) node.parent().remove_child(node);
    return eFault;
}

// The declaration's pseudo-attributes as XML has them: version, encoding,
// standalone, each at most once and in this order. Empty when they are.
std::string PseudoFault(pugi::xml_node decl, const char* pBuf, std::size_t nSize, std::size_t& nAt)
{
    static const char* const kPseudo[] = {"version", "encoding", "standalone"};
    unsigned nSeen = 0;
    // Below every rank, so that any of the three may come first. A missing version is not noticed
    // here; the caller's comparison with "1.0" refuses it.
    int nLast = -1;
    for (pugi::xml_attribute attr = decl.first_attribute(); attr; attr = attr.next_attribute()) {
        nAt = OffsetIn(pBuf, nSize, attr.name());
        int nRank = 0;
        while (nRank < 3 && std::strcmp(kPseudo[nRank], attr.name()) != 0) ++nRank;
        if (nRank == 3)
            return "the XML declaration takes version, encoding and standalone only, not '" +
                   Trelis::Quoted(attr.name()) + "'";
        // Tested before the order, so version, encoding, version is reported as given twice.
        // Encoding followed by version fails the order test instead, as rank 0 is below rank 1.
        if ((nSeen & (1u << nRank)) != 0)
            return "the XML declaration gives '" + std::string(attr.name()) + "' twice";
        if (nRank < nLast)
            return "the XML declaration must give version, encoding and standalone in this order";
        nSeen |= 1u << nRank;
        nLast = nRank;
    }
    return std::string();
}

}  // namespace

// Takes strBytes by value because both the conversion and the parser change it. On failure
// strError holds the reason and rTop keeps its content, since new content reaches it in the swap
// at the end.
bool ReferenceLoad(CXMLComposite& rTop, std::string strBytes, const std::string& strPath,
                   std::string& strError)
{
    // The comma sets the message and yields false as the returned value; the refusals below use
    // the same form.
    if (strBytes.empty()) return (strError = strPath + ": the file is empty"), false;
    int nLine = 0;
    int nColumn = 0;
    std::string strWhy;
    // Replaces strBytes by its GBK form. A fault here comes with its own line and column, so Where
    // is not used.
    if (!Trelis::ConvertToGbk(strBytes, strWhy, nLine, nColumn)) {
        strError = strPath + ": line " + std::to_string(nLine) + ", column " + std::to_string(nColumn) +
                   ": " + strWhy;
        return false;
    }
    // Done on the converted text and before the parse: the parser marks the ends of its strings
    // with zero bytes, and one from the file would cut a string short.
    if (const void* pNul = std::memchr(strBytes.data(), '\0', strBytes.size())) {
        strError = Where(strPath, strBytes,
                         static_cast<std::size_t>(static_cast<const char*>(pNul) - strBytes.data()),
                         "a zero byte, which XML cannot carry");
        return false;
    }
    // The parser cuts up its buffer: places are counted on this copy.
    const std::string strGbk = strBytes;
    // From here on strBytes must not grow, move or be assigned to: the nodes and each error place
    // point into it.
    const char* pBuf = strBytes.data();
    pugi::xml_document doc;
    // Declared as UTF-8 so that pugixml takes the bytes without converting or copying them. That
    // works for GBK because its second bytes start at 0x40, above '<', '>', '&' and both quotes.
    pugi::xml_parse_result result =
        doc.load_buffer_inplace(strBytes.data(), strBytes.size(), kParseFlags, pugi::encoding_utf8);
    // A comment or an instruction before the place the parse stopped is read
    // before that place: its fault comes first.
    std::size_t nTextAt = 0;
    const EXmlStatus eTextFault = CheckAndDropComments(doc, strGbk, pBuf, nTextAt);
    if (eTextFault != EXmlStatus::Ok)
        return (strError = Where(strPath, strGbk, nTextAt,
                                 std::string("not well-formed XML: ") + Trelis::XmlStatusText(eTextFault))),
               false;
    // A failed parse still leaves the nodes read so far, which is why the comments could be
    // checked before this.
    if (!result)
        return (strError = Where(strPath, strGbk, static_cast<std::size_t>(result.offset),
                                 std::string("not well-formed XML: ") + result.description())),
               false;

    pugi::xml_node root;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        // Steps back from the name over "<" or "<?" to the start of the tag; text, CDATA and
        // DOCTYPE are placed at their value.
        const char* pAt = node.type() == pugi::node_element       ? node.name() - 1
                          : node.type() == pugi::node_declaration ? node.name() - 2
                                                                  : node.value();
        std::size_t nAt = OffsetIn(pBuf, strBytes.size(), pAt);
        switch (node.type()) {
            case pugi::node_declaration: {
                // Blanks or a comment before the declaration move it off offset 0, and so does
                // being a second one.
                if (nAt != 0)
                    return (strError = Where(strPath, strGbk, nAt, "the XML declaration must open the file")),
                           false;
                std::size_t nPseudoAt = 0;
                const std::string strPseudo = PseudoFault(node, pBuf, strBytes.size(), nPseudoAt);
                if (!strPseudo.empty())
                    return (strError = Where(strPath, strGbk, nPseudoAt, strPseudo)), false;
                if (std::strcmp(node.attribute("version").value(), "1.0") != 0)
                    return (strError = Where(strPath, strGbk, 0, "only XML version 1.0 is read")), false;
                break;
            }
            case pugi::node_element:
                if (root) return (strError = Where(strPath, strGbk, nAt, "a second root element")), false;
                root = node;
                break;
            case pugi::node_doctype: {
                // Its value is what follows "<!DOCTYPE" (and blanks): the
                // keyword ends at or before it, even when the value itself
                // starts with "<!DOCTYPE".
                static constexpr std::size_t kKeyword = sizeof "<!DOCTYPE" - 1;
                // For "<!DOCTYPE node>" the value starts at 10, so the search goes back from 1 and
                // finds 0. A value nearer than 9 bytes to the start would make the subtraction
                // wrap, hence the test.
                nAt = nAt < kKeyword ? std::string::npos : strGbk.rfind("<!DOCTYPE", nAt - kKeyword);
                return (strError = Where(strPath, strGbk, nAt == std::string::npos ? 0 : nAt,
                                         "a DOCTYPE, which this format does not allow")),
                       false;
            }
            default:
                // Text and CDATA end up here; comments and instructions are gone by now.
                return (strError = Where(strPath, strGbk, nAt, "text outside the root element")), false;
        }
    }
    // Parsing as a fragment accepts a file without any element, for example one of blanks, so this
    // has to be tested here.
    if (!root) return (strError = strPath + ": no root element"), false;
    std::size_t nRootAt = static_cast<std::size_t>(root.name() - 1 - pBuf);
    if (!Named(root, "node"))
        return (strError = Where(
                    strPath, strGbk, nRootAt,
                    "the root element is <" + Trelis::Quoted(root.name()) + ">, not a file of this format")),
               false;
    pugi::xml_attribute format = root.attribute("format");
    if (!format)
        return (strError = Where(strPath, strGbk, nRootAt,
                                 "the root element has no format=\"1\": not a file of this format")),
               false;
    // Compared as written, without decoding: format="&#49;" is refused although it stands for 1.
    if (std::strcmp(format.value(), "1") != 0)
        return (strError = Where(strPath, strGbk, nRootAt,
                                 "format " + Trelis::Quoted(format.value()) + " is not supported")),
               false;
    CString strClass;
    ReadAttribute(root.internal_object(), "class", strClass);
    CString strTopClass = rTop.GetClassIndex();
    // A file opens into a top node of its own class and no other. An absent class attribute counts
    // as the empty name.
    if (strClass != strTopClass)
        return (strError = Where(strPath, strGbk, nRootAt,
                                 "the root node is of class '" + Trelis::Quoted(strClass.Str()) +
                                     "', expected '" + Trelis::Quoted(strTopClass.Str()) + "'")),
               false;

    // The file is read into a new node of the same class, so a fault halfway through does not
    // leave rTop half loaded.
    CObject* pObject = rTop.CreateNew();
    std::unique_ptr<CXMLComposite> pFresh(KindCast<CXMLComposite>(pObject));
    if (!pFresh) {
        // The cast failed, so the unique_ptr holds nothing and the object has to be deleted here;
        // deleting null does nothing.
        delete pObject;
        return (strError = "no node of the top node's class could be made"), false;
    }
    CRefLoad load(pBuf, root.internal_object());
    CDomNode node = load.Element();
    // The last argument is true for the top node and false for the nodes that ReadChildren makes.
    if (!pFresh->Serialize(node, &load, true, true)) {
        // A node may return false without calling Fail; then there is no place to report.
        if (load.m_strWhy.empty()) return (strError = strPath + ": the top node refused the file"), false;
        std::size_t nAt = load.m_pErrAt != nullptr ? static_cast<std::size_t>(load.m_pErrAt - pBuf) : 0;
        return (strError = Where(strPath, strGbk, nAt, load.m_strWhy)), false;
    }
    // The one change to rTop; its former content goes away with pFresh.
    CNodeBuilder::SwapContent(rTop, *pFresh);
    return true;
}

}  // namespace kaqvref

#include <fstream>
#include <sstream>

#include "Trelis/CTopXML.h"
#include "Trelis/CTreeReader.h"

namespace kaqvref {
namespace {

// Hands a block of memory to the reader piece by piece. It does not own the bytes, which must
// outlive it.
class CMemorySource final : public Trelis::CByteSource {
public:
    CMemorySource(const char* pBytes, std::size_t nBytes) : m_pBytes(pBytes), m_nBytes(nBytes) {}
    std::size_t Read(char* p, std::size_t nMax) override
    {
        // Ten bytes read with nMax 4 come as 4, 4, 2 and then 0, which marks the end.
        std::size_t n = std::min(nMax, m_nBytes - m_nAt);
        // Skipped for nothing to copy, because memcpy must not be given a null pointer even for
        // zero bytes, and an empty input may have one.
        if (n > 0) std::memcpy(p, m_pBytes + m_nAt, n);
        m_nAt += n;
        return n;
    }

private:
    const char* m_pBytes;
    std::size_t m_nBytes;
    std::size_t m_nAt = 0;
};

// The class the root element names (as written), so that the file opens into its own class.
CString RootClass(const std::string& strBytes)
{
    // A plain search in the raw bytes, without parsing or decoding. For <node class="A"> the value
    // starts 7 bytes after class=" is found, and the result is A. Input in which "<node" is not
    // found gives the empty name.
    std::size_t nAt = strBytes.find("<node");
    if (nAt == std::string::npos) return CString();
    std::size_t nEnd = strBytes.find('>', nAt);
    std::size_t nClass = strBytes.find("class=\"", nAt);
    // A class past the first '>' belongs to some later tag and is not taken.
    if (nClass == std::string::npos || nClass > nEnd) return CString();
    nClass += 7;
    std::size_t nClose = strBytes.find('"', nClass);
    if (nClose == std::string::npos) return CString();
    return CString(strBytes.substr(nClass, nClose - nClass));
}

// Returns null when the name makes no node, or makes one that cannot hold children; the latter is
// deleted here because the cast result does not own it.
std::unique_ptr<CXMLComposite> NewTop(const CString& strClass)
{
    CXMLBase* pNode = CNodeBuilder::CreateForClass(strClass);
    CXMLComposite* pTop = dynamic_cast<CXMLComposite*>(pNode);
    if (pTop == nullptr) delete pNode;
    return std::unique_ptr<CXMLComposite>(pTop);
}

// Turns a tree into the bytes its save writes, so that two trees can be compared as strings. A
// failed save is returned as text and compared like any other result.
std::string Saved(CXMLComposite& rTop, const std::string& strPath)
{
    CTopXML doc(&rTop);
    if (!doc.SaveXMLData(strPath.c_str())) return "(no save: " + doc.GetLastError().Str() + ")";
    // Opened as binary so that line ends are compared exactly as written.
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The reader words two faults more fully than the reference: a file that
// ends inside an element (naming the element, the reference's words in
// parentheses) and a run of zero bytes. The fault and its place must agree.
std::string PlainWords(std::string str)
{
    // "P: the file ends inside <node>: it may have been cut short (W)" becomes "P: W": the part
    // before is kept, and the closing parenthesis is dropped with the rest.
    const std::size_t nInside = str.find("the file ends inside <");
    const std::size_t nOpen = str.find(": it may have been cut short (", nInside);
    if (nInside != std::string::npos && nOpen != std::string::npos && str.back() == ')') {
        const std::size_t nWhy = nOpen + std::char_traits<char>::length(": it may have been cut short (");
        str = str.substr(0, nInside) + str.substr(nWhy, str.size() - 1 - nWhy);
    }
    // "a run of 5 zero bytes, which XML cannot carry" becomes "a zero byte, which XML cannot
    // carry", the wording ReferenceLoad uses.
    const std::size_t nRun = str.find("a run of ");
    const std::size_t nZero = str.find(" zero bytes, which XML cannot carry", nRun);
    if (nRun != std::string::npos && nZero != std::string::npos)
        str = str.substr(0, nRun) + "a zero byte" +
              str.substr(nZero + std::char_traits<char>::length(" zero bytes"));
    return str;
}

}  // namespace

// Returns an empty string when both readers agree, otherwise a description of the difference.
// nWindow goes to LoadTree alone; strScratch is the stem of the two files the saved trees are
// written to.
std::string Difference(const char* pBytes, std::size_t nBytes, std::size_t nWindow,
                       const std::string& strScratch)
{
    const std::string strBytes(pBytes, nBytes);
    const CString strClass = RootClass(strBytes);
    std::unique_ptr<CXMLComposite> pOurs = NewTop(strClass);
    std::unique_ptr<CXMLComposite> pTheirs = NewTop(strClass);
    // Both tops are replaced together, so the two readers face the same expected class and must
    // refuse a strange one in the same words.
    if (!pOurs || !pTheirs) pOurs = NewTop(CString()), pTheirs = NewTop(CString());
    // Both get the same name, as it is part of the messages compared below.
    const std::string strPath = "input.xml";
    CMemorySource source(pBytes, nBytes);
    std::string strOurs;
    std::string strTheirs;
    bool bOurs = Trelis::LoadTree(*pOurs, source, nBytes, strPath, strOurs, nWindow);
    strOurs = PlainWords(strOurs);
    bool bTheirs = ReferenceLoad(*pTheirs, strBytes, strPath, strTheirs);
    if (bOurs != bTheirs)
        return std::string("reader ") + (bOurs ? "opens" : "refuses: " + strOurs) + "; reference " +
               (bTheirs ? "opens" : "refuses: " + strTheirs);
    // When both refuse, the texts must be equal, and with them the line and column they contain.
    if (!bOurs)
        return strOurs == strTheirs ? std::string() : "reader: " + strOurs + "\nreference: " + strTheirs;
    std::string strSavedOurs = Saved(*pOurs, strScratch + ".a");
    std::string strSavedTheirs = Saved(*pTheirs, strScratch + ".b");
    if (strSavedOurs == strSavedTheirs) return std::string();
    // Each side is cut to its first 2000 bytes to keep the report short, so a difference further
    // on is reported but not visible in it.
    return "the trees differ:\nreader:\n" + strSavedOurs.substr(0, 2000) + "\nreference:\n" +
           strSavedTheirs.substr(0, 2000);
}

}  // namespace kaqvref
