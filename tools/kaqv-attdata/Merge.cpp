// merge OURS BASE THEIRS: theirs' changes against the common ancestor put
// into ours, node by node and field by field, and saved as one whole project
// (over OURS, or as OUT), as git's merge driver expects it.
#include <optional>

#include "Commands.h"
#include "Console.h"
#include "Encoding.h"
#include "FileLock.h"
#include "JsonWriter.h"
#include "Output.h"
#include "Session.h"
#include "SideTree.h"
#include "ThreeWayMerge.h"
#include "ToolError.h"
#include "TreeSnapshot.h"

namespace kaqvtool {
namespace {

// Keeps three cases apart: no value gives (none), a value that is present but empty gives "", and
// other text is converted from GBK and passed through ShowText.
std::string ValueText(const std::optional<std::string>& strGbk)
{
    return strGbk.has_value() ? (strGbk->empty() ? "\"\"" : ShowText(ToUtf8(*strGbk))) : "(none)";
}

// A header conflict belongs to no node, so its m_strPath is not read here.
std::string PlaceText(const CConflict& c)
{
    return c.m_bHeader ? std::string("header") : ShowPath(c.m_strPath, false);
}

void WriteText(const CMergeResult& result, const std::string& strSaved, std::ostream& out)
{
    for (const CConflict& c : result.m_arrConflicts) {
        out << "conflict " << PlaceText(c) << ": " << ShowText(ToUtf8(c.m_strField)) << ": base "
            << ValueText(c.m_strBase) << ", ours " << ValueText(c.m_strOurs) << ", theirs "
            << ValueText(c.m_strTheirs) << (c.m_strNote.empty() ? "" : " (" + c.m_strNote + ")") << '\n';
    }
    out << "merged: " << result.m_nTaken << (result.m_nTaken == 1 ? " change" : " changes") << " taken, "
        << result.m_arrConflicts.size() << (result.m_arrConflicts.size() == 1 ? " conflict" : " conflicts");
    // strSaved is empty when RunMerge skipped the save.
    out << (strSaved.empty() ? "; nothing to write" : "; saved " + ShowText(strSaved)) << '\n';
}

// An absent value becomes null, so a script can tell it from an empty string.
void JsonValue(CJsonWriter& json, const std::optional<std::string>& strGbk)
{
    if (strGbk.has_value())
        json.String(ToUtf8(*strGbk));
    else
        json.Null();
}

void WriteJson(const CMergeResult& result, const std::string& strSaved, std::ostream& out)
{
    CJsonWriter json(out);
    json.BeginObject().Key("conflicts").BeginArray();
    for (const CConflict& c : result.m_arrConflicts) {
        json.BeginObject().Key("path");
        if (c.m_bHeader)
            json.Null();
        else
            json.String(ToUtf8(c.m_strPath.View()));
        json.Key("field").String(ToUtf8(c.m_strField));
        json.Key("base");
        JsonValue(json, c.m_strBase);
        json.Key("ours");
        JsonValue(json, c.m_strOurs);
        json.Key("theirs");
        JsonValue(json, c.m_strTheirs);
        if (!c.m_strNote.empty()) json.Key("note").String(c.m_strNote);
        json.EndObject();
    }
    json.EndArray();
    // clean depends on conflicts alone: a merge that took 5 changes without a conflict is still
    // clean.
    json.Key("clean").Bool(result.m_arrConflicts.empty()).Key("taken").Int(result.m_nTaken);
    json.Key("saved");
    if (strSaved.empty())
        json.Null();
    else
        json.String(strSaved);
    json.EndObject();
}

}  // namespace

// Reads the three sides as snapshots, matches ours and theirs to the base, and lets MergeInto
// carry theirs' changes over. Conflicts don't stop the save: whatever was taken is written, and
// the report and the exit code tell of the rest.
int RunMerge(const CCommandArgs& args, std::ostream& out)
{
    // SaveProject gets its own copy of the arguments, since without an output the merge has to
    // save in place over OURS.
    CCommandArgs save = args;
    save.m_bInPlace = args.m_strOut.empty();
    // The file written is locked from before OURS is read, as --in-place does.
    LockForEdit(NativePath(save.m_bInPlace ? args.m_strFile : args.m_strOut));
    // The inner block ends baseTree's life before theirs is loaded; only its snapshot is kept.
    // theirsTree lives until the function returns, so it is still there during MergeInto.
    CTreeSnapshot base;
    {
        CSideTree baseTree(args.m_strFile2);
        base = ReadSnapshot(baseTree.DataNode());
    }
    CSideTree theirsTree(args.m_strFile3);
    CTreeSnapshot theirs = ReadSnapshot(theirsTree.DataNode());
    // DataNode() below takes no file, so the project has to be open before ours is read.
    OpenProject(args);
    CTreeSnapshot ours = ReadSnapshot(DataNode());
    // Both sides are matched to the same base, and before MergeInto compares the three.
    MatchToBase(base, ours);
    MatchToBase(base, theirs);
    CMergeResult result = MergeInto(base, ours, theirs);
    // Ours is the result already when nothing of theirs came in.
    std::string strSaved;
    // With an output named, the project is saved even when 0 changes were taken, so that OUT gets
    // written.
    if (result.m_nTaken > 0 || !args.m_strOut.empty()) strSaved = SaveProject(save);
    if (args.m_bJson)
        WriteJson(result, strSaved, out);
    else
        WriteText(result, strSaved, out);
    return result.m_arrConflicts.empty() ? ExitOk : ExitDiffer;
}

}  // namespace kaqvtool
