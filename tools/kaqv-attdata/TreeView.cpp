#include "TreeView.h"

#include <set>
#include <string>
#include <vector>

#include "Encoding.h"
#include "JsonWriter.h"
#include "Terminal.h"

namespace kaqvtool {
namespace {

void GatherFolder(CTreeEntry& entry)
{
    entry.m_nColor = KAQV::CIAttData::GetDetailColorIndex(entry.m_strPath);
    entry.m_nMainColor = KAQV::CIAttData::GetDetailColorIndex_Main(entry.m_strPath);
    entry.m_strQd = ToUtf8(KAQV::CIAttData::GetDeLibCode(entry.m_strPath, true).View());
    entry.m_strDe = ToUtf8(KAQV::CIAttData::GetDeLibCode(entry.m_strPath, false).View());
}

void GatherItem(CTreeEntry& entry)
{
    CStringArray arrAtt;
    if (KAQV::CInterItem::GetAttList(entry.m_strPath, arrAtt)) entry.m_nAttributes = arrAtt.GetSize() / 4;
}

// A child the tree shows; a null node marks a later sibling of a name already shown.
struct CTreeChild {
    CString m_strName;
    CXMLBase* m_pNode;
};

std::vector<CTreeChild> ListChildren(const CString& strPath)
{
    std::vector<CTreeChild> arrChildren;
    CStringArray arrNames;
    if (!KAQV::CIAttData::GetSubNodeNames(strPath, arrNames)) return arrChildren;
    std::set<CString> setSeen;
    for (const CString& strName : arrNames) {
        CXMLBase* pChild = FindNode(JoinPath(strPath, strName));
        if (pChild == nullptr || KindOf(pChild) == ENodeKind::SystemCopy) continue;
        bool bFirst = setSeen.insert(strName).second;
        arrChildren.push_back({strName, bFirst ? pChild : nullptr});
    }
    return arrChildren;
}

CTreeEntry Gather(CXMLBase* pNode, const CString& strPath)
{
    CTreeEntry entry;
    entry.m_strName = ToUtf8(pNode->GetNodeName().View());
    entry.m_strPath = strPath;
    entry.m_nKind = KindOf(pNode);
    entry.m_strClass = ToUtf8(pNode->GetClassIndex().View());
    if (entry.m_nKind == ENodeKind::Folder) GatherFolder(entry);
    if (entry.m_nKind == ENodeKind::Item) GatherItem(entry);
    return entry;
}

CTreeEntry Duplicate(const CString& strName, const CString& strPath)
{
    CTreeEntry entry;
    entry.m_strName = ToUtf8(strName.View());
    entry.m_strPath = strPath;
    entry.m_bDuplicate = true;
    return entry;
}

// Takes the nodes of a walk depth first: Enter for each node (bLast: the last
// of its siblings), Leave once everything below it has been entered.
class CTreeSink {
public:
    virtual ~CTreeSink() = default;
    virtual void Enter(const CTreeEntry& entry, bool bLast) = 0;
    virtual void Leave() = 0;
};

// One node whose children are being walked.
struct CTreeLevel {
    std::vector<CTreeChild> m_arrChildren;
    size_t m_nNext = 0;
    size_t m_nPathLength;  // length of the path buffer at this node
};

// Walks pNode and everything below it. A file may nest as deep as the library
// reads, so the walk keeps its own stack instead of recursing, and one path
// buffer grows by a name on the way down and is cut back on the way up.
void Walk(CXMLBase* pNode, const CString& strPath, CTreeSink& sink)
{
    CString strWhere = strPath;
    std::string& strBuf = strWhere.Str();
    std::vector<CTreeLevel> arrStack;
    sink.Enter(Gather(pNode, strWhere), true);
    arrStack.push_back({ListChildren(strWhere), 0, strBuf.size()});
    while (!arrStack.empty()) {
        CTreeLevel& level = arrStack.back();
        if (level.m_nNext == level.m_arrChildren.size()) {
            arrStack.pop_back();
            sink.Leave();
            continue;
        }
        const CTreeChild& child = level.m_arrChildren[level.m_nNext++];
        bool bLast = level.m_nNext == level.m_arrChildren.size();
        strBuf.resize(level.m_nPathLength);
        if (!strBuf.empty()) strBuf += '\\';
        strBuf += child.m_strName.Str();
        if (child.m_pNode == nullptr) {
            sink.Enter(Duplicate(child.m_strName, strWhere), bLast);
            sink.Leave();
            continue;
        }
        sink.Enter(Gather(child.m_pNode, strWhere), bLast);
        // level and child are not used past this point: the push may move them.
        arrStack.push_back({ListChildren(strWhere), 0, strBuf.size()});
    }
}

std::string Code(const std::string& strCode) { return strCode.empty() ? "-" : strCode; }

std::string Colour(const char* pszLabel, int nColor, bool bColour)
{
    std::string strSwatch = ColourSwatch(nColor, bColour);
    // The number is written with or without a swatch, so the colour can still be read when bColour
    // is false or the index has no colour.
    return std::string(pszLabel) + " " + (strSwatch.empty() ? "" : strSwatch + " ") + std::to_string(nColor);
}

std::string Describe(const CTreeEntry& entry, bool bColour)
{
    if (entry.m_bDuplicate) return "  (same name as an earlier sibling; not reachable by path)";
    switch (entry.m_nKind) {
        case ENodeKind::Folder:
            return "  " + Colour("colour", entry.m_nColor, bColour) + "  " +
                   Colour("main", entry.m_nMainColor, bColour) + "  QD " + Code(entry.m_strQd) + "  DE " +
                   Code(entry.m_strDe);
        case ENodeKind::Item:
            if (entry.m_nAttributes < 0) return "  (no attribute list)";
            return "  (" + std::to_string(entry.m_nAttributes) +
                   (entry.m_nAttributes == 1 ? " attribute)" : " attributes)");
        case ENodeKind::Data:
        case ENodeKind::Composite:
            return {};
        default:
            return "  [" + std::string(KindName(entry.m_nKind)) + " " + entry.m_strClass + "]";
    }
}

// Box-drawing lines, one per node, indented by one shared buffer.
class CTreeDrawing : public CTreeSink {
public:
    CTreeDrawing(bool bColour, std::ostream& out) : m_bColour(bColour), m_out(out) {}

    void Enter(const CTreeEntry& entry, bool bLast) override
    {
        if (m_arrIndentLengths.empty()) {
            m_out << entry.m_strName << Describe(entry, m_bColour) << '\n';
            m_arrIndentLengths.push_back(m_strIndent.size());
            return;
        }
        m_out << m_strIndent << (bLast ? "└── " : "├── ") << entry.m_strName << Describe(entry, m_bColour)
              << '\n';
        m_arrIndentLengths.push_back(m_strIndent.size());
        m_strIndent += bLast ? "    " : "│   ";
    }

    void Leave() override
    {
        m_strIndent.resize(m_arrIndentLengths.back());
        m_arrIndentLengths.pop_back();
    }

private:
    bool m_bColour;
    std::ostream& m_out;
    std::string m_strIndent;
    std::vector<size_t> m_arrIndentLengths;  // indent before each open node's children were indented
};

void WriteValues(const CTreeEntry& entry, CJsonWriter& json)
{
    json.Key("name").String(entry.m_strName);
    json.Key("path").String(ToUtf8(entry.m_strPath.View()));
    json.Key("kind").String(KindName(entry.m_nKind));
    if (entry.m_bDuplicate) json.Key("duplicate").Bool(true);
    if (entry.m_nKind == ENodeKind::Folder) {
        json.Key("color").Int(entry.m_nColor);
        json.Key("mainColor").Int(entry.m_nMainColor);
        json.Key("qdCode").String(entry.m_strQd);
        json.Key("deCode").String(entry.m_strDe);
    }
    if (entry.m_nKind == ENodeKind::Item) {
        json.Key("attributes");
        if (entry.m_nAttributes < 0)
            json.Null();
        else
            json.Int(entry.m_nAttributes);
    }
    if (entry.m_nKind == ENodeKind::Unknown) json.Key("class").String(entry.m_strClass);
}

// One object per node, its children in its "children" array.
class CTreeJson : public CTreeSink {
public:
    explicit CTreeJson(std::ostream& out) : m_json(out) {}

    void Enter(const CTreeEntry& entry, bool) override
    {
        m_json.BeginObject();
        WriteValues(entry, m_json);
        m_json.Key("children").BeginArray();
    }

    void Leave() override { m_json.EndArray().EndObject(); }

private:
    CJsonWriter m_json;
};

}  // namespace

void DrawTree(CXMLBase* pNode, const CString& strPath, bool bColour, std::ostream& out)
{
    CTreeDrawing drawing(bColour, out);
    Walk(pNode, strPath, drawing);
}

void WriteTreeJson(CXMLBase* pNode, const CString& strPath, std::ostream& out)
{
    CTreeJson json(out);
    Walk(pNode, strPath, json);
}

}  // namespace kaqvtool
