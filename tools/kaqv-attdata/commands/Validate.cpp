// validate: opens the file and reports what it holds and what a host would
// trip on. It opens the file itself, so that --json also answers a failure.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "nodes/Nodes.h"
#include "project/Session.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"
#include "text/Terminal.h"

namespace kaqvtool {
namespace {

// One finding about one place, used for problems and warnings alike; the list it is put in decides
// which it is.
struct CProblem {
    std::string m_strWhere;  // UTF-8 component path as it is (JSON)
    std::string m_strShown;  // the same for the terminal
    std::string m_strWhat;
};

// Nodes the definitions do not account for, counted, with the first few paths.
struct CDefinitionCount {
    // The count covers every node found, while m_arrFirst stops at kShownPerCheck paths, so a
    // large project does not flood the report.
    const char* m_pszKey;   // JSON
    const char* m_pszWhat;  // the terminal
    int m_nCount = 0;
    std::vector<std::string> m_arrFirst;  // shown paths
};

// The values index CReport::m_arrDefinitions, so their order must match its initialiser.
// kDefinitionChecks gives the array its size and has to stay last.
enum EDefinitionCheck {
    kUnplacedFolders,
    kUnplacedItems,
    kSystemNodesDiffer,
    kEmptyIndexPaths,
    kDefinitionChecks
};

// Paths shown per definition check; the count says how many there are.
constexpr std::size_t kShownPerCheck = 5;

// Filled by Inspect and then only read by the two writers. Among its lists, m_arrProblems alone
// decides the exit code.
struct CReport {
    std::string m_strDataNode;
    bool m_bHasData = false;
    // The counts are of nodes below the data node; the data node itself is not among them.
    int m_nFolders = 0;
    int m_nComposites = 0;
    int m_nItems = 0;
    int m_nSystemCopies = 0;
    std::map<std::string, int> m_mapUnknown;  // class index -> nodes kept
    std::vector<CProblem> m_arrProblems;      // what a host trips on: exit 7
    std::vector<CProblem> m_arrWarnings;      // what the library's own edits make, shown but no failure
    // Kept in the order of EDefinitionCheck: a row moved here without its enumerator would count
    // under the wrong text.
    CDefinitionCount m_arrDefinitions[kDefinitionChecks] = {
        {"unplacedFolders", "folders that no place of the definitions fits", 0, {}},
        {"unplacedItems", "items in a folder that no place of the definitions fits", 0, {}},
        {"systemNodesDiffer", "items whose system nodes differ from what the definitions give them", 0, {}},
        {"emptyIndexPaths", "items whose index path comes out empty", 0, {}}};
};

// The keys (fourth entries) of an attribute list's records.
std::vector<std::string> KeysOf(const CStringArray& arrAtt)
{
    std::vector<std::string> arrKeys;
    // Starts at the fourth entry and steps by a whole record: 8 entries give the keys at 3 and 7.
    // Entries after the last whole record add no key.
    for (int i = 3; i < arrAtt.GetSize(); i += 4) arrKeys.push_back(arrAtt[i].Str());
    return arrKeys;
}

// Whether an item's system nodes are what the definitions give an item at its
// folder: a copy of each template, none without one, the description's keys
// those of the template.
bool SystemNodesAsDefined(CXMLBase* pItem, const CString& strFolderPath)
{
    // The two arrays run in parallel: the template at an index belongs to the child class at the
    // same index, so a new kind of system node needs an entry in both and a higher loop bound.
    CXMLBase* arrTemplates[3] = {KAQV::CISysDetail::GetSysDescItem(strFolderPath),
                                 KAQV::CISysDetail::GetSysSectItem(strFolderPath),
                                 KAQV::CISysDetail::GetDefDeLibItem(strFolderPath)};
    const CRuntimeClass* arrClasses[3] = {CItemAttDesc::GetThisClass(), CItemAttSect::GetThisClass(),
                                          KAQV::CItemDefDeLib::GetThisClass()};
    for (int i = 0; i < 3; ++i) {
        CXMLBase* pCopy = nullptr;
        for (CXMLBase* pChild : Children(pItem))
            if (pCopy == nullptr && pChild->IsKindOf(arrClasses[i])) pCopy = pChild;
        // Fails when exactly one of the two exists, be it a copy without a template or a template
        // without a copy. Both present or both absent is as defined.
        if ((pCopy == nullptr) != (arrTemplates[i] == nullptr)) return false;
    }
    CItemAttDesc* pTemplate = KindCast<CItemAttDesc>(arrTemplates[0]);
    CStringArray arrOwn;
    CStringArray arrDefined;
    // With no template list or no list on the item there are no keys to compare. An item without a
    // list is not passed over, since CheckItem reports it as a problem.
    if (pTemplate == nullptr || !KAQV::AttRecordsOf(pItem, arrOwn)) return true;
    pTemplate->GetAttList(arrDefined);
    // The comparison includes order and number of the keys. Names, values and flags are not
    // compared, so an edited value does not count as a difference.
    return KeysOf(arrOwn) == KeysOf(arrDefined);
}

// Checks of one node below the data node, as the walk reaches it.
class CInspector : public CNodeVisitor {
public:
    explicit CInspector(CReport& report) : m_report(report) {}

    bool Enter(const CWalkNode& node) override
    {
        // The data node is the start of the walk and has no checks of its own; true lets the walk
        // go on to its children.
        if (node.m_nDepth == 0) return true;
        // Has to be set before the checks, because Count, Problem and Warning take the place they
        // report from it. It points at the walk's own object and is set anew for each node.
        m_pNode = &node;
        Count(node.m_pNode, node.m_nKind);
        // An empty name just below the data node is read as the data node itself, and "\\" as a separator.
        const CString& strName = node.m_pNode->NodeName();
        // A name that cannot be written in a path is reported once, for that reason; the else
        // keeps the same node from being reported as a second child too.
        if ((node.m_nDepth == 1 && strName.IsEmpty()) || strName.Find('\\') >= 0) {
            Problem("a name no component path can reach");
        } else if (node.m_bShadowed) {
            Problem("a second child of this name; only the first is reachable by path");
        }
        if (node.m_nKind == ENodeKind::Item) CheckItem(node);
        // An empty index path is how the definitions answer for a folder they have no place for.
        // The lookup also fills the cache that the items of this folder use later.
        if (node.m_nKind == ENodeKind::Folder && FolderIndex(node.Path()).IsEmpty()) Count(kUnplacedFolders);
        bool bFolderKind = node.m_nKind == ENodeKind::Folder || node.m_nKind == ENodeKind::Composite;
        // A warning and not a problem, so such a folder does not change the exit code.
        if (bFolderKind && node.m_nParentKind == ENodeKind::Item) {
            Warning("folder below an item (folder listings leave it out)");
        }
        return true;
    }

private:
    void Count(EDefinitionCheck eCheck)
    {
        CDefinitionCount& count = m_report.m_arrDefinitions[eCheck];
        // The comparison uses the count before it is raised: the nodes that find 0 to 4 there add
        // their path, and the sixth is counted without one.
        if (count.m_nCount++ < static_cast<int>(kShownPerCheck)) count.m_arrFirst.push_back(m_pNode->Shown());
    }
    // The definitions' index path of a folder, asked once per folder.
    const CString& FolderIndex(const CString& strFolderPath)
    {
        // An empty answer is cached like any other, so a folder without a place is also asked
        // about once. The returned reference stays valid while more folders are added, since
        // std::map does not move its elements.
        auto it = m_mapFolderIndex.find(strFolderPath.Str());
        if (it == m_mapFolderIndex.end())
            it = m_mapFolderIndex.emplace(strFolderPath.Str(), KAQV::FolderIndexPathOf(strFolderPath)).first;
        return it->second;
    }
    // The three checks are independent, so one item can be counted in several of them.
    void CheckDefinitions(const CWalkNode& node)
    {
        // An item directly below the data node has no folder. It gets the empty path, and
        // m_strNone below spares a lookup for it.
        const CString strFolder = node.m_nParentKind == ENodeKind::Data ? CString() : FolderOf(node.Path());
        const CString& strFolderIndex = strFolder.IsEmpty() ? m_strNone : FolderIndex(strFolder);
        // Asks for a folder as the parent, so an item below the data node or below another item is
        // left to the warnings in CheckItem.
        if (node.m_nParentKind == ENodeKind::Folder && strFolderIndex.IsEmpty()) Count(kUnplacedItems);
        if (!SystemNodesAsDefined(node.m_pNode, strFolder)) Count(kSystemNodesDiffer);
        if (KAQV::IndexPathOf(node.m_pNode, strFolder, strFolderIndex).IsEmpty()) Count(kEmptyIndexPaths);
    }

    // Problems lead to ExitProblems; warnings are shown without affecting the exit code.
    void Problem(const std::string& strWhat) { m_report.m_arrProblems.push_back(Here(strWhat)); }
    void Warning(const std::string& strWhat) { m_report.m_arrWarnings.push_back(Here(strWhat)); }
    // Pairs the plain path for JSON with the shown one for the terminal, both of the node being
    // visited.
    CProblem Here(const std::string& strWhat) const
    {
        return {ToUtf8(m_pNode->Path().View()), m_pNode->Shown(), strWhat};
    }

    void CheckItem(const CWalkNode& node)
    {
        // An unusual parent does not end the checks: the definitions and the attribute list are
        // still looked at.
        if (node.m_nParentKind == ENodeKind::Data) {
            Warning("item directly below the data node, outside any folder (it has no index path)");
        } else if (node.m_nParentKind == ENodeKind::Item) {
            Warning("item below another item (folder listings leave it out)");
        }
        CheckDefinitions(node);
        CStringArray arrAtt;
        if (!KAQV::AttRecordsOf(node.m_pNode, arrAtt)) {
            Problem("item without an attribute description (its attribute calls fail)");
            // Without a list there is no length to test below.
            return;
        }
        // A list of 10 entries leaves 10 % 4 = 2 over and is reported; an empty list passes.
        if (arrAtt.GetSize() % 4 != 0) {
            Problem("attribute list of " + std::to_string(arrAtt.GetSize()) +
                    " entries, not whole records of four (values cannot be read by key)");
        }
    }

    void Count(CXMLBase* pNode, ENodeKind nKind)
    {
        switch (nKind) {
            case ENodeKind::Folder:
                ++m_report.m_nFolders;
                break;
            case ENodeKind::Composite:
                ++m_report.m_nComposites;
                break;
            case ENodeKind::Item:
                ++m_report.m_nItems;
                break;
            case ENodeKind::SystemCopy:
                ++m_report.m_nSystemCopies;
                break;
            case ENodeKind::Unknown:
                // A class index met for the first time starts at zero in the map, so this also
                // creates its entry.
                ++m_report.m_mapUnknown[ToUtf8(pNode->GetClassIndex().View())];
                break;
            default:
                break;
        }
    }

    CReport& m_report;
    const CWalkNode* m_pNode = nullptr;
    std::map<std::string, CString> m_mapFolderIndex;
    // An empty string with the lifetime of the inspector, so that CheckDefinitions can bind a
    // reference to it.
    const CString m_strNone;
};

// Looks first at what stands beside the data node, which the walk below it would not meet, and
// then walks the data node itself.
CReport Inspect()
{
    CReport report;
    CXMLBase* pData = DataNode();
    for (CXMLBase* pChild : Children(CAttDataMng::instance()->GetBuild())) {
        // Without a data node pData is null and skips nothing, so each child of the root is
        // reported before the missing data node is.
        if (pChild == pData) continue;
        report.m_arrProblems.push_back({"(root)\\" + ToUtf8(pChild->GetNodeName().View()),
                                        "(root)\\" + ShowName(pChild->NodeName().View(), true),
                                        KindOf(pChild) == ENodeKind::Data
                                            ? "a second data node; only the first is used"
                                            : "node outside the data node; no component path reaches it"});
    }
    if (pData == nullptr) {
        report.m_arrProblems.push_back({"(root)", "(root)", "no data node: every component path fails"});
        return report;
    }
    report.m_bHasData = true;
    report.m_strDataNode = ToUtf8(pData->GetNodeName().View());
    CInspector inspector(report);
    CWalkOptions options;
    // System copies are switched on because the report counts them; the default options would
    // leave that count at zero.
    options.m_bSystemCopies = true;
    options.m_bShownOrder = false;
    // The walk starts with an empty path because component paths begin below the data node.
    WalkNodes(pData, CString(), std::string(), options, inspector);
    return report;
}

void DrawReport(const std::string& strFile, const CReport& report, std::ostream& out)
{
    out << ShowText(strFile) << ": opened, data node "
        << (report.m_bHasData ? ShowText(report.m_strDataNode) : "none") << '\n';
    std::vector<std::vector<std::string>> arrRows = {
        {"nodes", "count"},
        {"folders", std::to_string(report.m_nFolders)},
        {"items", std::to_string(report.m_nItems)},
        {"system copies", std::to_string(report.m_nSystemCopies)}};
    // Plain composites get a row only if there are some, while the JSON report has their number in
    // any case.
    if (report.m_nComposites > 0)
        arrRows.push_back({"plain composites", std::to_string(report.m_nComposites)});
    for (const auto& [strClass, nCount] : report.m_mapUnknown) {
        arrRows.push_back({"unknown class " + (strClass.empty() ? "(none)" : ShowText(strClass)) + ", kept",
                           std::to_string(nCount)});
    }
    WriteTable(arrRows, "  ", out);
    // The total adds up single warnings and counted nodes: 2 warnings with counts of 3 and 1 make
    // 6, though the 4 counted nodes take just two lines.
    std::size_t nWarnings = report.m_arrWarnings.size();
    for (const CDefinitionCount& count : report.m_arrDefinitions)
        nWarnings += static_cast<std::size_t>(count.m_nCount);
    if (nWarnings > 0) {
        out << "warnings: " << nWarnings << '\n';
        for (const CProblem& p : report.m_arrWarnings)
            out << "  " << p.m_strShown << ": " << p.m_strWhat << '\n';
        for (const CDefinitionCount& count : report.m_arrDefinitions) {
            if (count.m_nCount == 0) continue;
            out << "  " << count.m_nCount << ' ' << count.m_pszWhat << ", e.g. ";
            for (std::size_t i = 0; i < count.m_arrFirst.size(); ++i)
                out << (i == 0 ? "" : ", ") << count.m_arrFirst[i];
            out << '\n';
        }
    }
    if (report.m_arrProblems.empty()) {
        out << "problems: none\n";
        return;
    }
    out << "problems: " << report.m_arrProblems.size() << '\n';
    for (const CProblem& p : report.m_arrProblems) {
        out << "  " << p.m_strShown << ": " << p.m_strWhat << '\n';
        CheckOutput(out);
    }
}

// Uses the unescaped paths and keeps its arrays and keys when there is nothing to report. The
// definition checks appear as bare counts, without the example paths of the terminal.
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
    json.EndArray();
    json.Key("warnings").BeginArray();
    for (const CProblem& p : report.m_arrWarnings) {
        json.BeginObject().Key("path").String(p.m_strWhere).Key("warning").String(p.m_strWhat).EndObject();
    }
    json.EndArray();
    json.Key("definitions").BeginObject();
    for (const CDefinitionCount& count : report.m_arrDefinitions)
        json.Key(count.m_pszKey).Int(count.m_nCount);
    json.EndObject().EndObject();
}

}  // namespace

int RunValidate(const CCommandArgs& args, std::ostream& out)
{
    try {
        OpenProject(args);
    } catch (const CToolError& e) {
        // Gives --json a readable answer even when the file cannot be opened; without --json
        // nothing is written here.
        if (args.m_bJson) {
            CJsonWriter json(out);
            json.BeginObject().Key("file").String(args.m_strFile).Key("opened").Bool(false);
            json.Key("error").String(e.what()).EndObject();
        }
        // Passes the same exception on, so the failure keeps its own exit code and is not mistaken
        // for a finished report.
        throw;
    }
    CReport report = Inspect();
    if (args.m_bJson) {
        WriteReportJson(args.m_strFile, report, out);
    } else {
        DrawReport(args.m_strFile, report, out);
    }
    // Depends on the problems alone: a file with any number of warnings still gives ExitOk.
    return report.m_arrProblems.empty() ? ExitOk : ExitProblems;
}

}  // namespace kaqvtool
