// add, rename, copy, delete, set, color, code: each changes the tree in memory
// through the facades and says what it did; the caller saves.
#include "Commands.h"
#include "Encoding.h"
#include "Nodes.h"
#include "ToolError.h"

namespace kaqvtool {
namespace {

// For 梁\框架梁\KL-2 this gives 梁\框架梁. A top folder has no separator and gives the empty path, which
// stands for the data node.
CString ParentPath(const CString& strPath)
{
    int nSep = strPath.ReverseFind('\\');
    return nSep < 0 ? CString() : strPath.Left(nSep);
}

// Accepts a folder or an item alike; commands that need one kind call RequireNode instead.
// Checking first gives a wrong path its own exit code, apart from a refusal by the library.
CXMLBase* RequireAnyNode(const CString& strPath, const std::string& strFile)
{
    CXMLBase* pNode = FindNode(strPath);
    if (pNode == nullptr) throw CToolError(ExitNoPath, "no node at " + ShowPath(strPath) + " in " + strFile);
    return pNode;
}

// The GBK form of a new node name; a name must be one path segment.
CString NodeName(const std::string& strUtf8, bool bRequired)
{
    if (bRequired && strUtf8.empty()) throw CToolError(ExitUsage, "the new name is empty");
    // Looked for in the UTF-8 form, before the conversion: in GBK the second byte of a character
    // can have the value of a backslash, while in UTF-8 that byte is always a real one.
    if (strUtf8.find_first_of("\\/") != std::string::npos) {
        throw CToolError(ExitUsage, "the name \"" + strUtf8 + "\" holds a path separator (\\ or /)");
    }
    return CString(ToGbk(strUtf8, "name"));
}

// Ends the command by throwing, so the caller does not get as far as saving. That is what makes
// "nothing was written" true even if the tree in memory has already changed.
[[noreturn]] void Refuse(const std::string& strWhat)
{
    throw CToolError(ExitRefused, strWhat + "; nothing was written");
}

}  // namespace

// The name may be empty here, unlike in a rename. The report uses the name the library returns,
// which need not be the one asked for.
int RunAdd(const CCommandArgs& args, std::ostream& out)
{
    CString strParent = ToComponentPath(args.m_strPath, "parent path");
    CString strName = NodeName(args.m_strName, false);
    RequireAnyNode(strParent, args.m_strFile);
    CString strAdded = KAQV::CIAttData::AddNewItem(strParent, strName, args.m_bNumbered);
    if (strAdded.IsEmpty()) Refuse("the library added no item below " + ShowPath(strParent));
    out << "added " << ShowPath(JoinPath(strParent, strAdded)) << '\n';
    return ExitOk;
}

int RunRename(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CString strName = NodeName(args.m_strName, true);
    if (strPath.IsEmpty()) Refuse("the data node cannot be renamed");
    RequireAnyNode(strPath, args.m_strFile);
    CString strGiven = KAQV::CIAttData::ReSetName(strPath, strName);
    // Built from the name the library gave back, not the one typed, so that the check and the
    // report speak of the node as it is now.
    CString strNewPath = JoinPath(ParentPath(strPath), strGiven);
    // A returned name alone is not taken as success: the node must also be found at its new path.
    if (strGiven.IsEmpty() || !KAQV::CIAttData::IsExistNode(strNewPath)) {
        Refuse("the library did not rename " + ShowPath(strPath));
    }
    out << "renamed " << ShowPath(strPath) << " to " << ShowPath(strNewPath) << '\n';
    return ExitOk;
}

// Source and target are both looked up before the library is called, so the error names the path
// that is missing. An empty name is passed on, and the report uses the name the library returns.
int RunCopy(const CCommandArgs& args, std::ostream& out)
{
    CString strFrom = ToComponentPath(args.m_strPath, "source path");
    CString strTo = ToComponentPath(args.m_strPath2, "target path");
    CString strName = NodeName(args.m_strName, false);
    if (strFrom.IsEmpty()) Refuse("the data node cannot be copied");
    RequireAnyNode(strFrom, args.m_strFile);
    RequireAnyNode(strTo, args.m_strFile);
    CString strCopy = KAQV::CIAttData::Copy(strFrom, strTo, strName);
    if (strCopy.IsEmpty()) Refuse("the library did not copy " + ShowPath(strFrom) + " to " + ShowPath(strTo));
    out << "copied " << ShowPath(strFrom) << " to " << ShowPath(JoinPath(strTo, strCopy)) << '\n';
    return ExitOk;
}

int RunDelete(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    // The empty path is the data node, the root of everything else, so it is refused before any
    // lookup.
    if (strPath.IsEmpty()) Refuse("the data node cannot be deleted");
    RequireAnyNode(strPath, args.m_strFile);
    if (!KAQV::CIAttData::Delete(strPath)) Refuse("the library did not delete " + ShowPath(strPath));
    out << "deleted " << ShowPath(strPath) << '\n';
    return ExitOk;
}

int RunSet(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    CString strKey(ToGbk(args.m_strKey, "key"));
    CString strValue(ToGbk(args.m_strValue, "value"));
    RequireNode(strPath, ENodeKind::Item, args.m_strFile);
    CString strOld;
    // The order matters: the old value has to be read before it is overwritten, and a key that
    // cannot be read never reaches SetAttVal.
    if (!KAQV::CInterItem::GetAttVal(strPath, strKey, strOld) ||
        !KAQV::CInterItem::SetAttVal(strPath, strKey, strValue)) {
        Refuse(ShowPath(strPath) + " has no attribute with the key " + args.m_strKey);
    }
    // The key and new value are printed as typed, already in UTF-8; only the old value comes from
    // the tree in GBK and needs converting.
    out << ShowPath(strPath) << ": " << args.m_strKey << " = " << args.m_strValue << " (was "
        << ToUtf8(strOld.View()) << ")\n";
    return ExitOk;
}

int RunColor(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    RequireNode(strPath, ENodeKind::Folder, args.m_strFile);
    // Read before the change, as the old colour is gone afterwards.
    int nOld = args.m_bMain ? KAQV::CIAttData::GetDetailColorIndex_Main(strPath)
                            : KAQV::CIAttData::GetDetailColorIndex(strPath);
    bool bSet = args.m_bMain ? KAQV::CIAttData::SetDetailColorIndex_Main(strPath, args.m_nColor)
                             : KAQV::CIAttData::SetDetailColorIndex(strPath, args.m_nColor);
    if (!bSet) Refuse("the library did not colour " + ShowPath(strPath));
    // Read back from the tree, so the report gives the colour the folder now has rather than the
    // number asked for.
    int nNow = args.m_bMain ? KAQV::CIAttData::GetDetailColorIndex_Main(strPath)
                            : KAQV::CIAttData::GetDetailColorIndex(strPath);
    out << ShowPath(strPath) << ": " << (args.m_bMain ? "main colour " : "colour ") << nNow << " (was "
        << nOld << ")\n";
    return ExitOk;
}

int RunCode(const CCommandArgs& args, std::ostream& out)
{
    CString strPath = ToComponentPath(args.m_strPath, "path");
    // The same flag picks the text here and the code the library reads and sets below; the two
    // must agree, or a QD code would be stored as the DE one.
    const std::string& strCodeUtf8 = args.m_bQd ? args.m_strQd : args.m_strDe;
    CString strCode(ToGbk(strCodeUtf8, "code"));
    RequireNode(strPath, ENodeKind::Folder, args.m_strFile);
    CString strOld = KAQV::CIAttData::GetDeLibCode(strPath, args.m_bQd);
    if (!KAQV::CIAttData::SetDeLibCode(strPath, strCode, args.m_bQd)) {
        Refuse("the library did not set the code of " + ShowPath(strPath));
    }
    out << ShowPath(strPath) << ": " << (args.m_bQd ? "QD" : "DE") << " code " << strCodeUtf8 << " (was "
        << ToUtf8(strOld.View()) << ")\n";
    return ExitOk;
}

}  // namespace kaqvtool
