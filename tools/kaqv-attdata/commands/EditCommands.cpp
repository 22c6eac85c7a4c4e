// add, rename, copy, delete, set, color, code: each changes the tree in memory
// through the facades and says what it did; the caller saves.
#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/Nodes.h"
#include "text/Encoding.h"
#include "text/Numbers.h"

namespace kaqvtool {
namespace {

// Looks the path up whatever the node's kind; RequireNode is used where a command needs an item or
// a folder.
CXMLBase* RequireAnyNode(const CString& strPath, const std::string& strFile)
{
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, strFile));
    return pNode;
}

// "NAME is taken; named GIVEN" when the library made the asked name unique.
std::string Renamed(const CString& strAsked, const CString& strGiven)
{
    // An empty asked name left the choice to the library, so there is no clash to report.
    if (strAsked.IsEmpty() || strAsked == strGiven) return {};
    return " (" + ShowName(strAsked.View()) + " is taken; named " + ShowName(strGiven.View()) + ")";
}

// The keys of an item's attribute records, for a message.
std::string KeysOf(const CString& strPath)
{
    // The list is flat, four strings to a record with the key last: eight strings are two records,
    // with their keys at 3 and 7. Fewer than four hold no whole record.
    CStringArray arrAtt;
    if (!KAQV::CInterItem::GetAttList(strPath, arrAtt) || arrAtt.GetSize() < 4)
        return "it has no attribute records";
    std::string strKeys;
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        // Tested before a key is appended, so the text can pass 200 bytes by one shortened key
        // before the dots end it.
        if (strKeys.size() > 200) {
            strKeys += ", ...";
            break;
        }
        strKeys += (strKeys.empty() ? "" : ", ") + Shorten(ShowText(ToUtf8(arrAtt[i + 3].View())), 24);
    }
    return "its keys are " + strKeys;
}

// The GBK form of a new node name; a name must be one path segment.
CString NodeName(const std::string& strUtf8, bool bRequired)
{
    // Only rename insists on a name; add and copy pass an empty one on to the library.
    if (bRequired && strUtf8.empty()) throw CToolError(ExitUsage, "the new name is empty");
    // Searched in the UTF-8 text, before the conversion: the second byte of a GBK character can
    // equal a backslash, which would look like a separator here.
    if (strUtf8.find_first_of("\\/") != std::string::npos) {
        throw CToolError(ExitUsage,
                         "the name \"" + Shorten(ShowText(strUtf8)) + "\" holds a path separator (\\ or /)");
    }
    return CString(ToGbk(strUtf8, "name"));
}

// Ends the command by exception. The message holds even after a partial change, such as a move
// whose delete failed, because commands change only the tree in memory and the throw comes before
// the caller's save.
[[noreturn]] void Refuse(const std::string& strWhat)
{
    throw CToolError(ExitRefused, strWhat + "; nothing was written");
}

}  // namespace

int RunAdd(const CCommandArgs& args, std::ostream& out)
{
    CString strParent = ToComponentPath(args.m_strPath, "parent path");
    CString strName = NodeName(args.m_strName, false);
    CXMLBase* pParent = RequireAnyNode(strParent, args.m_strFile);
    // Returns the name the node really got, which may differ from strName; the path printed below
    // is built from it. Empty means that nothing was added.
    CString strAdded = KAQV::CIAttData::AddNewItem(strParent, strName, args.m_bNumbered);
    if (strAdded.IsEmpty()) Refuse("the library added no item below " + ShowPath(strParent));
    out << "added " << ShowPath(JoinPath(strParent, strAdded), false)
        << (args.m_bNumbered ? "" : Renamed(strName, strAdded)) << '\n';
    if (KindOf(pParent) == ENodeKind::Item) {
        out << "note: " << ShowPath(strParent)
            << " is an item; folder listings leave items below items out\n";
    }
    return ExitOk;
}

int RunRename(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CString strName = NodeName(args.m_strName, true);
    // An empty path stands for the data node, so it is refused before any lookup.
    if (strPath.IsEmpty()) Refuse("the data node cannot be renamed");
    RequireAnyNode(strPath, args.m_strFile);
    CString strGiven = KAQV::CIAttData::ReSetName(strPath, strName);
    // Only the last segment changes: A\B renamed to C becomes A\C. The name given by the library
    // is used, not the one asked for.
    CString strNewPath = JoinPath(FolderOf(strPath), strGiven);
    // A returned name alone is not taken as success; the node must also be found under its new
    // path.
    if (strGiven.IsEmpty() || !KAQV::CIAttData::IsExistNode(strNewPath)) {
        Refuse("the library did not rename " + ShowPath(strPath));
    }
    out << "renamed " << ShowPath(strPath, false) << " to " << ShowPath(strNewPath, false)
        << Renamed(strName, strGiven) << '\n';
    return ExitOk;
}

namespace {

// copy and move: FROM with its subtree as the last child of TO; move then deletes FROM.
int CopyOrMove(const CCommandArgs& args, bool bMove, std::ostream& out)
{
    CString strFrom = ToComponentPath(args.m_strPath, "source path");
    CString strTo = ToComponentPath(args.m_strPath2, "target path");
    CString strName = NodeName(args.m_strName, false);
    if (strFrom.IsEmpty()) Refuse(std::string("the data node cannot be ") + (bMove ? "moved" : "copied"));
    CXMLBase* pFrom = RequireAnyNode(strFrom, args.m_strFile);
    CXMLBase* pTo = RequireAnyNode(strTo, args.m_strFile);
    // Climbs from the target to the root. Meeting pFrom means the target is the source or lies
    // below it, and deleting the source would take the new copy along: for A moved to A\B the
    // climb goes from B to A and stops. For a copy the condition is false at once, so copying a
    // node into itself passes this check.
    for (CXMLBase* p = pTo; bMove && p != nullptr; p = p->GetParent()) {
        if (p == pFrom) Refuse(ShowPath(strFrom) + " cannot be moved into itself (" + ShowPath(strTo) + ")");
    }
    // The copy comes first, so a failed copy leaves the source in place.
    CString strCopy = KAQV::CIAttData::Copy(strFrom, strTo, strName);
    if (strCopy.IsEmpty()) Refuse("the library did not copy " + ShowPath(strFrom) + " to " + ShowPath(strTo));
    // The copy is the last child of the target; the source is the first of its name (paths reach that one).
    if (bMove && !KAQV::CIAttData::Delete(strFrom)) Refuse("the library did not delete " + ShowPath(strFrom));
    // Without a new name the copy is expected to keep the source's own, so a clash in the target
    // is reported for that name too.
    CString strAsked = strName.IsEmpty() ? LastNameOf(strFrom) : strName;
    out << (bMove ? "moved " : "copied ") << ShowPath(strFrom, false) << " to "
        << ShowPath(JoinPath(strTo, strCopy), false) << Renamed(strAsked, strCopy) << '\n';
    return ExitOk;
}

}  // namespace

int RunCopy(const CCommandArgs& args, std::ostream& out) { return CopyOrMove(args, false, out); }

int RunMove(const CCommandArgs& args, std::ostream& out) { return CopyOrMove(args, true, out); }

int RunDelete(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    if (strPath.IsEmpty()) Refuse("the data node cannot be deleted");
    RequireAnyNode(strPath, args.m_strFile);
    // The path text, not the node, is used from here on, as the node is gone after a successful
    // delete.
    if (!KAQV::CIAttData::Delete(strPath)) Refuse("the library did not delete " + ShowPath(strPath));
    out << "deleted " << ShowPath(strPath, false) << '\n';
    return ExitOk;
}

int RunSet(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CString strKey(ToGbk(args.m_strKey, "key"));
    CString strValue(ToGbk(args.m_strValue, "value"));
    // The key and value are converted before this lookup, so a text that fails to convert is
    // reported ahead of a missing path.
    RequireNode(strPath, ENodeKind::Item, args.m_strFile);
    CString strOld;
    // The read comes first for two reasons: it keeps the old value for the message, and when it
    // fails the write is skipped. A failure of either ends in the same refusal, which lists the
    // keys the item does have.
    if (!KAQV::CInterItem::GetAttVal(strPath, strKey, strOld) ||
        !KAQV::CInterItem::SetAttVal(strPath, strKey, strValue)) {
        Refuse(ShowPath(strPath) + " has no attribute with the key " + Shorten(ShowText(args.m_strKey)) +
               " (" + KeysOf(strPath) + ")");
    }
    out << ShowPath(strPath, false) << ": " << ShowText(args.m_strKey) << " = " << ShowText(args.m_strValue)
        << " (was " << ShowText(ToUtf8(strOld.View())) << ")\n";
    return ExitOk;
}

int RunColor(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    int nColor = ColourIndex(args.m_strColor);
    RequireNode(strPath, ENodeKind::Folder, args.m_strFile);
    // The same flag selects the getter, the setter and the getter again, so the old and new
    // numbers printed belong to one setting.
    int nOld = args.m_bMain ? KAQV::CIAttData::GetDetailColorIndex_Main(strPath)
                            : KAQV::CIAttData::GetDetailColorIndex(strPath);
    bool bSet = args.m_bMain ? KAQV::CIAttData::SetDetailColorIndex_Main(strPath, nColor)
                             : KAQV::CIAttData::SetDetailColorIndex(strPath, nColor);
    if (!bSet) Refuse("the library did not colour " + ShowPath(strPath));
    // Read back after the change, so the message shows the index the library now holds, not the
    // one asked for.
    int nNow = args.m_bMain ? KAQV::CIAttData::GetDetailColorIndex_Main(strPath)
                            : KAQV::CIAttData::GetDetailColorIndex(strPath);
    out << ShowPath(strPath, false) << ": " << (args.m_bMain ? "main colour " : "colour ") << nNow << " (was "
        << nOld << ")\n";
    return ExitOk;
}

int RunCode(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    // The flag picks the text here and is also handed to the library's getter and setter, so both
    // must follow it together.
    const std::string& strCodeUtf8 = args.m_bQd ? args.m_strQd : args.m_strDe;
    CString strCode(ToGbk(strCodeUtf8, "code"));
    RequireNode(strPath, ENodeKind::Folder, args.m_strFile);
    // Read before the set, which replaces it. It comes back in GBK and is converted for the
    // message, while the new code is shown from the argument as typed.
    CString strOld = KAQV::CIAttData::GetDeLibCode(strPath, args.m_bQd);
    if (!KAQV::CIAttData::SetDeLibCode(strPath, strCode, args.m_bQd)) {
        Refuse("the library did not set the code of " + ShowPath(strPath));
    }
    out << ShowPath(strPath, false) << ": " << (args.m_bQd ? "QD" : "DE") << " code " << ShowText(strCodeUtf8)
        << " (was " << ShowText(ToUtf8(strOld.View())) << ")\n";
    return ExitOk;
}

}  // namespace kaqvtool
