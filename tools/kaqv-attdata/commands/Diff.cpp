// diff: what differs between two project files, by component path. The new
// file is read by a second process while this one reads the old file (where
// the system can start one; one after the other elsewhere), and the second
// sends its tree as a stream of node records that this one matches against
// its own tree, node by node.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Trelis/CProgress.h"
#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "commands/DiffMoves.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "page/Page.h"
#include "project/EndSignals.h"
#include "project/Session.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// What is compared of one node.
struct CNodeRecord {
    int m_nDepth = 0;
    int m_nOccurrence = 1;  // 2 and up for later siblings of the same name
    CString m_strName;
    std::string m_strKind;
    CString m_strClass;
    CString m_strIndex;
    CString m_strItemName;
    CString m_strItemVal;
    CStringArray m_arrData;    // data list (items: their attribute list instead)
    CStringArray m_arrFolder;  // folders: colour, main colour, QD code, DE code
    bool m_bHasAtt = false;
    CStringArray m_arrAtt;
    bool m_bHasSect = false;
    CStringArray m_arrSect;   // shape, width, height, thick1, thick2, material
    CStringArray m_arrDeLib;  // default quota-library codes, QD and DE
};

const char* const kSectFields[] = {"shape", "width", "height", "thick1", "thick2", "material"};
const char* const kFolderFields[] = {"colour", "main colour", "QD code", "DE code"};

// The record stream: a tag byte, then the fields, each text as its length and bytes.
class CWriter {
public:
    void Tag(char ch) { m_str += ch; }
    void Int(long long n)
    {
        auto u = static_cast<unsigned long long>(n);
        do {
            unsigned char b = u & 0x7F;
            u >>= 7;
            m_str += static_cast<char>(u != 0 ? b | 0x80 : b);
        } while (u != 0);
    }
    void Text(std::string_view str)
    {
        Int(static_cast<long long>(str.size()));
        m_str.append(str);
    }
    void List(const CStringArray& arr)
    {
        Int(arr.GetSize());
        for (const CString& str : arr) Text(str.View());
    }
    // The record of a node: its body (see CReader::Record) after the tag and the body's length.
    void Record(const CWalkNode& node, int nOccurrence)
    {
        CWriter body;
        body.Body(node, nOccurrence);
        Tag('N');
        Text(body.m_str);
    }
    std::string& Buffer() { return m_str; }

    // A record's body alone, without the tag and the length before it.
    void Body(const CWalkNode& node, int nOccurrence)
    {
        CXMLBase* p = node.m_pNode;
        Int(node.m_nDepth);
        Int(nOccurrence);
        Text(p->NodeName().View());
        Text(KindName(node.m_nKind));
        Text(p->GetClassIndex().View());
        Text(p->NodeIndex().View());
        Text(p->GetItemName().View());
        Text(p->GetItemVal().View());
        CStringArray arrFolder;
        if (node.m_nKind == ENodeKind::Folder) {
            CFolderFacts facts = ReadFolder(p, node.Path());
            arrFolder.Add(CString(std::to_string(facts.m_nColor)));
            arrFolder.Add(CString(std::to_string(facts.m_nMainColor)));
            arrFolder.Add(facts.m_strQd);
            arrFolder.Add(facts.m_strDe);
        }
        CStringArray arrData;
        // An item's description holds its attribute list; other nodes' lists are compared whole.
        if (node.m_nKind != ENodeKind::Item) p->GetDataList(arrData);
        List(arrData);
        List(arrFolder);
        CStringArray arrAtt;
        bool bHasAtt = node.m_nKind == ENodeKind::Item && KAQV::AttRecordsOf(p, arrAtt);
        Int(bHasAtt);
        List(arrAtt);
        SectInfoStruct sect;
        bool bHasSect = node.m_nKind == ENodeKind::Item && KAQV::SectionOf(p, sect);
        Int(bHasSect);
        List(bHasSect ? SectionTexts(sect) : CStringArray());
        CStringArray arrDeLib;
        if (auto* pDeLib = node.m_nKind == ENodeKind::Item ? FirstChildOf<KAQV::CItemDefDeLib>(p) : nullptr) {
            arrDeLib.Add(pDeLib->GetDeLibCode(true));
            arrDeLib.Add(pDeLib->GetDeLibCode(false));
        }
        List(arrDeLib);
    }

private:
    std::string m_str;
};

// Reads the stream from a pipe (fd >= 0) or from memory.
class CReader {
public:
    explicit CReader(int fd) : m_fd(fd) {}
    explicit CReader(std::string str) : m_fd(-1), m_str(std::move(str)) {}

    char Tag() { return static_cast<char>(Byte()); }
    long long Int()
    {
        unsigned long long u = 0;
        for (int nShift = 0; nShift < 64; nShift += 7) {
            unsigned char b = Byte();
            u |= static_cast<unsigned long long>(b & 0x7F) << nShift;
            if ((b & 0x80) == 0) break;
        }
        return static_cast<long long>(u);
    }
    std::string Text()
    {
        auto nSize = static_cast<size_t>(Int());
        std::string str;
        while (str.size() < nSize) {
            Fill();
            size_t nTake = std::min(nSize - str.size(), m_str.size() - m_nAt);
            str.append(m_str, m_nAt, nTake);
            m_nAt += nTake;
        }
        return str;
    }
    CStringArray List()
    {
        CStringArray arr;
        long long nCount = Int();
        for (long long i = 0; i < nCount; ++i) arr.Add(CString(Text()));
        return arr;
    }
    // What is left of a record read from memory.
    std::string_view Rest() const { return std::string_view(m_str).substr(m_nAt); }
    // Depth and occurrence, name, kind, class, index, item name and value, data list, folder values,
    // attribute list (with whether there is one), section (likewise), default quota-library codes.
    CNodeRecord Record()
    {
        CNodeRecord r;
        r.m_nDepth = static_cast<int>(Int());
        r.m_nOccurrence = static_cast<int>(Int());
        r.m_strName = CString(Text());
        r.m_strKind = Text();
        r.m_strClass = CString(Text());
        r.m_strIndex = CString(Text());
        r.m_strItemName = CString(Text());
        r.m_strItemVal = CString(Text());
        r.m_arrData = List();
        r.m_arrFolder = List();
        r.m_bHasAtt = Int() != 0;
        r.m_arrAtt = List();
        r.m_bHasSect = Int() != 0;
        r.m_arrSect = List();
        r.m_arrDeLib = List();
        return r;
    }

private:
    unsigned char Byte()
    {
        Fill();
        return static_cast<unsigned char>(m_str[m_nAt++]);
    }
    void Fill()
    {
        if (m_nAt < m_str.size()) return;
        if (m_fd < 0) throw CToolError(ExitInternal, "the new file's reader ended early");
        m_str.resize(1 << 16);
        m_nAt = 0;
#if !defined(_WIN32)
        ssize_t n;
        do {
            n = read(m_fd, m_str.data(), m_str.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) throw CToolError(ExitInternal, "the new file's reader ended early");
        m_str.resize(static_cast<size_t>(n));
#endif
    }

    int m_fd;
    std::string m_str;
    size_t m_nAt = 0;
};

// The seven header values after an open, as texts.
std::vector<std::pair<const char*, std::string>> HeaderFields()
{
    ISglComPar* pPar = ISglComPar::Instance();
    char szElevation[64];
    std::snprintf(szElevation, sizeof szElevation, "%.3f", static_cast<double>(pPar->GetElevation()));
    return {{"area", pPar->GetArea().Str()},
            {"qdFileName", pPar->GetQDFileName_QD().Str()},
            {"qdCode", pPar->GetQDCode_QD().Str()},
            {"qdDeMode", std::to_string(pPar->GetQdDeMode())},
            {"createVersion", pPar->GetCreateVersion().Str()},
            {"unit", std::to_string(pPar->GetUnit())},
            {"elevation", szElevation}};
}

// Feeds every node of the open tree to fn as a record.
class CRecorder : public CNodeVisitor {
public:
    explicit CRecorder(CWriter& writer, void (*pfnFlush)(CWriter&)) : m_writer(writer), m_pfnFlush(pfnFlush)
    {
    }
    bool Enter(const CWalkNode& node) override
    {
        int nOccurrence = 1;
        m_arrNames.resize(static_cast<size_t>(node.m_nDepth) + 1);
        if (node.m_bShadowed)
            nOccurrence = ++m_arrNames[static_cast<size_t>(node.m_nDepth)]
                                .try_emplace(node.m_pNode->NodeName().Str(), 1)
                                .first->second;
        m_arrNames.emplace_back();
        m_writer.Record(node, nOccurrence);
        if (m_pfnFlush != nullptr && m_writer.Buffer().size() > (1 << 16)) m_pfnFlush(m_writer);
        return true;
    }

private:
    CWriter& m_writer;
    void (*m_pfnFlush)(CWriter&);
    std::vector<std::unordered_map<std::string, int>> m_arrNames;  // per depth: names met twice or more
};

CWalkOptions DiffWalk()
{
    CWalkOptions options;
    options.m_bShownOrder = false;
    return options;
}

// Opens strFile and writes its header and records (or the failure) to writer.
void RecordFile(const CCommandArgs& args, const std::string& strFile, CWriter& writer,
                void (*pfnFlush)(CWriter&))
{
    CCommandArgs fileArgs = args;
    fileArgs.m_strFile = strFile;
    try {
        OpenProject(fileArgs);
    } catch (const CToolError& e) {
        writer.Tag('E');
        writer.Int(e.Exit());
        writer.Text(e.what());
        return;
    }
    writer.Tag('H');
    for (const auto& field : HeaderFields()) writer.Text(field.second);
    CXMLBase* pData = DataNode();
    if (pData != nullptr) {
        CRecorder recorder(writer, pfnFlush);
        WalkNodes(pData, CString(), std::string(), DiffWalk(), recorder);
    }
    writer.Tag('Z');
}

// What differs, as it is found.
class CReport {
public:
    // pPage: the differences go to a page (diff --html), gathered until the end.
    CReport(bool bJson, std::ostream& out, CPageOutput* pPage = nullptr)
        : m_bJson(bJson), m_out(out), m_json(out), m_pPage(pPage)
    {
    }

    void Begin(const CCommandArgs& args)
    {
        m_pArgs = &args;
        if (!m_bJson) return;
        m_json.BeginObject().Key("old").String(args.m_strFile).Key("new").String(args.m_strFile2);
        m_json.Key("changes").BeginArray();
    }
    void End()
    {
        if (m_pPage != nullptr) WritePage();
        if (m_bJson) m_json.EndArray().Key("equal").Bool(m_nChanges == 0).EndObject();
    }
    // nSign '+' added, '-' removed, '~' changed; strField empty for a whole node.
    void Change(char nSign, const std::string& strKind, const CString* pPath, const std::string& strShown,
                const std::string& strField, const std::string& strOld, const std::string& strNew)
    {
        ++m_nChanges;
        if (m_pPage != nullptr) {
            Keep(nSign, strKind, pPath, strShown, strField, strOld, strNew);
            return;
        }
        CheckOutput(m_out);
        if (m_bJson) {
            m_json.BeginObject();
            m_json.Key("change").String(nSign == '+' ? "added" : nSign == '-' ? "removed" : "changed");
            m_json.Key("kind").String(strKind);
            m_json.Key("path");
            if (pPath != nullptr)
                m_json.String(ToUtf8(pPath->View()));
            else
                m_json.Null();
            if (!strField.empty())
                m_json.Key("field").String(strField).Key("old").String(strOld).Key("new").String(strNew);
            m_json.EndObject();
            return;
        }
        m_out << nSign << ' ' << strKind;
        if (pPath != nullptr) m_out << ' ' << strShown;
        if (!strField.empty()) {
            m_out << ": " << ShowText(strField) << ' ' << (strOld.empty() ? "(none)" : ShowText(strOld))
                  << " → " << (strNew.empty() ? "(none)" : ShowText(strNew));
        }
        m_out << '\n';
    }
    int Changes() const { return m_nChanges; }

    // A node added or removed whole: told at the end, where renames and moves are paired.
    CNodeEnd& AddEnd()
    {
        m_arrEnds.emplace_back();
        return m_arrEnds.back();
    }
    std::vector<CNodeEnd>& Ends() { return m_arrEnds; }

    // A node renamed ('r') or moved ('m').
    void Pair(char nSign, const CNodeEnd& from, const CNodeEnd& to)
    {
        ++m_nChanges;
        if (m_pPage != nullptr) {
            m_arrRows.push_back(
                {nSign == 'r' ? "renamed" : "moved", to.m_strKind, to.m_strShown, from.m_strShown, {}});
            return;
        }
        CheckOutput(m_out);
        if (m_bJson) {
            m_json.BeginObject().Key("change").String(nSign == 'r' ? "renamed" : "moved");
            m_json.Key("kind").String(to.m_strKind).Key("path").String(ToUtf8(to.m_strPath.View()));
            m_json.Key("oldPath").String(ToUtf8(from.m_strPath.View())).EndObject();
            return;
        }
        m_out << nSign << ' ' << to.m_strKind << ' ' << from.m_strShown << " → " << to.m_strShown << '\n';
    }

private:
    // One row of the page: a node with its changed fields, or the header's.
    struct CRow {
        std::string m_strChange;  // added, removed, changed, renamed, moved; header
        std::string m_strKind;
        std::string m_strPath;  // as component paths show it; empty for the header
        std::string m_strFrom;  // renamed, moved: the old path
        std::vector<std::array<std::string, 3>> m_arrFields;
    };

    void Keep(char nSign, const std::string& strKind, const CString* pPath, const std::string& strShown,
              const std::string& strField, const std::string& strOld, const std::string& strNew)
    {
        std::string strChange = nSign == '+' ? "added" : nSign == '-' ? "removed" : "changed";
        bool bHeader = pPath == nullptr && !strField.empty();
        if (bHeader) strChange = "header";
        std::string strPath = pPath == nullptr ? std::string(bHeader ? "" : strKind) : strShown;
        // The fields of one node come one after another, a renamed node's after its rename.
        bool bSameNode =
            !m_arrRows.empty() && nSign == '~' && m_arrRows.back().m_strPath == strPath &&
            (m_arrRows.back().m_strChange == strChange || m_arrRows.back().m_strChange == "renamed");
        if (!bSameNode) m_arrRows.push_back({strChange, strKind, strPath, "", {}});
        if (!strField.empty())
            m_arrRows.back().m_arrFields.push_back({ShowText(strField), ShowText(strOld), ShowText(strNew)});
    }

    void WritePage()
    {
        m_pPage->Begin(EPageKind::Diff, m_pArgs->m_strFile + " → " + m_pArgs->m_strFile2);
        CPageJson json(m_pPage->Stream());
        json.Raw("{\"old\":").String(ShowText(m_pArgs->m_strFile)).Raw(",\"new\":");
        json.String(ShowText(m_pArgs->m_strFile2)).Raw(",\"equal\":").Raw(m_nChanges == 0 ? "true" : "false");
        json.Raw(",\"changes\":[");
        bool bFirst = true;
        for (const CRow& row : m_arrRows) {
            json.Comma(bFirst).Raw("[").String(row.m_strChange).Raw(",").String(row.m_strKind).Raw(",");
            json.String(row.m_strPath).Raw(",").String(row.m_strFrom).Raw(",[");
            bool bFirstField = true;
            for (const auto& arrField : row.m_arrFields) {
                json.Comma(bFirstField).Raw("[").String(arrField[0]).Raw(",").String(arrField[1]);
                json.Raw(",").String(arrField[2]).Raw("]");
            }
            json.Raw("]]");
        }
        json.Raw("]}");
        json.Flush(true);
    }

    bool m_bJson;
    std::ostream& m_out;
    CJsonWriter m_json;
    int m_nChanges = 0;
    std::vector<CNodeEnd> m_arrEnds;
    CPageOutput* m_pPage;
    const CCommandArgs* m_pArgs = nullptr;
    std::vector<CRow> m_arrRows;
};

// Skips a record body's depth and occurrence (and, for the top of a subtree, its name and index: a
// renamed or moved node keeps its content), and hashes the rest.
void HashBody(CContentHash& hash, std::string_view strBody, long long nRelativeDepth)
{
    CReader reader{std::string(strBody)};
    reader.Int();
    reader.Int();
    hash.Add(nRelativeDepth);
    if (nRelativeDepth > 0) {
        hash.Add(reader.Rest());
        return;
    }
    reader.Text();
    hash.Add(reader.Text());  // kind
    hash.Add(reader.Text());  // class
    reader.Text();
    hash.Add(reader.Rest());
}

// Fills end with the subtree of an old node: its place, its record and the hash of its content.
class CSubtreeHasher : public CNodeVisitor {
public:
    explicit CSubtreeHasher(CNodeEnd& end) : m_end(end) {}
    bool Enter(const CWalkNode& node) override
    {
        m_writer.Buffer().clear();
        m_writer.Body(node, 1);
        HashBody(m_end.m_content, m_writer.Buffer(), node.m_nDepth);
        if (node.m_nDepth == 0) m_end.m_strBody = m_writer.Buffer();
        return true;
    }

private:
    CNodeEnd& m_end;
    CWriter m_writer;
};

void PlaceEnd(CNodeEnd& end, bool bAdded, std::string strKind, const CString& strPath,
              const std::string& strShown, const CString& strIndex)
{
    end.m_bAdded = bAdded;
    end.m_strKind = std::move(strKind);
    end.m_strPath = strPath;
    end.m_strShown = strShown;
    end.m_strParent = FolderOf(strPath);
    end.m_strName = LastNameOf(strPath);
    end.m_strIndex = strIndex;
}

// First record of each key: flag, name, value.
std::vector<std::pair<std::string, const CString*>> Records(const CStringArray& arr)
{
    std::vector<std::pair<std::string, const CString*>> arrOut;
    std::unordered_set<std::string> setSeen;
    for (int i = 0; i + 3 < arr.GetSize(); i += 4) {
        if (setSeen.insert(arr[i + 3].Str()).second) arrOut.emplace_back(arr[i + 3].Str(), &arr[i]);
    }
    return arrOut;
}

class CComparer {
public:
    CComparer(CReport& report) : m_report(report) {}

    void Compare(const CNodeRecord& o, const CNodeRecord& n, const CString& strPath,
                 const std::string& strShown)
    {
        m_pPath = &strPath;
        m_pShown = &strShown;
        m_strKind = n.m_strKind;
        Field("kind", o.m_strKind, n.m_strKind);
        if (o.m_strKind == "unknown" || n.m_strKind == "unknown")
            Field("class", o.m_strClass.Str(), n.m_strClass.Str());
        Field("index", o.m_strIndex.Str(), n.m_strIndex.Str());
        Field("item name", o.m_strItemName.Str(), n.m_strItemName.Str());
        Field("item value", o.m_strItemVal.Str(), n.m_strItemVal.Str());
        if (o.m_arrData != n.m_arrData) {
            Field("data list", std::to_string(o.m_arrData.GetSize()) + " entries",
                  std::to_string(n.m_arrData.GetSize()) + " entries", true);
        }
        Fields(kFolderFields, 4, "", o.m_arrFolder, n.m_arrFolder);
        Fields(kSectFields, 6, "section ", o.m_arrSect, n.m_arrSect);
        const char* const arrDeLib[] = {"default QD code", "default DE code"};
        Fields(arrDeLib, 2, "", o.m_arrDeLib, n.m_arrDeLib);
        if (o.m_bHasAtt != n.m_bHasAtt)
            Field("attribute list", o.m_bHasAtt ? "present" : "", n.m_bHasAtt ? "present" : "");
        CompareAttributes(o.m_arrAtt, n.m_arrAtt);
    }

private:
    void Field(const std::string& strField, const std::string& strOld, const std::string& strNew,
               bool bForce = false)
    {
        if (strOld == strNew && !bForce) return;
        m_report.Change('~', m_strKind, m_pPath, *m_pShown, strField, ToUtf8(strOld), ToUtf8(strNew));
    }

    void Fields(const char* const* ppszNames, int nCount, const std::string& strPrefix, const CStringArray& o,
                const CStringArray& n)
    {
        if (o == n) return;
        for (int i = 0; i < nCount; ++i) {
            std::string strOld = i < o.GetSize() ? o[i].Str() : "";
            std::string strNew = i < n.GetSize() ? n[i].Str() : "";
            Field(strPrefix + ppszNames[i], strOld, strNew);
        }
    }

    void CompareAttributes(const CStringArray& o, const CStringArray& n)
    {
        if (o == n) return;
        if (o.GetSize() % 4 != 0 || n.GetSize() % 4 != 0) {
            Field("attribute list", std::to_string(o.GetSize()) + " entries",
                  std::to_string(n.GetSize()) + " entries", true);
            return;
        }
        auto arrOld = Records(o);
        std::unordered_map<std::string, const CString*> mapOld(arrOld.begin(), arrOld.end());
        auto arrNew = Records(n);
        std::unordered_set<std::string> setNew;
        for (const auto& [strKey, pNew] : arrNew) {
            setNew.insert(strKey);
            auto it = mapOld.find(strKey);
            if (it == mapOld.end()) {
                Field("attribute " + strKey, "", pNew[2].Str(), true);
                continue;
            }
            const CString* pOld = it->second;
            Field(strKey, pOld[2].Str(), pNew[2].Str());
            Field(strKey + " name", pOld[1].Str(), pNew[1].Str());
            Field(strKey + " flag", pOld[0].Str(), pNew[0].Str());
        }
        for (const auto& [strKey, pOld] : arrOld) {
            if (setNew.count(strKey) == 0) Field("attribute " + strKey, pOld[2].Str(), "", true);
        }
    }

    CReport& m_report;
    const CString* m_pPath = nullptr;
    const std::string* m_pShown = nullptr;
    std::string m_strKind;
};

// The node of the open (old) tree below pParent for a record of the new one.
CXMLBase* Counterpart(CXMLBase* pParent, const CNodeRecord& rec)
{
    auto* pComposite = KindCast<CXMLComposite>(pParent);
    if (pComposite == nullptr) return nullptr;
    if (rec.m_nOccurrence == 1) {
        CXMLBase* pFound = pComposite->FindChildByName(rec.m_strName);
        return pFound != nullptr && KindOf(pFound) != ENodeKind::SystemCopy ? pFound : nullptr;
    }
    int nSeen = 0;
    for (CXMLBase* pChild : Children(pParent)) {
        if (pChild->NodeName() == rec.m_strName && ++nSeen == rec.m_nOccurrence) return pChild;
    }
    return nullptr;
}

// The old nodes no record matched, the topmost of each removed subtree.
class CRemovals : public CNodeVisitor {
public:
    CRemovals(const std::unordered_set<CXMLBase*>& setMatched, CReport& report)
        : m_setMatched(setMatched), m_report(report)
    {
    }
    bool Enter(const CWalkNode& node) override
    {
        if (m_setMatched.count(node.m_pNode) != 0) return true;
        CNodeEnd& end = m_report.AddEnd();
        PlaceEnd(end, false, KindName(node.m_nKind), node.Path(), node.Shown(), node.m_pNode->NodeIndex());
        CSubtreeHasher hasher(end);
        WalkNodes(node.m_pNode, node.Path(), node.Shown(), DiffWalk(), hasher);
        return false;
    }

private:
    const std::unordered_set<CXMLBase*>& m_setMatched;
    CReport& m_report;
};

// The nodes added and removed whole: a pair that is one node renamed or moved as one line (a renamed
// node's own fields that changed after it), the others as they are.
void ReportEnds(CReport& report, CComparer& comparer)
{
    std::vector<CNodeEnd>& arrEnds = report.Ends();
    PairEnds(arrEnds);
    std::vector<bool> arrPaired(arrEnds.size(), false);
    for (const CNodeEnd& end : arrEnds) {
        if (end.m_nPair >= 0) arrPaired[static_cast<size_t>(end.m_nPair)] = true;
    }
    for (size_t i = 0; i < arrEnds.size(); ++i) {
        const CNodeEnd& end = arrEnds[i];
        if (end.m_nPair < 0) {
            if (!arrPaired[i])
                report.Change(end.m_bAdded ? '+' : '-', end.m_strKind, &end.m_strPath, end.m_strShown, "", "",
                              "");
            continue;
        }
        const CNodeEnd& from = arrEnds[static_cast<size_t>(end.m_nPair)];
        report.Pair(end.m_bMoved ? 'm' : 'r', from, end);
        if (end.m_bMoved || from.m_content.Value() == end.m_content.Value()) continue;
        comparer.Compare(CReader(from.m_strBody).Record(), CReader(end.m_strBody).Record(), end.m_strPath,
                         end.m_strShown);
    }
}

// The first record of the stream: the second reader's failure, or the new
// header, compared with the old one field by field. Starts the report.
void CompareHeaders(CReader& reader, CReport& report, const CCommandArgs& args)
{
    if (reader.Tag() == 'E') {
        auto nExit = static_cast<ExitCode>(reader.Int());
        throw CToolError(nExit, reader.Text());
    }
    auto arrOldHeader = HeaderFields();
    report.Begin(args);
    for (const auto& [pszField, strOld] : arrOldHeader) {
        std::string strNew = reader.Text();
        if (strNew != strOld)
            report.Change('~', "header", nullptr, "", pszField, ToUtf8(strOld), ToUtf8(strNew));
    }
}

// The component path of the record last read, and its terminal form: each
// record's parent is the one last read one level up.
class CPathStack {
public:
    void Enter(size_t nDepth, const CString& strName)
    {
        m_arrLengths.resize(nDepth);
        if (nDepth > 0) {
            m_strPath.Str().resize(m_arrLengths.back().first);
            m_strShown.resize(m_arrLengths.back().second);
            if (nDepth > 1) {
                m_strPath.Str() += '\\';
                m_strShown += '\\';
            }
            m_strPath.Str() += strName.Str();
            m_strShown += ShowName(strName.View(), true);
        }
        m_arrLengths.emplace_back(m_strPath.Str().size(), m_strShown.size());
    }
    const CString& Path() const { return m_strPath; }
    const std::string& Shown() const { return m_strShown; }

private:
    CString m_strPath;
    std::string m_strShown;
    std::vector<std::pair<size_t, size_t>> m_arrLengths;  // path lengths per depth
};

// The records of the new file matched with the nodes of the open old tree,
// one after the other; what differs goes to the report.
class CRecordMatcher {
public:
    explicit CRecordMatcher(CReport& report) : m_report(report), m_comparer(report), m_pOldData(DataNode()) {}

    // The record whose body strBody was just read.
    void Match(const std::string& strBody)
    {
        CReader head(strBody);
        m_rec.m_nDepth = static_cast<int>(head.Int());
        m_rec.m_nOccurrence = static_cast<int>(head.Int());
        m_rec.m_strName = CString(head.Text());
        auto nDepth = static_cast<size_t>(m_rec.m_nDepth);
        m_arrOld.resize(nDepth);
        m_path.Enter(nDepth, m_rec.m_strName);
        CXMLBase* pParent = nDepth == 0 ? nullptr : m_arrOld.back();
        CXMLBase* pOld =
            nDepth == 0 ? m_pOldData : (pParent != nullptr ? Counterpart(pParent, m_rec) : nullptr);
        m_arrOld.push_back(pOld);
        if (pOld == nullptr) {
            // Only the top of an added subtree is told; what is below goes into its content's hash.
            if (nDepth > 0 && pParent != nullptr) {
                CNodeRecord added = CReader(strBody).Record();
                CNodeEnd& end = m_report.AddEnd();
                PlaceEnd(end, true, added.m_strKind, m_path.Path(), m_path.Shown(), added.m_strIndex);
                end.m_strBody = strBody;
                m_nAddedDepth = nDepth;
                m_nAddedEnd = m_report.Ends().size() - 1;
            }
            if (nDepth >= m_nAddedDepth && m_nAddedEnd < m_report.Ends().size()) {
                HashBody(m_report.Ends()[m_nAddedEnd].m_content, strBody,
                         static_cast<long long>(nDepth - m_nAddedDepth));
            }
            return;
        }
        m_setMatched.insert(pOld);
        if (nDepth > 0) CompareBodies(pOld, strBody);
    }

    // The old nodes no record matched, the topmost of each removed subtree.
    void ReportRemovals()
    {
        if (m_pOldData == nullptr) return;
        if (m_setMatched.count(m_pOldData) == 0) {
            m_report.Change('-', "data node", nullptr, "", "", "", "");
            return;
        }
        CRemovals removals(m_setMatched, m_report);
        WalkNodes(m_pOldData, CString(), std::string(), DiffWalk(), removals);
    }

    // The nodes added and removed whole, renames and moves paired.
    void ReportRenamesAndMoves() { ReportEnds(m_report, m_comparer); }

private:
    // Mostly the same: the bytes tell, and only a difference is read field by field.
    void CompareBodies(CXMLBase* pOld, const std::string& strBody)
    {
        CWalkNode node;
        node.m_pNode = pOld;
        node.m_nKind = KindOf(pOld);
        node.m_nDepth = m_rec.m_nDepth;
        node.m_pPath = &m_path.Path();
        node.m_pShown = &m_path.Shown();
        m_old.Buffer().clear();
        m_old.Body(node, m_rec.m_nOccurrence);
        if (m_old.Buffer() != strBody) {
            m_comparer.Compare(CReader(m_old.Buffer()).Record(), CReader(strBody).Record(), m_path.Path(),
                               m_path.Shown());
        }
    }

    CReport& m_report;
    CComparer m_comparer;
    CXMLBase* m_pOldData;
    std::unordered_set<CXMLBase*> m_setMatched;
    std::vector<CXMLBase*> m_arrOld;  // per depth: the old node of the record last read there
    CPathStack m_path;
    CNodeRecord m_rec;
    CWriter m_old;                                 // the old node's record body, its block reused
    size_t m_nAddedDepth = 0;                      // of the added subtree being read
    size_t m_nAddedEnd = static_cast<size_t>(-1);  // its entry in the report's ends
};

// Compares the stream of the new file with the open old tree.
void CompareWithStream(CReader& reader, CReport& report, const CCommandArgs& args)
{
    CompareHeaders(reader, report, args);
    CRecordMatcher matcher(report);
    char chTag = 0;
    while ((chTag = reader.Tag()) == 'N') matcher.Match(reader.Text());
    if (chTag != 'Z') throw CToolError(ExitInternal, "the new file's reader sent what it should not");
    matcher.ReportRemovals();
    matcher.ReportRenamesAndMoves();
    report.End();
}

#if !defined(_WIN32)
int g_fdPipe = -1;

void FlushToPipe(CWriter& writer)
{
    std::string& str = writer.Buffer();
    size_t nAt = 0;
    while (nAt < str.size()) {
        ssize_t n = write(g_fdPipe, str.data() + nAt, str.size() - nAt);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(ExitInternal);
        nAt += static_cast<size_t>(n);
    }
    str.clear();
}

// The second reader: a process of its own that reads the new file and sends
// its records through a pipe while this one opens the old file. Ends with
// the end of the comparison, whatever it ended with. When no process can be
// started (no descriptors, no processes left), Started() says so and the
// comparison reads both files in this one.
class CSecondReader {
public:
    explicit CSecondReader(const CCommandArgs& args)
    {
        int arrFds[2];
        if (pipe(arrFds) != 0) return;
#if defined(F_SETPIPE_SZ)
        // A larger pipe lets the second reader run ahead while this one still reads (no harm when refused).
        fcntl(arrFds[1], F_SETPIPE_SZ, 1 << 20);
#endif
        std::fflush(nullptr);
        m_pid = fork();
        if (m_pid < 0) {
            close(arrFds[0]);
            close(arrFds[1]);
            return;
        }
        if (m_pid == 0) RunChild(args, arrFds);
        close(arrFds[1]);
        m_fd = arrFds[0];
    }
    ~CSecondReader()
    {
        if (!Started()) return;
        close(m_fd);
        int nStatus = 0;
        while (waitpid(m_pid, &nStatus, 0) < 0 && errno == EINTR) {}
    }
    CSecondReader(const CSecondReader&) = delete;
    CSecondReader& operator=(const CSecondReader&) = delete;

    int Fd() const { return m_fd; }
    bool Started() const { return m_fd >= 0; }

private:
    [[noreturn]] static void RunChild(const CCommandArgs& args, const int arrFds[2])
    {
        // Only the first process shows progress, and says that it was interrupted.
        CProgress::SetHook(nullptr, nullptr);
        EndSignalsQuietly();
        close(arrFds[0]);
        g_fdPipe = arrFds[1];
        int nExit = ExitOk;
        try {
            CWriter writer;
            RecordFile(args, args.m_strFile2, writer, &FlushToPipe);
            FlushToPipe(writer);
        } catch (...) {
            nExit = ExitInternal;
        }
        close(arrFds[1]);
        _exit(nExit);
    }

    pid_t m_pid = -1;
    int m_fd = -1;
};
#endif

}  // namespace

namespace {

// Reads the new file first, into memory, then opens the old one: one process.
void DiffInOneProcess(const CCommandArgs& args, CReport& report)
{
    CWriter writer;
    RecordFile(args, args.m_strFile2, writer, nullptr);
    OpenProject(args);
    CReader reader(std::move(writer.Buffer()));
    CompareWithStream(reader, report, args);
}

// Ends the page, if there is one, and answers diff's exit.
int Finish(CReport& report, CPageOutput* pPage)
{
    if (pPage != nullptr) pPage->End();
    return report.Changes() == 0 ? ExitOk : ExitDiffer;
}

}  // namespace

int RunDiff(const CCommandArgs& args, std::ostream& out)
{
    // A bad command line of diff exits 2, since 1 says the files differ.
    if (args.m_bOutGiven && !args.m_bHtml)
        throw CToolError(ExitCannotOpen,
                         "diff: -o is where --html writes its page; without --html diff writes on "
                         "standard output");
    if (args.m_bHtml && !args.m_bOutGiven)
        throw CToolError(ExitCannotOpen, "diff: --html needs -o PAGE.html (\"-o -\": standard output)");
    std::unique_ptr<CPageOutput> pPage;
    if (args.m_bHtml)
        pPage =
            std::make_unique<CPageOutput>(args, std::vector<std::string>{args.m_strFile, args.m_strFile2});
    CReport report(args.m_bJson, out, pPage.get());
#if !defined(_WIN32)
    CSecondReader second(args);
    if (second.Started()) {
        OpenProject(args);
        CReader reader(second.Fd());
        CompareWithStream(reader, report, args);
        return Finish(report, pPage.get());
    }
#endif
    DiffInOneProcess(args, report);
    return Finish(report, pPage.get());
}

}  // namespace kaqvtool
