// tree, ls, items, show, header.
#include <cstdio>
#include <cstdlib>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "commands/TreeView.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "nodes/Nodes.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"
#include "text/Terminal.h"

namespace kaqvtool {
namespace {

// Text for a terminal line: UTF-8 with control bytes escaped.
std::string Shown(const CString& strGbk) { return ShowText(ToUtf8(strGbk.View())); }

// The node a reading command starts from; throws CToolError(ExitNoPath) naming what exists.
CXMLBase* StartNode(const CString& strPath, const std::string& strFile)
{
    // A null result becomes an exception here, so callers use the returned pointer without testing
    // it.
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, strFile));
    return pNode;
}

// Children or items below a node, gathered by the walk.
class CListing : public CNodeVisitor {
public:
    // With true the listing gathers items at any depth below the start node; with false it gathers
    // the names of the direct children.
    explicit CListing(bool bItems) : m_bItems(bItems) {}
    bool Enter(const CWalkNode& node) override
    {
        // For a plain listing the return value steers the walk: true at depth 0 opens the start
        // node, false at depth 1 keeps the walk out of the grandchildren.
        if (!m_bItems) {
            if (node.m_nDepth == 1)
                m_arrNodes.push_back(
                    {node.m_pNode->GetNodeName(), ShowName(node.m_pNode->NodeName().View())});
            return node.m_nDepth == 0;
        }
        // Returning true for every node lets the walk reach items below other items. A start node
        // that is itself an item is listed too, since depth 0 gets no special treatment here.
        if (node.m_nKind == ENodeKind::Item) m_arrNodes.push_back({node.Path(), node.Shown()});
        return true;
    }
    struct CEntry {
        CString m_strRaw;  // GBK name or path
        // Already prepared for the terminal, so WriteList prints it without escaping it again.
        std::string m_strShown;
    };
    std::vector<CEntry> m_arrNodes;

private:
    bool m_bItems;
};

// Text output takes the shown form, JSON the raw form converted to UTF-8, so terminal escapes do
// not end up inside JSON strings. The NUL ending applies to text alone, because JSON is decided
// first.
void WriteList(const CCommandArgs& args, const char* pszKey, const CString& strPath,
               const std::vector<CListing::CEntry>& arr, std::ostream& out)
{
    if (!args.m_bJson) {
        for (const auto& entry : arr) {
            out << entry.m_strShown << (args.m_bNulEnded ? '\0' : '\n');
            CheckOutput(out);
        }
        return;
    }
    CJsonWriter json(out);
    json.BeginObject().Key("path").String(ToUtf8(strPath.View())).Key(pszKey).BeginArray();
    for (const auto& entry : arr) json.String(ToUtf8(entry.m_strRaw.View()));
    json.EndArray().EndObject();
}

// The attribute list of an item in records of four: flag, name, value, key.
struct CItemView {
    CString m_strPath;
    // Tells a missing list from an empty one: JSON writes null for the first and [] for the
    // second.
    bool m_bHasList = false;
    CStringArray m_arrAtt;
    bool m_bHasSect = false;
    // Read by the writers only when m_bHasSect is true.
    SectInfoStruct m_sect;
    // Same layout of four entries per record as m_arrAtt, which is why both go through RecordRows
    // and WriteRecords.
    CStringArray m_arrLevels;
    // UTF-8 and not yet escaped; when empty it is drawn as "-" but written to JSON as an empty
    // string.
    std::string m_strIndexPath;
};

// Collects everything before any output starts, so that DrawItem and WriteItemJson work from the
// same values and need no access to the node.
CItemView ReadItem(CXMLBase* pItem, const CString& strPath)
{
    CItemView view;
    view.m_strPath = strPath;
    view.m_bHasList = KAQV::AttRecordsOf(pItem, view.m_arrAtt);
    view.m_bHasSect = KAQV::SectionOf(pItem, view.m_sect);
    // Takes the level records out of m_arrAtt, so it has to come after AttRecordsOf has filled
    // that list.
    KAQV::LevelRecordsIn(view.m_arrAtt, view.m_arrLevels);
    view.m_strIndexPath = ToUtf8(IndexPathOf(pItem, strPath).View());
    return view;
}

// Puts the columns in another order than the stored one: the key (entry 3) comes first and the
// flag (entry 0) last. The header row is there even when the list is empty.
std::vector<std::vector<std::string>> RecordRows(const CStringArray& arr)
{
    std::vector<std::vector<std::string>> arrRows = {{"key", "name", "value", "flag"}};
    // The bound i + 3 admits whole records only. With 10 entries the rounds at 0 and 4 run, and at
    // 8 the test 11 < 10 ends the loop, leaving entries 8 and 9 out.
    for (int i = 0; i + 3 < arr.GetSize(); i += 4) {
        arrRows.push_back({Shown(arr[i + 3]), Shown(arr[i + 1]), Shown(arr[i + 2]), Shown(arr[i])});
    }
    return arrRows;
}

std::vector<std::vector<std::string>> SectionRows(const SectInfoStruct& sect)
{
    return {{"field", "value"},
            {"shape", Shown(sect.m_strShape)},
            {"width", FormatNumber(sect.m_dWidth)},
            {"height", FormatNumber(sect.m_dHeight)},
            {"thick1", FormatNumber(sect.m_dThick1)},
            {"thick2", FormatNumber(sect.m_dThick2)},
            {"material", Shown(sect.m_strMaterial)}};
}

// Each label is padded to twelve characters so the values line up in one column.
void DrawItem(const CItemView& view, std::ostream& out)
{
    out << "item        " << Shown(view.m_strPath) << '\n';
    out << "index path  " << (view.m_strIndexPath.empty() ? "-" : ShowText(view.m_strIndexPath)) << '\n';
    if (!view.m_bHasList) {
        out << "attributes  none (the item has no attribute description)\n";
    } else {
        out << "attributes  " << view.m_arrAtt.GetSize() / 4 << '\n';
        WriteTable(RecordRows(view.m_arrAtt), "  ", out);
        // Mentions the entries RecordRows leaves out: for a list of 10 the table has 10 / 4 = 2
        // records and this line reports 10 % 4 = 2 entries.
        if (view.m_arrAtt.GetSize() % 4 != 0) {
            out << "  (" << view.m_arrAtt.GetSize() % 4 << " entries after the last whole record)\n";
        }
    }
    if (view.m_bHasSect) {
        out << "section\n";
        WriteTable(SectionRows(view.m_sect), "  ", out);
    } else {
        out << "section     none\n";
    }
    out << "levels      " << view.m_arrLevels.GetSize() / 4 << '\n';
    // An item without levels gets the count 0 and no table, whereas an empty attribute list still
    // passes its header row to WriteTable.
    if (!view.m_arrLevels.IsEmpty()) WriteTable(RecordRows(view.m_arrLevels), "  ", out);
}

// Keeps the stored order of the four entries as named keys. The loop bound is that of RecordRows,
// so an incomplete last record gives no object.
void WriteRecords(const CStringArray& arr, CJsonWriter& json)
{
    json.BeginArray();
    for (int i = 0; i + 3 < arr.GetSize(); i += 4) {
        json.BeginObject()
            .Key("flag")
            .String(ToUtf8(arr[i].View()))
            .Key("name")
            .String(ToUtf8(arr[i + 1].View()))
            .Key("value")
            .String(ToUtf8(arr[i + 2].View()))
            .Key("key")
            .String(ToUtf8(arr[i + 3].View()))
            .EndObject();
    }
    json.EndArray();
}

// Writes the same five keys for every item, so a reader need not test for their presence: absent
// attributes or an absent section are null, and levels is an array even when empty.
void WriteItemJson(const CItemView& view, std::ostream& out)
{
    CJsonWriter json(out);
    json.BeginObject().Key("path").String(ToUtf8(view.m_strPath.View()));
    json.Key("indexPath").String(view.m_strIndexPath);
    json.Key("attributes");
    if (view.m_bHasList)
        WriteRecords(view.m_arrAtt, json);
    else
        json.Null();
    json.Key("section");
    if (view.m_bHasSect) {
        const SectInfoStruct& s = view.m_sect;
        json.BeginObject()
            .Key("shape")
            .String(ToUtf8(s.m_strShape.View()))
            .Key("width")
            .Number(s.m_dWidth)
            .Key("height")
            .Number(s.m_dHeight)
            .Key("thick1")
            .Number(s.m_dThick1)
            .Key("thick2")
            .Number(s.m_dThick2)
            .Key("material")
            .String(ToUtf8(s.m_strMaterial.View()))
            .EndObject();
    } else {
        json.Null();
    }
    json.Key("levels");
    WriteRecords(view.m_arrLevels, json);
    json.EndObject();
}

}  // namespace

int RunTree(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CXMLBase* pNode = StartNode(strPath, args.m_strFile);
    if (args.m_bJson) {
        WriteTreeJson(pNode, strPath, out);
    } else {
        // Colour is settled here and handed down, so the drawing code does not look at the
        // terminal itself. The JSON branch has no use for it.
        DrawTree(pNode, strPath, Shown(strPath), StdoutWantsColour(), out);
    }
    return ExitOk;
}

int RunLs(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CXMLBase* pNode = StartNode(strPath, args.m_strFile);
    CListing listing(false);
    CWalkOptions options;
    // Makes ls show the system copies among the children; tree and items keep the default options,
    // which leave them out.
    options.m_bSystemCopies = true;
    WalkNodes(pNode, strPath, Shown(strPath), options, listing);
    WriteList(args, "names", strPath, listing.m_arrNodes, out);
    return ExitOk;
}

int RunItems(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CXMLBase* pNode = StartNode(strPath, args.m_strFile);
    ENodeKind nKind = KindOf(pNode);
    // Checked before the walk, so that a node of another kind is answered with an error instead of
    // an empty list. Composites pass as well, although the message speaks of folders and items.
    if (nKind != ENodeKind::Folder && nKind != ENodeKind::Item && nKind != ENodeKind::Data &&
        nKind != ENodeKind::Composite) {
        throw CToolError(ExitNoPath, ShowPath(strPath) + " in " + args.m_strFile + " is " +
                                         WithArticle(nKind) + ", neither a folder nor an item");
    }
    CListing listing(true);
    WalkNodes(pNode, strPath, Shown(strPath), CWalkOptions(), listing);
    WriteList(args, "items", strPath, listing.m_arrNodes, out);
    return ExitOk;
}

int RunShow(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    // The kind is part of the lookup here, because ReadItem works on an item and nothing else.
    CXMLBase* pItem = RequireNode(strPath, ENodeKind::Item, args.m_strFile);
    CItemView view = ReadItem(pItem, strPath);
    if (args.m_bJson) {
        WriteItemJson(view, out);
    } else {
        DrawItem(view, out);
    }
    return ExitOk;
}

// Formats each value as text once, then uses that one table of fields for both outputs, so a new
// header field needs a single new row.
int RunHeader(const CCommandArgs& args, std::ostream& out)
{
    ISglComPar* pPar = ISglComPar::Instance();
    char szElevation[64];
    // Rounds to three decimals, for instance 1.23456 to "1.235". JSON parses this text back, so it
    // carries the rounded value too. The size argument keeps a long number within the buffer.
    std::snprintf(szElevation, sizeof szElevation, "%.3f", static_cast<double>(pPar->GetElevation()));
    struct CField {
        const char* m_pszKey;
        const char* m_pszLabel;
        std::string m_strText;
        // True when JSON should write the text as a number instead of a string.
        bool m_bNumber;
    };
    const CField arrFields[] = {
        {"area", "region (地区)", ToUtf8(pPar->GetArea().View()), false},
        {"qdFileName", "bill library file (清单库文件)", ToUtf8(pPar->GetQDFileName_QD().View()), false},
        {"qdCode", "bill code (清单编号)", ToUtf8(pPar->GetQDCode_QD().View()), false},
        {"qdDeMode", "bill/quota mode (QdDeMode)", std::to_string(pPar->GetQdDeMode()), true},
        {"createVersion", "saved by version (CreateVer)", ToUtf8(pPar->GetCreateVersion().View()), false},
        {"unit", "unit", std::to_string(pPar->GetUnit()), true},
        {"elevation", "elevation", szElevation, true},
    };
    if (args.m_bJson) {
        CJsonWriter json(out);
        json.BeginObject();
        for (const CField& f : arrFields) {
            json.Key(f.m_pszKey);
            if (f.m_bNumber)
                json.Number(std::strtod(f.m_strText.c_str(), nullptr));
            else
                json.String(f.m_strText);
        }
        json.EndObject();
        return ExitOk;
    }
    std::vector<std::vector<std::string>> arrRows = {{"header", "value"}};
    // Control bytes are escaped for the table only; the JSON branch above takes the text
    // unescaped.
    for (const CField& f : arrFields) arrRows.push_back({f.m_pszLabel, ShowText(f.m_strText)});
    WriteTable(arrRows, "", out);
    return ExitOk;
}

}  // namespace kaqvtool
