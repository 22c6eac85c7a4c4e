/*
 * Turns a walk over the component tree into a box-drawing text tree or into nested JSON, writing
 * each node as it is reached instead of building the result first. DrawTree and WriteTreeJson each
 * set up a visitor and pass it to WalkNodes with the default options. Both visitors take their
 * facts from Gather, so the two forms agree. They depend on depth-first order: the drawing keeps
 * the columns of the current ancestors between calls, and the JSON needs one Leave for each Enter
 * to close what it opened.
 */
#include "commands/TreeView.h"

#include <string>
#include <vector>

#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"
#include "text/Terminal.h"

namespace kaqvtool {
namespace {

// What the tree shows of one node.
struct CTreeEntry {
    ENodeKind m_nKind = ENodeKind::Unknown;
    CFolderFacts m_folder;      // folders
    int m_nAttributes = -1;     // items: attribute records; -1 when there is no list
    bool m_bDuplicate = false;  // a sibling of the same name comes first
};

CTreeEntry Gather(const CWalkNode& node)
{
    CTreeEntry entry;
    entry.m_nKind = node.m_nKind;
    entry.m_bDuplicate = node.m_bShadowed;
    // Folder facts are read for folders alone; for any other kind m_folder stays at its defaults,
    // and the writers do not look at it.
    if (entry.m_nKind == ENodeKind::Folder) entry.m_folder = ReadFolder(node.m_pNode, node.Path());
    CStringArray arrAtt;
    if (entry.m_nKind == ENodeKind::Item && KAQV::AttRecordsOf(node.m_pNode, arrAtt)) {
        // Counts whole records of four entries, so 10 entries give 2. Without a list the field
        // keeps its -1.
        entry.m_nAttributes = arrAtt.GetSize() / 4;
    }
    return entry;
}

std::string Code(const CString& strCode)
{
    return strCode.IsEmpty() ? "-" : ShowText(ToUtf8(strCode.View()));
}

// The number is printed with or without a swatch, so the value can still be read where colour is
// off.
std::string Colour(const char* pszLabel, int nColor, bool bColour)
{
    std::string strSwatch = ColourSwatch(nColor, bColour);
    return std::string(pszLabel) + " " + (strSwatch.empty() ? "" : strSwatch + " ") + std::to_string(nColor);
}

std::string Describe(const CTreeEntry& entry, CXMLBase* pNode, bool bColour)
{
    std::string strNote =
        entry.m_bDuplicate ? "  (same name as an earlier sibling; not reachable by path)" : "";
    switch (entry.m_nKind) {
        case ENodeKind::Folder:
            return "  " + Colour("colour", entry.m_folder.m_nColor, bColour) + "  " +
                   Colour("main", entry.m_folder.m_nMainColor, bColour) + "  QD " +
                   Code(entry.m_folder.m_strQd) + "  DE " + Code(entry.m_folder.m_strDe) + strNote;
        case ENodeKind::Item:
            // Tested before the count is printed, because -1 means no list while 0 is a list
            // without records.
            if (entry.m_nAttributes < 0) return "  (no attribute list)" + strNote;
            return "  (" + std::to_string(entry.m_nAttributes) +
                   (entry.m_nAttributes == 1 ? " attribute)" : " attributes)") + strNote;
        case ENodeKind::Data:
        case ENodeKind::Composite:
            return strNote;
        // Kinds without a format of their own show their kind and class index, which helps to
        // identify nodes the tool does not know.
        default:
            return "  [" + std::string(KindName(entry.m_nKind)) + " " +
                   ShowText(ToUtf8(pNode->GetClassIndex().View())) + "]" + strNote;
    }
}

// Box-drawing lines, one per node. The indent holds one column per level up
// to kMaxIndentLevels; a deeper line writes its depth instead of more columns.
class CTreeDrawing : public CNodeVisitor {
public:
    CTreeDrawing(bool bColour, std::ostream& out) : m_bColour(bColour), m_out(out) {}

    bool Enter(const CWalkNode& node) override
    {
        CheckOutput(m_out);
        std::string strLine =
            ShowName(node.m_pNode->NodeName().View()) + Describe(Gather(node), node.m_pNode, m_bColour);
        if (node.m_nDepth == 0) {
            m_out << strLine << '\n';
            return true;
        }
        // The columns of this node's ancestors below the start node.
        auto nAncestors = static_cast<size_t>(node.m_nDepth - 1);
        // Drops the columns of a branch the walk has left. After a node at depth 4 the list holds
        // 4 columns; a following node at depth 2 has 1 ancestor column, so the list is cut to 1.
        if (m_arrColumns.size() > nAncestors) m_arrColumns.resize(nAncestors);
        for (const char* pszColumn : m_arrColumns) m_out << pszColumn;
        // Depth 17 still fits, with exactly 16 ancestor columns. From depth 18 on the depth is
        // written after them, as in "(18) ".
        if (nAncestors > static_cast<size_t>(kMaxIndentLevels)) m_out << '(' << node.m_nDepth << ") ";
        m_out << (node.m_bLast ? "└── " : "├── ") << strLine << '\n';
        // Leaves a column for the nodes below this one: blank after a last sibling, a vertical
        // line while more siblings follow. The size test keeps the list in step with the depth,
        // and the limit stops it at 16 columns.
        if (m_arrColumns.size() == nAncestors && nAncestors < static_cast<size_t>(kMaxIndentLevels)) {
            m_arrColumns.push_back(node.m_bLast ? "    " : "│   ");
        }
        return true;
    }

private:
    bool m_bColour;
    std::ostream& m_out;
    std::vector<const char*> m_arrColumns;
};

void WriteValues(const CWalkNode& node, const CTreeEntry& entry, CJsonWriter& json)
{
    json.Key("name").String(ToUtf8(node.m_pNode->NodeName().View()));
    json.Key("path").String(ToUtf8(node.Path().View()));
    json.Key("kind").String(KindName(entry.m_nKind));
    // Written only when true, so a missing key means that no earlier sibling has the name.
    if (entry.m_bDuplicate) json.Key("duplicate").Bool(true);
    if (entry.m_nKind == ENodeKind::Folder) {
        json.Key("color").Int(entry.m_folder.m_nColor);
        json.Key("mainColor").Int(entry.m_folder.m_nMainColor);
        json.Key("qdCode").String(ToUtf8(entry.m_folder.m_strQd.View()));
        json.Key("deCode").String(ToUtf8(entry.m_folder.m_strDe.View()));
    }
    if (entry.m_nKind == ENodeKind::Item) {
        json.Key("attributes");
        if (entry.m_nAttributes < 0)
            json.Null();
        else
            json.Int(entry.m_nAttributes);
    }
    if (entry.m_nKind == ENodeKind::Unknown)
        json.Key("class").String(ToUtf8(node.m_pNode->GetClassIndex().View()));
}

// One object per node, its children in its "children" array.
class CTreeJson : public CNodeVisitor {
public:
    explicit CTreeJson(std::ostream& out) : m_out(out), m_json(out) {}

    // Leaves the object and its "children" array open, so the nodes visited next are nested in it
    // until Leave closes both, the array first.
    bool Enter(const CWalkNode& node) override
    {
        CheckOutput(m_out);
        m_json.BeginObject();
        WriteValues(node, Gather(node), m_json);
        m_json.Key("children").BeginArray();
        return true;
    }

    void Leave() override { m_json.EndArray().EndObject(); }

private:
    std::ostream& m_out;
    CJsonWriter m_json;
};

}  // namespace

void DrawTree(CXMLBase* pNode, const CString& strPath, const std::string& strShown, bool bColour,
              std::ostream& out)
{
    CTreeDrawing drawing(bColour, out);
    WalkNodes(pNode, strPath, strShown, CWalkOptions(), drawing);
}

void WriteTreeJson(CXMLBase* pNode, const CString& strPath, std::ostream& out)
{
    CTreeJson json(out);
    // The shown path can be empty because WriteValues uses the component path and not the shown
    // one.
    WalkNodes(pNode, strPath, std::string(), CWalkOptions(), json);
}

}  // namespace kaqvtool
