// validate: opens the file and reports what it holds and what a host would
// trip on. It opens the file itself, so that --json also answers a failure.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Commands.h"
#include "Encoding.h"
#include "JsonWriter.h"
#include "Nodes.h"
#include "Session.h"
#include "Terminal.h"
#include "ToolError.h"

namespace kaqvtool {
namespace {

struct CProblem {
    std::string m_strWhere;
    std::string m_strWhat;
};

struct CReport {
    std::string m_strDataNode;
    bool m_bHasData = false;
    int m_nFolders = 0;
    int m_nComposites = 0;
    int m_nItems = 0;
    int m_nSystemCopies = 0;
    std::map<std::string, int> m_mapUnknown;  // class index -> nodes kept
    std::vector<CProblem> m_arrProblems;
};

void CheckItem(CXMLBase* pItem, const std::string& strWhere, ENodeKind nParent, CReport& report)
{
    if (nParent == ENodeKind::Data) {
        report.m_arrProblems.push_back(
            {strWhere, "item directly below the data node, outside any folder (it has no index path)"});
    } else if (nParent == ENodeKind::Item) {
        report.m_arrProblems.push_back({strWhere, "item below another item (folder listings leave it out)"});
    }
    bool bHasDesc = false;
    for (CXMLBase* pChild : Children(pItem)) {
        auto* pDesc = KindCast<CItemAttDesc>(pChild);
        if (pDesc == nullptr || bHasDesc) continue;
        bHasDesc = true;
        CStringArray arrAtt;
        pDesc->GetAttList(arrAtt);
        if (arrAtt.GetSize() % 4 != 0) {
            report.m_arrProblems.push_back(
                {strWhere, "attribute list of " + std::to_string(arrAtt.GetSize()) +
                               " entries, not whole records of four (values cannot be read by key)"});
        }
    }
    if (!bHasDesc)
        report.m_arrProblems.push_back(
            {strWhere, "item without an attribute description (its attribute calls fail)"});
}

void Count(CXMLBase* pNode, ENodeKind nKind, CReport& report)
{
    switch (nKind) {
        case ENodeKind::Folder:
            ++report.m_nFolders;
            break;
        case ENodeKind::Composite:
            ++report.m_nComposites;
            break;
        case ENodeKind::Item:
            ++report.m_nItems;
            break;
        case ENodeKind::SystemCopy:
            ++report.m_nSystemCopies;
            break;
        case ENodeKind::Unknown:
            ++report.m_mapUnknown[ToUtf8(pNode->GetClassIndex().View())];
            break;
        default:
            break;
    }
}

// One node whose children are being walked: the file may nest as deep as the
// library reads, so the walk keeps its own stack instead of recursing.
struct CWalkLevel {
    std::vector<CXMLBase*> m_arrChildren;
    size_t m_nNext = 0;
    ENodeKind m_nKind;              // kind of the node whose children these are
    size_t m_nPathLength;           // length of the shared path buffer at this node
    std::set<CString> m_setNames;  // names of the children seen so far
};

// The checks on one child of the node whose children parent walks; strWhere is the child's component path.
void CheckChild(CXMLBase* pChild, ENodeKind nChild, const std::string& strWhere, CWalkLevel& parent,
                CReport& report)
{
    Count(pChild, nChild, report);
    if (!parent.m_setNames.insert(pChild->GetNodeName()).second) {
        report.m_arrProblems.push_back(
            {strWhere, "a second child of this name; only the first is reachable by path"});
    }
    if (nChild == ENodeKind::Item) CheckItem(pChild, strWhere, parent.m_nKind, report);
    bool bFolderKind = nChild == ENodeKind::Folder || nChild == ENodeKind::Composite;
    if (bFolderKind && parent.m_nKind == ENodeKind::Item) {
        report.m_arrProblems.push_back({strWhere, "folder below an item (folder listings leave it out)"});
    }
}

// Checks everything below the data node, depth first, children in order. One
// path buffer grows by a name on the way down and is cut back on the way up.
void WalkComponents(CXMLBase* pData, CReport& report)
{
    std::string strWhere;
    std::vector<CWalkLevel> arrStack;
    arrStack.push_back({Children(pData), 0, ENodeKind::Data, 0, {}});
    while (!arrStack.empty()) {
        CWalkLevel& level = arrStack.back();
        if (level.m_nNext == level.m_arrChildren.size()) {
            arrStack.pop_back();
            continue;
        }
        CXMLBase* pChild = level.m_arrChildren[level.m_nNext++];
        strWhere.resize(level.m_nPathLength);
        if (!strWhere.empty()) strWhere += '\\';
        strWhere += ToUtf8(pChild->GetNodeName().View());
        ENodeKind nChild = KindOf(pChild);
        CheckChild(pChild, nChild, strWhere, level, report);
        // level is not used past this point: the push may move it.
        arrStack.push_back({Children(pChild), 0, nChild, strWhere.size(), {}});
    }
}

CReport Inspect()
{
    CReport report;
    CXMLBase* pData = DataNode();
    for (CXMLBase* pChild : Children(CAttDataMng::instance()->GetBuild())) {
        std::string strName = ToUtf8(pChild->GetNodeName().View());
        if (pChild == pData) continue;
        report.m_arrProblems.push_back(
            {"(root)\\" + strName, KindOf(pChild) == ENodeKind::Data
                                       ? "a second data node; only the first is used"
                                       : "node outside the data node; no component path reaches it"});
    }
    if (pData == nullptr) {
        report.m_arrProblems.push_back({"(root)", "no data node: every component path fails"});
        return report;
    }
    report.m_bHasData = true;
    report.m_strDataNode = ToUtf8(pData->GetNodeName().View());
    WalkComponents(pData, report);
    return report;
}

void DrawReport(const std::string& strFile, const CReport& report, std::ostream& out)
{
    out << strFile << ": opened, data node " << (report.m_bHasData ? report.m_strDataNode : "none") << '\n';
    std::vector<std::vector<std::string>> arrRows = {
        {"nodes", "count"},
        {"folders", std::to_string(report.m_nFolders)},
        {"items", std::to_string(report.m_nItems)},
        {"system copies", std::to_string(report.m_nSystemCopies)}};
    if (report.m_nComposites > 0)
        arrRows.push_back({"plain composites", std::to_string(report.m_nComposites)});
    for (const auto& [strClass, nCount] : report.m_mapUnknown) {
        arrRows.push_back(
            {"unknown class " + (strClass.empty() ? "(none)" : strClass) + ", kept", std::to_string(nCount)});
    }
    WriteTable(arrRows, "  ", out);
    if (report.m_arrProblems.empty()) {
        out << "problems: none\n";
        return;
    }
    out << "problems: " << report.m_arrProblems.size() << '\n';
    for (const CProblem& p : report.m_arrProblems) out << "  " << p.m_strWhere << ": " << p.m_strWhat << '\n';
}

void WriteReportJson(const std::string& strFile, const CReport& report, std::ostream& out)
{
    CJsonWriter json(out);
    json.BeginObject().Key("file").String(strFile).Key("opened").Bool(true);
    json.Key("dataNode");
    if (report.m_bHasData)
        json.String(report.m_strDataNode);
    else
        json.Null();
    json.Key("folders").Int(report.m_nFolders);
    json.Key("composites").Int(report.m_nComposites);
    json.Key("items").Int(report.m_nItems);
    json.Key("systemCopies").Int(report.m_nSystemCopies);
    json.Key("unknownClasses").BeginObject();
    for (const auto& [strClass, nCount] : report.m_mapUnknown) json.Key(strClass).Int(nCount);
    json.EndObject();
    json.Key("problems").BeginArray();
    for (const CProblem& p : report.m_arrProblems) {
        json.BeginObject().Key("path").String(p.m_strWhere).Key("problem").String(p.m_strWhat).EndObject();
    }
    json.EndArray().EndObject();
}

}  // namespace

int RunValidate(const CCommandArgs& args, std::ostream& out)
{
    // A failed open is caught only to write the JSON answer, whose "opened" is false where
    // WriteReportJson writes true. Without --json nothing is written to out.
    try {
        OpenProject(args);
    } catch (const CToolError& e) {
        if (args.m_bJson) {
            CJsonWriter json(out);
            json.BeginObject().Key("file").String(args.m_strFile).Key("opened").Bool(false);
            json.Key("error").String(e.what()).EndObject();
        }
        // Passes on the same exception, so the caller still gets its message and exit code after
        // the JSON has been written.
        throw;
    }
    CReport report = Inspect();
    if (args.m_bJson) {
        WriteReportJson(args.m_strFile, report, out);
    } else {
        DrawReport(args.m_strFile, report, out);
    }
    // Only problems count: a file with two warnings and no problem gives ExitOk, and a single
    // problem gives ExitProblems, in text and JSON alike.
    return report.m_arrProblems.empty() ? ExitOk : ExitProblems;
}

}  // namespace kaqvtool
