#include "Trelis/CSalvageReader.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "Trelis/CNodeArchive.h"
#include "Trelis/CNodeArena.h"
#include "Trelis/CNodeBuilder.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/Failure.h"
#include "Trelis/FieldRules.h"
#include "Trelis/FileEncoding.h"
#include "Trelis/XmlReader.h"
#include "Trelis/XmlText.h"

namespace Trelis {
namespace {

using EItem = CXmlReader::EItem;

constexpr std::size_t kWindow = std::size_t(1) << 20;
// A start tag longer than this is taken for damage when looking for a place to resume.
constexpr std::size_t kMaxTag = std::size_t(64) << 10;
// The writer's indentation stops growing at this depth.
constexpr int kMaxIndent = 16;
// Quoted text in a message is cut to this many bytes.
constexpr std::size_t kMaxQuoted = 40;
constexpr std::string_view kOpenTag = "<node>";

// The synthetic start tags of the open nodes, then the file from a place on:
// a reader started on it stands at that place with those nodes open.
class CSpliceSource final : public CByteSource {
public:
    CSpliceSource(std::size_t nOpen, std::string_view rest)
    {
        m_strHead.reserve(nOpen * kOpenTag.size());
        for (std::size_t i = 0; i < nOpen; ++i) m_strHead.append(kOpenTag);
        m_rest = rest;
    }
    std::size_t Read(char* p, std::size_t nMax) override
    {
        std::size_t nDone = 0;
        if (m_nAt < m_strHead.size()) {
            nDone = std::min(nMax, m_strHead.size() - m_nAt);
            std::memcpy(p, m_strHead.data() + m_nAt, nDone);
            m_nAt += nDone;
        }
        const std::size_t nRestAt = m_nAt - m_strHead.size();
        const std::size_t nMore = std::min(nMax - nDone, m_rest.size() - nRestAt);
        std::memcpy(p + nDone, m_rest.data() + nRestAt, nMore);
        m_nAt += nMore;
        return nDone + nMore;
    }
    std::size_t HeadSize() const { return m_strHead.size(); }
    unsigned long long Total() const { return m_strHead.size() + m_rest.size(); }

private:
    std::string m_strHead;
    std::string_view m_rest;
    std::size_t m_nAt = 0;
};

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string Quoted(std::string_view str)
{
    if (str.size() <= kMaxQuoted) return std::string(str);
    return std::string(str.substr(0, kMaxQuoted)) + "...";
}

// The attributes of the start tag at hand into arrOut, by the rules of
// eElement; false at the first one that breaks them (a format attribute is
// passed over wherever it stands).
bool TagFields(const CXmlReader& reader, EElement eElement, std::string* arrOut)
{
    unsigned nSeen = 0;
    for (const CXmlAttr& attr : reader.Attrs()) {
        const CFieldRule* pRule = FindField(eElement, attr.m_name);
        if (pRule == nullptr) return false;
        const unsigned nBit = 1u << pRule->m_nField;
        if ((nSeen & nBit) != 0) return false;
        nSeen |= nBit;
        if (pRule->m_nField == kFormat) continue;
        const char* pErrAt = nullptr;
        std::string strWhy;
        std::string& strOut = arrOut[pRule->m_nField];
        if (!(pRule->m_bHex ? DecodeHex(attr.m_pValue, strOut, pErrAt, strWhy)
                            : DecodeValue(attr.m_pValue, strOut, pErrAt, strWhy)))
            return false;
    }
    return true;
}

class CSalvageReader final : public CNodeArchive {
public:
    CSalvageReader(std::string_view file, const std::string& strPath, PFN_MAY_HOLD pfnMayHold,
                   CSalvageReport& report)
        : CNodeArchive(true), m_file(file), m_strPath(strPath), m_pfnMayHold(pfnMayHold), m_report(report)
    {
    }
    bool ReadOwn(CXMLBase& rNode) override;
    bool ReadChildren(CXMLComposite& rTop) override;
    bool WriteOwn(CXMLBase&) override { return false; }
    bool WriteChildren(CXMLComposite&) override { return false; }

    bool Run(CXMLComposite& rTop, std::string& strError);

private:
    enum class EIndent { Unknown, Trusted, Off };

    // The reader, started at nFrom with nOpen synthetic nodes open.
    void StartAt(unsigned long long nFrom, std::size_t nOpen);
    void Pull() { m_eItem = m_pReader->Next(); }
    unsigned long long FileOffset(unsigned long long nReaderAt) const
    {
        return nReaderAt < m_nHead ? m_nFrom : nReaderAt - m_nHead + m_nFrom;
    }
    unsigned long long Here() const { return FileOffset(m_pReader->Offset()); }
    bool IsStartOf(const char* pszName) const
    {
        return m_eItem == CXmlReader::kStart && m_pReader->Name() == pszName;
    }
    bool ReadSmall(EElement eElement, std::string* arrOut);
    void ReadContent(CTextPack& atts);
    bool FindRoot();
    void ReadTree(CXMLComposite& rTop);
    bool TryChild();
    bool EndOf(CXMLComposite* pTop);
    void Damage(unsigned long long nAt, const std::string& strWhy);
    bool Resync(bool bFromHere);
    bool FitsBelow(std::size_t nLevel, const CXMLBase* pChild, unsigned long long nAt, bool bLearn);
    bool IndentAgrees(unsigned long long nAt, std::size_t nDepth, bool bLearn);
    int IndentOf(unsigned long long nAt, char& cKind) const;
    std::size_t TagEnd(std::size_t nAt) const;
    bool ParseAlone(std::size_t nAt, std::size_t nEnd, std::string* arrFields) const;
    std::string Where(unsigned long long nAt);
    void LostNames(CSkippedRange& range) const;
    void MakeUnique();
    void CutShort(CXMLBase* pNode);
    void CloseDownTo(std::size_t nOpen);

    std::string_view m_file;
    const std::string& m_strPath;
    PFN_MAY_HOLD m_pfnMayHold;
    CSalvageReport& m_report;

    std::unique_ptr<CSpliceSource> m_pSource;
    std::unique_ptr<CXmlReader> m_pReader;
    unsigned long long m_nFrom = 0;
    unsigned long long m_nHead = 0;
    EItem m_eItem = CXmlReader::kSkipped;

    std::vector<CXMLComposite*> m_arrStack;  // the open nodes, the top node first
    std::string m_arrPending[kFieldCount];   // the fields of the start tag a node is made for
    bool m_bTagUnread = false;
    bool m_bChildFollows = false;
    bool m_bDamaged = false;  // a fault was met and not yet resynchronised past
    unsigned long long m_nDamageAt = 0;
    std::string m_strDamage;
    unsigned long long m_nLastResume = 0;
    bool m_bResumed = false;
    EIndent m_eIndent = EIndent::Unknown;
    char m_cIndent = 0;
    int m_nIndentUnit = 0;
    // Where a resumed read added children: the parent and its children before.
    std::map<CXMLComposite*, int> m_mapResumedAt;
    std::vector<CXMLBase*> m_arrCutNodes;

    CTextPack::CBuilder m_atts;
    CTextPack::CBuilder m_data;

    // Line counting for the messages: offsets are asked in increasing order mostly.
    std::size_t m_nLineAt = 0;
    int m_nLine = 1;
};

void CSalvageReader::StartAt(unsigned long long nFrom, std::size_t nOpen)
{
    m_pReader.reset();
    m_pSource = std::make_unique<CSpliceSource>(nOpen, m_file.substr(static_cast<std::size_t>(nFrom)));
    m_pReader = std::make_unique<CXmlReader>(*m_pSource, kWindow, m_pSource->Total());
    m_nFrom = nFrom;
    m_nHead = m_pSource->HeadSize();
    m_pReader->Start();
    for (std::size_t i = 0; i < nOpen; ++i) Pull();
}

std::string CSalvageReader::Where(unsigned long long nAt)
{
    const std::size_t nOffset = std::min<std::size_t>(static_cast<std::size_t>(nAt), m_file.size());
    if (nOffset < m_nLineAt) {
        m_nLineAt = 0;
        m_nLine = 1;
    }
    m_nLine += static_cast<int>(std::count(m_file.begin() + static_cast<std::ptrdiff_t>(m_nLineAt),
                                           m_file.begin() + static_cast<std::ptrdiff_t>(nOffset), '\n'));
    m_nLineAt = nOffset;
    const std::size_t nLineStart = m_file.rfind('\n', nOffset == 0 ? 0 : nOffset - 1);
    const std::size_t nFrom = nLineStart == std::string_view::npos || nOffset == 0 ? 0 : nLineStart + 1;
    return "line " + std::to_string(m_nLine) + ", column " + std::to_string(nOffset - nFrom + 1);
}

// An att or v element at hand, consumed up to its end; false (and the
// damage noted) when it breaks the rules.
bool CSalvageReader::ReadSmall(EElement eElement, std::string* arrOut)
{
    const unsigned long long nAt = Here();
    const std::string_view name = m_pReader->Name();
    if (!TagFields(*m_pReader, eElement, arrOut)) {
        Damage(nAt, "<" + std::string(name) + "> with attributes it may not have");
        return false;
    }
    if (m_pReader->SelfClosed()) return true;
    Pull();
    if (m_eItem == CXmlReader::kEnd) return true;
    Damage(m_eItem == CXmlReader::kFailed ? FileOffset(m_pReader->ErrorOffset()) : Here(),
           "an element <att> or <v> that is not empty");
    return false;
}

// The att and v elements of the node whose start tag was read; stops at its
// end, at its first node child, or at damage.
void CSalvageReader::ReadContent(CTextPack& atts)
{
    m_atts.Clear();
    m_data.Clear();
    std::vector<std::string> arrNames;
    Pull();
    while (IsStartOf("att")) {
        const unsigned long long nAt = Here();
        std::string arrAtt[2];
        if (!ReadSmall(EElement::Att, arrAtt)) break;
        if (arrAtt[0].empty() || std::find(arrNames.begin(), arrNames.end(), arrAtt[0]) != arrNames.end()) {
            Damage(nAt, arrAtt[0].empty() ? "<att> without a name" : "a second <att> of one name");
            break;
        }
        m_atts.Add(arrAtt[0]);
        m_atts.Add(arrAtt[1]);
        arrNames.push_back(std::move(arrAtt[0]));
        Pull();
    }
    atts = m_atts.Build();
    if (m_bDamaged) return;
    while (IsStartOf("v")) {
        std::string strValue;
        if (!ReadSmall(EElement::Data, &strValue)) return;
        m_data.Add(strValue);
        Pull();
    }
    if (m_eItem == CXmlReader::kEnd) return;
    if (IsStartOf("node")) {
        m_bChildFollows = true;
        return;
    }
    if (m_eItem == CXmlReader::kFailed)
        Damage(FileOffset(m_pReader->ErrorOffset()),
               std::string("not well-formed XML: ") + XmlStatusText(m_pReader->Status()));
    else
        Damage(Here(), "content a node element may not hold");
}

bool CSalvageReader::ReadOwn(CXMLBase& rNode)
{
    if (!m_bTagUnread) return false;
    m_bTagUnread = false;
    m_bChildFollows = false;
    CTextPack atts;
    m_data.Clear();
    if (!m_pReader->SelfClosed()) ReadContent(atts);
    CNodeBuilder::StoreOwn(rNode, m_arrPending, std::move(atts), m_data.Build());
    return true;
}

void CSalvageReader::Damage(unsigned long long nAt, const std::string& strWhy)
{
    if (m_bDamaged) return;
    m_bDamaged = true;
    m_nDamageAt = std::min<unsigned long long>(nAt, m_file.size());
    m_strDamage = strWhy;
}

void CSalvageReader::CutShort(CXMLBase* pNode)
{
    if (std::find(m_arrCutNodes.begin(), m_arrCutNodes.end(), pNode) == m_arrCutNodes.end())
        m_arrCutNodes.push_back(pNode);
}

// Closes the open nodes below the first nOpen: they were not read to their end.
void CSalvageReader::CloseDownTo(std::size_t nOpen)
{
    for (std::size_t i = nOpen; i < m_arrStack.size(); ++i) CutShort(m_arrStack[i]);
    m_arrStack.resize(nOpen);
}

// The leading white space of the line of the tag at nAt when the tag is the
// first thing on it (all tabs or all blanks): its length; -1 otherwise.
int CSalvageReader::IndentOf(unsigned long long nAt, char& cKind) const
{
    const std::size_t nTag = static_cast<std::size_t>(nAt);
    std::size_t n = 0;
    while (n < nTag && (m_file[nTag - 1 - n] == '\t' || m_file[nTag - 1 - n] == ' ')) ++n;
    if (n < nTag && m_file[nTag - 1 - n] != '\n') return -1;
    cKind = n == 0 ? 0 : m_file[nTag - 1];
    for (std::size_t i = 1; i <= n; ++i)
        if (m_file[nTag - i] != cKind) return -1;
    return static_cast<int>(n);
}

// Whether the tag at nAt is indented as a node nDepth levels below the top
// would be; true when the file's indentation tells nothing. bLearn: a node
// read in place may teach the file's indentation.
bool CSalvageReader::IndentAgrees(unsigned long long nAt, std::size_t nDepth, bool bLearn)
{
    if (m_eIndent == EIndent::Off) return true;
    char cKind = 0;
    const int n = IndentOf(nAt, cKind);
    if (n < 0) return true;
    const int nLevels = static_cast<int>(std::min<std::size_t>(nDepth, kMaxIndent));
    if (m_eIndent == EIndent::Unknown) {
        if (nLevels == 0 || !bLearn) return true;
        if (n == 0 || n % nLevels != 0) {
            m_eIndent = EIndent::Off;
            return true;
        }
        m_nIndentUnit = n / nLevels;
        m_cIndent = cKind;
        m_eIndent = EIndent::Trusted;
        return true;
    }
    if (n > 0 && cKind != m_cIndent) return false;
    return n == nLevels * m_nIndentUnit;
}

bool CSalvageReader::FitsBelow(std::size_t nLevel, const CXMLBase* pChild, unsigned long long nAt,
                               bool bLearn)
{
    if (nLevel + 2 > static_cast<std::size_t>(kMaxDepth)) return false;
    if (m_pfnMayHold != nullptr && !m_pfnMayHold(m_arrStack[nLevel], pChild)) return false;
    return IndentAgrees(nAt, nLevel + 1, bLearn);
}

// The node element whose start tag is at hand, read below the innermost open
// node; false (damage noted) when it does not fit there.
bool CSalvageReader::TryChild()
{
    const unsigned long long nAt = Here();
    for (std::string& str : m_arrPending) str.clear();
    if (!TagFields(*m_pReader, EElement::Node, m_arrPending)) {
        Damage(nAt, "a <node> start tag with attributes it may not have");
        return false;
    }
    std::unique_ptr<CXMLBase> pMade(CNodeBuilder::CreateForClass(CString(m_arrPending[kClass])));
    if (pMade == nullptr || !FitsBelow(m_arrStack.size() - 1, pMade.get(), nAt, true)) {
        Damage(nAt, "<node class=\"" + Quoted(m_arrPending[kClass]) + "\" name=\"" +
                        Quoted(m_arrPending[kName]) + "\"> does not fit where it stands");
        return false;
    }
    CXMLComposite* pParent = m_arrStack.back();
    CNodeBuilder::AppendChild(*pParent, pMade.get());
    CXMLBase* pChild = pMade.release();
    ++m_report.m_nKept;
    m_bTagUnread = true;
    CDomNode element = Element();
    if (!pChild->Serialize(element, this, true, false) && !m_bDamaged)
        Damage(nAt, "a node of class '" + Quoted(m_arrPending[kClass]) + "' refused its element");
    if (m_bTagUnread) ReadOwn(*pChild);
    CXMLComposite* pComposite = pChild->AsComposite();
    if (m_bDamaged) {
        CutShort(pChild);
        if (pComposite != nullptr) m_arrStack.push_back(pComposite);
        return true;
    }
    if (!m_bChildFollows) return true;
    if (pComposite == nullptr) {
        Damage(Here(),
               "children below a node of class '" + Quoted(m_arrPending[kClass]) + "', which has none");
        CutShort(pChild);
        return true;
    }
    m_arrStack.push_back(pComposite);
    return true;
}

// An end tag closing the innermost open node: false (damage noted) when its
// indentation says it closes another, or when it would close the top node
// before the end of the file.
bool CSalvageReader::EndOf(CXMLComposite*)
{
    const unsigned long long nAt = Here();
    if (!IndentAgrees(nAt, m_arrStack.size() - 1, false)) {
        Damage(nAt, "an end tag indented for another depth");
        return false;
    }
    if (m_arrStack.size() > 1) return true;
    const std::size_t nGt = m_file.find('>', static_cast<std::size_t>(nAt));
    std::size_t i = nGt == std::string_view::npos ? m_file.size() : nGt + 1;
    while (i < m_file.size() && (IsXmlSpace(m_file[i]) || m_file[i] == 0)) ++i;
    // A zero run at the end is reported, but the top node still ends here.
    if (i < m_file.size() && m_file.find("<node", i) != std::string_view::npos) {
        Damage(nAt, "the top node ends before the last node elements of the file");
        return false;
    }
    return true;
}

// The end of the start tag at nAt (after its '>', quotes respected); npos when none is near.
std::size_t CSalvageReader::TagEnd(std::size_t nAt) const
{
    char cQuote = 0;
    const std::size_t nLimit = std::min(m_file.size(), nAt + kMaxTag);
    for (std::size_t i = nAt + 1; i < nLimit; ++i) {
        const char c = m_file[i];
        if (c == 0 || (cQuote == 0 && c == '<')) return std::string_view::npos;
        if (cQuote != 0) {
            if (c == cQuote) cQuote = 0;
        } else if (c == '"' || c == '\'') {
            cQuote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The start tag [nAt, nEnd) read on its own: its fields, when it is a node
// start tag that keeps the rules.
bool CSalvageReader::ParseAlone(std::size_t nAt, std::size_t nEnd, std::string* arrFields) const
{
    CXmlReader alone(std::string(m_file.substr(nAt, nEnd - nAt)));
    alone.Start();
    if (alone.Next() != CXmlReader::kStart || alone.Name() != "node") return false;
    return TagFields(alone, EElement::Node, arrFields);
}

// The names of the node elements that start in a skipped range.
void CSalvageReader::LostNames(CSkippedRange& range) const
{
    const std::size_t nTo = static_cast<std::size_t>(range.m_nTo);
    // A fault inside a start tag: that tag's node is lost too.
    std::size_t nFrom = static_cast<std::size_t>(range.m_nFrom);
    const std::size_t nLt = m_file.rfind('<', nFrom);
    if (nLt != std::string_view::npos && m_file.find('>', nLt) >= nFrom) nFrom = nLt;
    for (std::size_t nAt = m_file.find("<node", nFrom); nAt < nTo; nAt = m_file.find("<node", nAt + 1)) {
        const std::size_t nEnd = std::min(TagEnd(nAt), nTo);
        const std::string_view tag = m_file.substr(nAt, (nEnd == std::string_view::npos ? nTo : nEnd) - nAt);
        const std::size_t nName = tag.find(" name=\"");
        if (nName == std::string_view::npos) continue;
        const std::size_t nValue = nName + 7;
        const std::size_t nClose = tag.find('"', nValue);
        range.m_arrLostNames.push_back(Quoted(
            tag.substr(nValue, nClose == std::string_view::npos ? std::string_view::npos : nClose - nValue)));
        if (range.m_arrLostNames.size() >= 1000) return;
    }
}

// After damage: closes the open nodes down to the one the next fitting node
// element belongs below and restarts the reader there; false when no node
// element fits anywhere in the rest of the file. bFromHere: the node element
// at the damage may itself be the place to resume (it only did not fit below
// the innermost open node).
bool CSalvageReader::Resync(bool bFromHere)
{
    m_bDamaged = false;
    m_bChildFollows = false;
    CSkippedRange range;
    range.m_nFrom = m_nDamageAt;
    range.m_strWhy = Where(m_nDamageAt) + ": " + m_strDamage;
    range.m_pOpen = m_arrStack.empty() ? nullptr : m_arrStack.back();
    unsigned long long nSearch = bFromHere ? m_nDamageAt : m_nDamageAt + 1;
    if (m_bResumed && nSearch <= m_nLastResume) nSearch = m_nLastResume + 1;
    for (std::size_t nAt = m_file.find("<node", static_cast<std::size_t>(nSearch));
         nAt != std::string_view::npos; nAt = m_file.find("<node", nAt + 1)) {
        const char cAfter = nAt + 5 < m_file.size() ? m_file[nAt + 5] : 0;
        if (!IsXmlSpace(cAfter) && cAfter != '>' && cAfter != '/') continue;
        const std::size_t nEnd = TagEnd(nAt);
        if (nEnd == std::string_view::npos) continue;
        std::string arrFields[kFieldCount];
        if (!ParseAlone(nAt, nEnd, arrFields)) continue;
        std::unique_ptr<CXMLBase> pProbe(CNodeBuilder::CreateForClass(CString(arrFields[kClass])));
        if (pProbe == nullptr) continue;
        for (std::size_t nLevel = m_arrStack.size(); nLevel-- > 0;) {
            if (!FitsBelow(nLevel, pProbe.get(), nAt, false)) continue;
            CloseDownTo(nLevel + 1);
            CXMLComposite* pParent = m_arrStack.back();
            if (m_mapResumedAt.find(pParent) == m_mapResumedAt.end())
                m_mapResumedAt[pParent] = pParent->GetChildCount();
            range.m_nTo = nAt;
            LostNames(range);
            m_report.m_arrSkipped.push_back(std::move(range));
            m_nLastResume = nAt;
            m_bResumed = true;
            StartAt(nAt, m_arrStack.size());
            return true;
        }
    }
    CloseDownTo(0);
    range.m_nTo = m_file.size();
    LostNames(range);
    m_report.m_arrSkipped.push_back(std::move(range));
    return false;
}

// The children of the top node, to the end of the top node or of the file.
void CSalvageReader::ReadTree(CXMLComposite& rTop)
{
    m_arrStack.assign(1, &rTop);
    // A top node without children (or whose own content ended) is read.
    if (!m_bChildFollows && !m_bDamaged) return;
    bool bHaveItem = m_bChildFollows;
    for (;;) {
        if (m_bDamaged) {
            // A node element that did not fit may fit higher up.
            const bool bFromHere = IsStartOf("node") && m_nDamageAt == Here();
            if (!Resync(bFromHere)) return;
            bHaveItem = false;
        }
        if (!bHaveItem) Pull();
        bHaveItem = false;
        switch (m_eItem) {
            case CXmlReader::kEnd:
                if (!EndOf(m_arrStack.back())) continue;
                m_arrStack.pop_back();
                if (m_arrStack.empty()) return;
                continue;
            case CXmlReader::kStart:
                if (m_pReader->Name() != "node") {
                    Damage(Here(), "<" + Quoted(m_pReader->Name()) + "> where a node element may stand");
                    continue;
                }
                if (TryChild()) bHaveItem = m_bChildFollows && !m_bDamaged;
                continue;
            case CXmlReader::kFailed: {
                const unsigned long long nAt = FileOffset(m_pReader->ErrorOffset());
                if (m_pReader->Status() == EXmlStatus::ZeroByte) {
                    std::size_t nEnd = static_cast<std::size_t>(nAt);
                    while (nEnd < m_file.size() && m_file[nEnd] == 0) ++nEnd;
                    Damage(nAt, "a run of " + std::to_string(nEnd - nAt) + " zero bytes");
                } else if (nAt + 1 >= m_file.size()) {
                    Damage(nAt, "the file ends inside a node element: it may have been cut short");
                } else {
                    Damage(nAt, std::string("not well-formed XML: ") + XmlStatusText(m_pReader->Status()));
                }
                continue;
            }
            case CXmlReader::kEndOfFile:
                Damage(m_file.size(), "the file ends inside a node element: it may have been cut short");
                continue;
            default:
                Damage(Here(), "content a node element may not hold");
                continue;
        }
    }
}

bool CSalvageReader::ReadChildren(CXMLComposite& rTop)
{
    CNodeBuilder::ClearChildren(rTop);
    ReadTree(rTop);
    return true;
}

// The first node element of the file that keeps the rules, started as the top.
bool CSalvageReader::FindRoot()
{
    StartAt(0, 0);
    for (;;) {
        Pull();
        if (m_eItem == CXmlReader::kStart) {
            if (m_pReader->Name() == "node") return true;
            break;
        }
        if (m_eItem == CXmlReader::kDeclaration || m_eItem == CXmlReader::kSkipped) continue;
        break;
    }
    const unsigned long long nFault =
        m_eItem == CXmlReader::kFailed ? FileOffset(m_pReader->ErrorOffset()) : Here();
    std::size_t nAt = m_file.find("<node", static_cast<std::size_t>(nFault));
    if (nAt == std::string_view::npos) return false;
    CSkippedRange range;
    range.m_nFrom = nFault;
    range.m_nTo = nAt;
    range.m_strWhy = Where(nFault) + ": what stands before the top node is not XML this format allows";
    m_report.m_arrSkipped.push_back(std::move(range));
    StartAt(nAt, 0);
    Pull();
    return m_eItem == CXmlReader::kStart;
}

// Names and node indexes that a resumed read repeated among siblings are made unique.
void CSalvageReader::MakeUnique()
{
    for (const auto& [pParent, nBefore] : m_mapResumedAt) {
        for (int i = nBefore; i < pParent->GetChildCount(); ++i) {
            CXMLBase* pChild = pParent->GetChildAt(i);
            const CString strName = pChild->GetNodeName();
            const CString strIndex = pChild->GetNodeIndex();
            bool bNameTaken = false;
            bool bIndexTaken = false;
            for (int j = 0; j < i; ++j) {
                CXMLBase* pEarlier = pParent->GetChildAt(j);
                bNameTaken = bNameTaken || pEarlier->GetNodeName() == strName;
                bIndexTaken = bIndexTaken || (!strIndex.IsEmpty() && pEarlier->GetNodeIndex() == strIndex);
            }
            if (!bNameTaken && !bIndexTaken) continue;
            if (bNameTaken) pChild->SetNodeName(pParent->GetUniqueName(strName));
            if (bIndexTaken) pChild->SetNodeIndex(pParent->GetUniqueIndex());
            m_report.m_arrRenamed.push_back({pChild, strName, strIndex});
        }
    }
}

bool CSalvageReader::Run(CXMLComposite& rTop, std::string& strError)
{
    m_report = CSalvageReport();
    m_report.m_nBytes = m_file.size();
    if (!FindRoot()) return FailWith(strError, m_strPath + ": no top node element could be read");
    const unsigned long long nRootAt = Here();
    for (std::string& str : m_arrPending) str.clear();
    if (!TagFields(*m_pReader, EElement::Node, m_arrPending))
        return FailWith(strError,
                        m_strPath + ": " + Where(nRootAt) + ": the top node's start tag is damaged");
    if (m_arrPending[kClass] != rTop.GetClassIndex().Str())
        return FailWith(strError, m_strPath + ": the top node is of class '" + Quoted(m_arrPending[kClass]) +
                                      "', expected '" + rTop.GetClassIndex().Str() + "'");
    CObject* pObject = rTop.CreateNew();
    std::unique_ptr<CXMLComposite> pFresh(KindCast<CXMLComposite>(pObject));
    if (pFresh == nullptr) {
        delete pObject;
        return FailWith(strError, "no node of the top node's class could be made");
    }
    m_bTagUnread = true;
    m_report.m_nKept = 1;
    CDomNode element = Element();
    pFresh->Serialize(element, this, true, true);
    if (m_bTagUnread) return FailWith(strError, m_strPath + ": the top node refused the file");
    MakeUnique();
    for (CXMLBase* pNode : m_arrCutNodes) m_report.m_arrCut.push_back(pNode == pFresh.get() ? &rTop : pNode);
    for (CSkippedRange& range : m_report.m_arrSkipped)
        if (range.m_pOpen == pFresh.get()) range.m_pOpen = &rTop;
    for (CRenamedNode& renamed : m_report.m_arrRenamed)
        if (renamed.m_pNode == pFresh.get()) renamed.m_pNode = &rTop;
    m_report.m_bWhole = m_report.m_arrSkipped.empty() && m_report.m_arrCut.empty();
    CNodeBuilder::SwapContent(rTop, *pFresh);
    return true;
}

}  // namespace

bool SalvageTree(CXMLComposite& rTop, std::string strFile, const std::string& strPath,
                 PFN_MAY_HOLD pfnMayHold, CSalvageReport& report, std::string& strError)
{
    if (strFile.empty()) return FailWith(strError, strPath + ": the file is empty");
    if (!IsGbkAsItStands(std::string_view(strFile).substr(0, 4096))) {
        std::string strConverted = strFile;
        std::string strWhy;
        int nLine = 0;
        int nColumn = 0;
        if (ConvertToGbk(strConverted, strWhy, nLine, nColumn)) strFile = std::move(strConverted);
    }
    CNodeArenaScope arena;
    CSalvageReader reader(strFile, strPath, pfnMayHold, report);
    return reader.Run(rTop, strError);
}

}  // namespace Trelis
