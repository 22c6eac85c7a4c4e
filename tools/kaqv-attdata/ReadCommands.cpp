// tree, ls, items, show, header.
#include <cstdio>
#include <cstdlib>

#include "Commands.h"
#include "Encoding.h"
#include "JsonWriter.h"
#include "Nodes.h"
#include "Terminal.h"
#include "ToolError.h"
#include "TreeView.h"

namespace kaqvtool {
namespace {

std::vector<std::string> ToUtf8List(const CStringArray& arr)
{
    std::vector<std::string> arrOut;
    for (const CString& str : arr) arrOut.push_back(ToUtf8(str.View()));
    return arrOut;
}

// Text output is one name per line, without the path or the key. JSON wraps the same names in one
// object, {"path": ..., "names": [...]} for ls, with pszKey naming the array.
void WriteList(const CCommandArgs& args, const char* pszKey, const CString& strPath, const CStringArray& arr,
               std::ostream& out)
{
    if (!args.m_bJson) {
        for (const std::string& str : ToUtf8List(arr)) out << str << '\n';
        return;
    }
    CJsonWriter json(out);
    json.BeginObject().Key("path").String(ToUtf8(strPath.View())).Key(pszKey).BeginArray();
    for (const std::string& str : ToUtf8List(arr)) json.String(str);
    json.EndArray().EndObject();
}

// %g keeps six significant digits and drops trailing zeros: 0.30 gives 0.3, and 1234567 gives
// 1.23457e+06. Only the text tables use it; WriteItemJson hands the doubles to the JSON writer.
std::string FormatNumber(double d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// The attribute list of an item in records of four: flag, name, value, key.
struct CItemView {
    CString m_strPath;
    // Tells an item without a list from one whose list is empty: DrawItem prints "none" or 0,
    // WriteItemJson writes null or [].
    bool m_bHasList = false;
    CStringArray m_arrAtt;
    bool m_bHasSect = false;
    SectInfoStruct m_sect;
    CStringArray m_arrLevels;
    // Already UTF-8, unlike the CString members, so the writers must not convert it again.
    std::string m_strIndexPath;
};

// Gathers everything before any output starts, so the text and JSON forms show the same data. The
// result of GetObjLevelInfo isn't kept: an item without levels is simply one with an empty
// m_arrLevels.
CItemView ReadItem(const CString& strPath)
{
    CItemView view;
    view.m_strPath = strPath;
    view.m_bHasList = KAQV::CInterItem::GetAttList(strPath, view.m_arrAtt);
    view.m_bHasSect = KAQV::CInterItem::GetSectInfo(strPath, view.m_sect);
    KAQV::CInterItem::GetObjLevelInfo(strPath, view.m_arrLevels);
    view.m_strIndexPath = ToUtf8(KAQV::CInterItem::GetIndexPath(strPath).View());
    return view;
}

// The columns put the key first, so a record's entries are taken in the order 3, 1, 2, 0. Only
// whole records become rows: with 10 entries the loop runs for i = 0 and 4 and stops at 8, leaving
// two over.
std::vector<std::vector<std::string>> RecordRows(const CStringArray& arr)
{
    std::vector<std::vector<std::string>> arrRows = {{"key", "name", "value", "flag"}};
    for (int i = 0; i + 3 < arr.GetSize(); i += 4) {
        arrRows.push_back({ToUtf8(arr[i + 3].View()), ToUtf8(arr[i + 1].View()), ToUtf8(arr[i + 2].View()),
                           ToUtf8(arr[i].View())});
    }
    return arrRows;
}

// The first row holds the column titles, as in RecordRows; WriteTable gets both in the same shape.
std::vector<std::vector<std::string>> SectionRows(const SectInfoStruct& sect)
{
    return {{"field", "value"},
            {"shape", ToUtf8(sect.m_strShape.View())},
            {"width", FormatNumber(sect.m_dWidth)},
            {"height", FormatNumber(sect.m_dHeight)},
            {"thick1", FormatNumber(sect.m_dThick1)},
            {"thick2", FormatNumber(sect.m_dThick2)},
            {"material", ToUtf8(sect.m_strMaterial.View())}};
}

void DrawItem(const CItemView& view, std::ostream& out)
{
    out << "item        " << ShowPath(view.m_strPath) << '\n';
    out << "index path  " << (view.m_strIndexPath.empty() ? "-" : view.m_strIndexPath) << '\n';
    if (!view.m_bHasList) {
        out << "attributes  none (the item has no attribute description)\n";
    } else {
        out << "attributes  " << view.m_arrAtt.GetSize() / 4 << '\n';
        WriteTable(RecordRows(view.m_arrAtt), "  ", out);
        // Accounts for the entries RecordRows leaves out, so that a list of 10 shows 2 records and
        // then a note about 2 entries.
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
    if (!view.m_arrLevels.IsEmpty()) WriteTable(RecordRows(view.m_arrLevels), "  ", out);
}

// An empty list still gives [], so a caller that wants null for a missing list has to decide that
// itself, as WriteItemJson does for the attributes.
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

// Each key is written for every item, with null for a missing list or section, so scripts needn't
// test whether a key exists.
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

// The node is looked up before anything is written, so a wrong path leaves out untouched. Colour
// is asked for only in the drawn form.
int RunTree(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr)
        throw CToolError(ExitNoPath, "no node at " + ShowPath(strPath) + " in " + args.m_strFile);
    if (args.m_bJson) {
        WriteTreeJson(pNode, strPath, out);
    } else {
        DrawTree(pNode, strPath, StdoutWantsColour(), out);
    }
    return ExitOk;
}

int RunLs(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CStringArray arrNames;
    // A false answer is reported as a missing node, so no FindNode is needed first.
    if (!KAQV::CIAttData::GetSubNodeNames(strPath, arrNames)) {
        throw CToolError(ExitNoPath, "no node at " + ShowPath(strPath) + " in " + args.m_strFile);
    }
    WriteList(args, "names", strPath, arrNames, out);
    return ExitOk;
}

// Looks the node up first so that the two failures get different messages: no node at the path, or
// a node whose kind GetAllItem doesn't accept. Both end with ExitNoPath.
int RunItems(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr)
        throw CToolError(ExitNoPath, "no node at " + ShowPath(strPath) + " in " + args.m_strFile);
    CStringArray arrItems;
    if (!KAQV::CIAttData::GetAllItem(strPath, arrItems)) {
        throw CToolError(ExitNoPath, ShowPath(strPath) + " in " + args.m_strFile + " is " +
                                         WithArticle(KindOf(pNode)) + ", neither a folder nor an item");
    }
    WriteList(args, "items", strPath, arrItems, out);
    return ExitOk;
}

int RunShow(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    // Has to come before ReadItem, which doesn't check the path itself and would merely return a
    // view with its flags unset.
    RequireNode(strPath, ENodeKind::Item, args.m_strFile);
    CItemView view = ReadItem(strPath);
    if (args.m_bJson) {
        WriteItemJson(view, out);
    } else {
        DrawItem(view, out);
    }
    return ExitOk;
}

// Reads the header from the ISglComPar instance and takes no path. One array of fields feeds both
// output forms, so a field added there appears in the table and in the JSON.
int RunHeader(const CCommandArgs& args, std::ostream& out)
{
    ISglComPar* pPar = ISglComPar::Instance();
    char szElevation[64];
    // Three decimals in both forms, since the JSON number is read back from this text: 3.14159
    // becomes 3.142.
    std::snprintf(szElevation, sizeof szElevation, "%.3f", static_cast<double>(pPar->GetElevation()));
    struct CField {
        const char* m_pszKey;
        const char* m_pszLabel;
        std::string m_strText;
        // Matters to JSON only: true writes the text as a number, false as a string. A field
        // marked true must hold text that strtod can read, because text it can't read would come
        // out as 0.
        bool m_bNumber;
    };
    const CField arrFields[] = {
        {"area", "region (地区)", ToUtf8(pPar->GetArea().View()), false},
        {"qdFileName", "bill library file (清单库文件)", ToUtf8(pPar->GetQDFileName_QD().View()), false},
        {"qdCode", "bill code (清单编号)", ToUtf8(pPar->GetQDCode_QD().View()), false},
        {"qdDeMode", "bill/quota mode (QdDeMode)", std::to_string(pPar->GetQdDeMode()), true},
        {"createVersion", "created by (CreateVer)", ToUtf8(pPar->GetCreateVersion().View()), false},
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
    // The table uses the labels, while JSON uses the keys, which scripts look up.
    std::vector<std::vector<std::string>> arrRows = {{"header", "value"}};
    for (const CField& f : arrFields) arrRows.push_back({f.m_pszLabel, f.m_strText});
    WriteTable(arrRows, "", out);
    return ExitOk;
}

}  // namespace kaqvtool
