// salvage DAMAGED -o OUT: as much of a damaged or cut-short project as can be
// read, written as a new project that opens cleanly, with a list of what was
// kept and lost. DAMAGED is only read: OUT may not name it in any way.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/Nodes.h"
#include "project/Progress.h"
#include "project/ReadableFile.h"
#include "project/Session.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// Lost names shown per skipped range on the terminal.
constexpr std::size_t kShownNames = 8;

// The report refers to nodes by bare pointers, which PathOf follows after the save, so the loaded
// project must stay in memory until the report is written.
struct CSalvaged {
    Trelis::CSalvageReport m_report;
    std::vector<KAQV::CRestoredItem> m_arrRestored;
};

// The component path of a node (UTF-8), or what stands for the nodes above the data node.
std::string PathOf(CXMLBase* pNode)
{
    // This test comes first because the pointer may be null, for example when a skipped range has
    // no open node; the calls below need a real node.
    if (pNode == nullptr || pNode->GetParent() == nullptr) return "(root)";
    if (KindOf(pNode) == ENodeKind::Data) return "(data node)";
    const CString strPath = KAQV::ComponentPathOf(pNode);
    // An empty component path means that no path leads to the node, so its own name is put behind
    // "(root)\" to keep it recognisable in the report.
    if (strPath.IsEmpty()) return "(root)\\" + ToUtf8(pNode->GetNodeName().View());
    return ToUtf8(strPath.View());
}

// Both refusals come before anything is locked, read or written, as their messages promise.
void RefuseSameFile(const CCommandArgs& args)
{
    if (!args.m_bOutGiven || args.m_strOut.empty())
        throw CToolError(ExitRefused, "salvage needs -o OUT, a new file beside " + args.m_strFile +
                                          " (it never writes over the damaged file); nothing was written");
    // With an error code the comparison does not throw. An OUT that does not exist yet, the normal
    // case, gives false and passes.
    std::error_code ec;
    const std::filesystem::path damaged = std::filesystem::u8path(args.m_strFile);
    const std::filesystem::path out = std::filesystem::u8path(args.m_strOut);
    // Compares the files themselves and not their spelling, so a relative path or a link that
    // leads to the damaged file is refused as well.
    if (std::filesystem::equivalent(damaged, out, ec))
        throw CToolError(ExitRefused, args.m_strOut + " is " + args.m_strFile +
                                          " itself: salvage never writes over the damaged file; "
                                          "give another OUT. Nothing was written");
}

// Returns only when something could be read; otherwise it throws, so the caller does not go on to
// save.
CSalvaged Salvage(const CCommandArgs& args)
{
    CSalvaged salvaged;
    const CReadableFile file(args.m_strFile, false);
    const bool bRead = KAQV::SalvageFile(CString(file.Native()), salvaged.m_report, salvaged.m_arrRestored);
    // Stands before the test of bRead so that the progress display is finished on success and
    // failure alike, ahead of the report or the error message.
    EndProgress();
    if (bRead) return salvaged;
    CTopXML* pDoc = CAttDataMng::instance()->GetTopXML();
    // Stays empty when there is no document to ask or it gives no reason; the message then leaves
    // out the colon and goes straight to "nothing was written".
    const std::string strWhy =
        pDoc == nullptr ? std::string()
                        : ToUtf8Keeping(pDoc->GetLastError().View(), file.Native(), args.m_strFile);
    throw CToolError(ExitCannotOpen, "nothing of " + args.m_strFile + " could be recovered" +
                                         (strWhy.empty() ? "" : ": " + strWhy) + "; nothing was written");
}

// Only 1 takes the singular form: 0 gives "0 nodes", 1 gives "1 node".
std::string Plural(std::size_t n, const char* pszOne, const char* pszMany)
{
    return std::to_string(n) + " " + (n == 1 ? pszOne : pszMany);
}

void WriteText(const CCommandArgs& args, const CSalvaged& s, std::ostream& out)
{
    const Trelis::CSalvageReport& r = s.m_report;
    // A whole file ends with this one line. The lists further down are for a partial recovery,
    // while WriteJson writes its arrays in both cases.
    if (r.m_bWhole) {
        out << ShowText(args.m_strFile) << " is whole: " << Plural(r.m_nKept, "node", "nodes") << ", saved "
            << ShowText(args.m_strOut) << '\n';
        return;
    }
    out << "salvaged " << ShowText(args.m_strFile) << " into " << ShowText(args.m_strOut) << ": "
        << Plural(r.m_nKept, "node", "nodes") << " kept, " << Plural(r.m_arrSkipped.size(), "range", "ranges")
        << " of bytes skipped, " << Plural(r.m_arrCut.size(), "node", "nodes") << " cut short\n";
    for (const Trelis::CSkippedRange& range : r.m_arrSkipped) {
        // The size is the plain difference, so m_nTo is one past the last skipped byte: 10..14 is
        // 4 bytes, 10 to 13.
        out << "skipped bytes " << range.m_nFrom << ".." << range.m_nTo << " ("
            << Plural(range.m_nTo - range.m_nFrom, "byte", "bytes") << ") below "
            << ShowText(PathOf(range.m_pOpen)) << ": " << ShowText(ToUtf8(range.m_strWhy)) << '\n';
        if (range.m_arrLostNames.empty()) continue;
        // Shows at most kShownNames names and then the number left over: with 11 lost names, eight
        // are printed, followed by "and 3 more". Each name is shortened before it is escaped, so
        // the limit of 40 applies to the name and not to its escapes.
        out << "  node elements lost there: ";
        for (std::size_t i = 0; i < range.m_arrLostNames.size() && i < kShownNames; ++i)
            out << (i == 0 ? "" : ", ") << ShowText(Shorten(ToUtf8(range.m_arrLostNames[i]), 40));
        if (range.m_arrLostNames.size() > kShownNames)
            out << " and " << range.m_arrLostNames.size() - kShownNames << " more";
        out << '\n';
    }
    for (CXMLBase* pNode : r.m_arrCut) out << "cut short: " << ShowText(PathOf(pNode)) << '\n';
    // The path is the node's present one, after the renaming; the old name and index are printed
    // beside it so the node can be matched with the damaged file.
    for (const Trelis::CRenamedNode& renamed : r.m_arrRenamed)
        out << "made unique: " << ShowText(PathOf(renamed.m_pNode)) << " (was "
            << ShowText(ToUtf8(renamed.m_strOldName.View())) << ", index "
            << ShowText(ToUtf8(renamed.m_strOldIndex.View())) << ")\n";
    for (const KAQV::CRestoredItem& item : s.m_arrRestored)
        out << "system nodes given back from the definitions: " << ShowText(PathOf(item.m_pItem)) << " ("
            << item.m_nNodes << ")\n";
}

// Carries the full result: every lost name without the terminal's limit, text without terminal
// escapes, and each array even when it is empty, so that a script can rely on the keys.
void WriteJson(const CCommandArgs& args, const CSalvaged& s, std::ostream& out)
{
    const Trelis::CSalvageReport& r = s.m_report;
    CJsonWriter json(out);
    json.BeginObject().Key("file").String(args.m_strFile).Key("output").String(args.m_strOut);
    // The counts are widened to long long to match the signed integers the JSON writer takes.
    json.Key("whole").Bool(r.m_bWhole).Key("bytes").Int(static_cast<long long>(r.m_nBytes));
    json.Key("nodesKept").Int(static_cast<long long>(r.m_nKept));
    json.Key("skipped").BeginArray();
    for (const Trelis::CSkippedRange& range : r.m_arrSkipped) {
        json.BeginObject().Key("from").Int(static_cast<long long>(range.m_nFrom));
        json.Key("to").Int(static_cast<long long>(range.m_nTo)).Key("below").String(PathOf(range.m_pOpen));
        json.Key("why").String(ToUtf8(range.m_strWhy)).Key("lost").BeginArray();
        for (const std::string& strName : range.m_arrLostNames) json.String(ToUtf8(strName));
        json.EndArray().EndObject();
    }
    json.EndArray().Key("cutShort").BeginArray();
    for (CXMLBase* pNode : r.m_arrCut) json.String(PathOf(pNode));
    json.EndArray().Key("madeUnique").BeginArray();
    for (const Trelis::CRenamedNode& renamed : r.m_arrRenamed) {
        json.BeginObject().Key("path").String(PathOf(renamed.m_pNode));
        json.Key("oldName").String(ToUtf8(renamed.m_strOldName.View()));
        json.Key("oldIndex").String(ToUtf8(renamed.m_strOldIndex.View())).EndObject();
    }
    json.EndArray().Key("systemNodesGivenBack").BeginArray();
    for (const KAQV::CRestoredItem& item : s.m_arrRestored)
        json.BeginObject()
            .Key("path")
            .String(PathOf(item.m_pItem))
            .Key("nodes")
            .Int(item.m_nNodes)
            .EndObject();
    json.EndArray().EndObject();
}

}  // namespace

int RunSalvage(const CCommandArgs& args, std::ostream& out)
{
    // Has to run before the lock, since locking already treats OUT as a file that will be written.
    RefuseSameFile(args);
    // OUT is locked as any file the tool writes: an edit of it elsewhere ends first.
    LockSaveTarget(args);
    const CSalvaged salvaged = Salvage(args);
    // Saving comes before reporting, so the lines that name OUT as saved are printed after the
    // write. If Salvage threw, this point is not reached and OUT is not written.
    SaveProject(args);
    if (args.m_bJson)
        WriteJson(args, salvaged, out);
    else
        WriteText(args, salvaged, out);
    // A partial recovery has its own exit code although OUT was written, so a script can tell it
    // from a file that was whole.
    return salvaged.m_report.m_bWhole ? ExitOk : ExitDiffer;
}

}  // namespace kaqvtool
