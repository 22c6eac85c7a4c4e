/*
 * Puts Python calls through to the native attribute library: it opens a project file, finds and
 * edits nodes by path, and saves the tree. Edits convert their arguments first, then use the
 * library under a lock, and turn its failures into Python exceptions. Node objects hold a pointer
 * together with the generation it was taken in; once the generation has moved on they look
 * themselves up again by path. Opening loads the definitions first when they are needed. Closing
 * drops the tree, and later use of it raises ValueError.
 */
#include "Project.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "KaQVAttData/manager/CFileLock.h"
#include "Text.h"
#include "platform/MessageBox.h"

namespace kqpy {
namespace {

std::vector<std::string>& DefaultSysdata()
{
    static std::vector<std::string> s_arr;
    return s_arr;
}

py::object& ErrorClass()
{
    static py::object* s_pClass = new py::object();  // outlives the interpreter's teardown
    return *s_pClass;
}

// The definitions file read last (its bytes), empty before the first.
std::string g_strSysdata;

// Raises OSError (its subclass for nErrno: FileNotFoundError, PermissionError...).
[[noreturn]] void RaiseErrno(int nErrno, const py::object& filename, const std::string& strWhy = {})
{
    std::string strText = std::strerror(nErrno);
    if (!strWhy.empty()) strText += " (" + strWhy + ")";
    // OSError's constructor picks the subclass of the number.
    py::object error = py::reinterpret_borrow<py::object>(PyExc_OSError)(nErrno, strText, filename);
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
    throw py::error_already_set();
}

// A file the library is to read: its errors as the system names them.
void CheckReadable(const std::string& strNative, const py::object& shown)
{
    struct stat st {};
    if (stat(strNative.c_str(), &st) != 0) RaiseErrno(errno, shown);
    if (S_ISDIR(st.st_mode)) RaiseErrno(EISDIR, shown);
    if (access(strNative.c_str(), R_OK) != 0) RaiseErrno(errno, shown);
}

// The error number whose text the system gives as strReason; 0 when none.
int ErrnoNamed(const std::string& strReason)
{
    for (int n = 1; n < 256; ++n)
        if (strReason == std::strerror(n)) return n;
    return 0;
}

// A failure of the system while the library read the file ("cannot be read:
// why", or a converter it could not load): raises OSError, not a damaged file.
void RaiseIfTheSystemFailed(const std::string& strText, const py::object& shown)
{
    const std::string kRead = "cannot be read: ";
    const std::string kConverter = "the system cannot load its text converters";
    const bool bRead = strText.rfind(kRead, 0) == 0;
    if (!bRead && strText.rfind(kConverter, 0) != 0) return;
    const std::string strReason = bRead ? strText.substr(kRead.size()) : strText;
    const std::size_t nColon = strReason.rfind(": ");
    int nErrno = ErrnoNamed(strReason);
    // The reason may carry words before the system's text: for "x: Permission denied" the whole
    // matches no number, and the part after the last colon gives EACCES.
    if (nErrno == 0 && nColon != std::string::npos) nErrno = ErrnoNamed(strReason.substr(nColon + 2));
    if (nErrno != 0 && bRead) RaiseErrno(nErrno, shown);
    RaiseErrno(nErrno != 0 ? nErrno : EIO, shown, ToUtf8(strReason));
}

// The library's description of a fault in a file it read: "PATH: line L,
// column C: why" for a damaged file. Raises kaqvattdata.Error, or OSError for
// a read the system failed.
[[noreturn]] void RaiseDamaged(const CString& strWhy, const std::string& strNative, const py::object& shown)
{
    std::string strText = strWhy.Str();
    // The library may put the native path in front, and the message built below adds the shown
    // one. It is cut off first because the tests for the reason and for the line look at the start
    // of the text.
    if (strText.rfind(strNative + ": ", 0) == 0) strText.erase(0, strNative.size() + 2);
    RaiseIfTheSystemFailed(strText, shown);
    py::object line = py::none();
    py::object column = py::none();
    int nLine = 0;
    int nColumn = 0;
    int nRead = 0;
    if (std::sscanf(strText.c_str(), "line %d, column %d: %n", &nLine, &nColumn, &nRead) == 2 && nRead > 0) {
        line = py::int_(nLine);
        column = py::int_(nColumn);
    }
    std::string strMessage = py::cast<std::string>(py::str(shown)) + ": " +
                             (strText.empty() ? std::string("not a project file") : ToUtf8(strText));
    py::object error = ErrorClass()(strMessage, shown, line, column);
    PyErr_SetObject(ErrorClass().ptr(), error.ptr());
    throw py::error_already_set();
}

// Two forms of one path: the shown one goes into exceptions and the path property, the native
// bytes go to system calls and the library.
struct CPathArg {
    py::object m_shown;  // str (or bytes) as os.fspath gives it
    std::string m_strNative;
};

CPathArg PathArg(py::handle path)
{
    py::module_ os = py::module_::import("os");
    CPathArg arg;
    arg.m_shown = os.attr("fspath")(path);  // TypeError for anything that names no file
    arg.m_strNative = py::cast<std::string>(py::bytes(os.attr("fsencode")(arg.m_shown)));
    // System calls stop at the first NUL, so a longer name would silently mean another file.
    if (arg.m_strNative.find('\0') != std::string::npos) throw py::value_error("file name holds a NUL byte");
    return arg;
}

void LoadSysdata(const CPathArg& arg)
{
    CheckReadable(arg.m_strNative, arg.m_shown);
    bool bLoaded = false;
    CString strWhy;
    {
        // The GIL is released before waiting for the mutex: a thread holding the mutex may need
        // the GIL to finish, and each would then wait for the other. At the end of the block the
        // mutex goes first and the GIL comes back after, as locals are destroyed in reverse order.
        // No Python object may be touched inside.
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(LibraryLock());
        bLoaded = KAQV::CISysdata::LoadDefinitions(CString(arg.m_strNative));
        // Read under the same lock, since the last error is not tied to one caller and another
        // thread's load could replace it.
        if (!bLoaded) strWhy = KAQV::CISysdata::GetLastError();
    }
    if (!bLoaded) RaiseDamaged(strWhy, arg.m_strNative, arg.m_shown);
    g_strSysdata = arg.m_strNative;
}

// The definitions asked for, or the default ones when none were read yet.
void EnsureSysdata(py::object sysdata)
{
    if (!sysdata.is_none()) {
        CPathArg arg = PathArg(sysdata);
        // The path's bytes are compared, not the file: the same path is not read twice in a row
        // even if the file has changed, while another spelling of it is read again.
        if (arg.m_strNative != g_strSysdata) LoadSysdata(arg);
        return;
    }
    if (!g_strSysdata.empty()) return;
    for (const std::string& strPath : DefaultSysdata()) {
        if (access(strPath.c_str(), R_OK) != 0) continue;
        LoadSysdata(PathArg(py::str(strPath)));
        return;
    }
    std::string strLooked;
    for (const std::string& str : DefaultSysdata()) strLooked += (strLooked.empty() ? "" : ", ") + str;
    RaiseErrno(ENOENT, py::str(strLooked), "no definitions found; give sysdata=");
}

// The message box text of the last failed save.
std::string g_strBox;

// Takes the place of the message box during a save: it keeps the text and answers OK at once, so
// nothing waits for a user. g_strBox is shared by every project, so Save clears and reads it under
// the library lock.
int CaptureBox(const char* pszText, unsigned int)
{
    g_strBox = pszText != nullptr ? pszText : "";
    return IDOK;
}

// Why a save to strNative failed, as the system would say it.
[[noreturn]] void RaiseSaveFailed(const CPathArg& arg, const std::string& strWhy)
{
    std::string strDir = arg.m_strNative;
    size_t nSlash = strDir.rfind('/');
    // The folder part of the path: "b" gives ".", "/b" gives "/" and "a/b" gives "a". The causes
    // are looked for after the failure, first in the folder and then at the target; EIO is left
    // when none is found.
    strDir = nSlash == std::string::npos ? "." : nSlash == 0 ? "/" : strDir.substr(0, nSlash);
    struct stat st {};
    if (stat(strDir.c_str(), &st) != 0) RaiseErrno(errno, arg.m_shown, strWhy);
    if (!S_ISDIR(st.st_mode)) RaiseErrno(ENOTDIR, arg.m_shown, strWhy);
    if (access(strDir.c_str(), W_OK | X_OK) != 0) RaiseErrno(errno, arg.m_shown, strWhy);
    if (stat(arg.m_strNative.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        RaiseErrno(EISDIR, arg.m_shown, strWhy);
    RaiseErrno(EIO, arg.m_shown, strWhy);
}

std::string Shown(const CString& strPath) { return py::cast<std::string>(py::repr(ToStr(strPath))); }

[[noreturn]] void NoNode(const CString& strPath)
{
    throw py::key_error(strPath.IsEmpty() ? std::string("the project has no data node")
                                          : "no node at " + Shown(strPath));
}

CString JoinPath(const CString& strParent, const CString& strName)
{
    // The data node has the empty path, so its children have just their name and no leading
    // separator: "" and "B" give "B", while "A" and "B" give "A\B".
    if (strParent.IsEmpty()) return strName;
    CString str = strParent;
    str.Str() += '\\';
    str.Str() += strName.Str();
    return str;
}

// A new node name: one path segment, in GBK.
CString NameArg(py::handle name, bool bRequired)
{
    // None becomes the empty name, which leaves the choice to the library. Any other name must be
    // free of separators, or it would read as two path segments in later lookups.
    if (name.is_none() && !bRequired) return CString();
    CString strName = ToGbk(name, "name");
    if (bRequired && strName.IsEmpty()) throw py::value_error("the new name is empty");
    if (strName.Find('\\') >= 0 || strName.Find('/') >= 0)
        throw py::value_error("the name " + Shown(strName) + " holds a path separator (\\ or /)");
    return strName;
}

}  // namespace

// One mutex for the process, not one per project. It is not recursive, so a function holding it
// must not call another that takes it.
std::mutex& LibraryLock()
{
    static std::mutex s_lock;
    return s_lock;
}

void SetDefaultSysdata(std::vector<std::string> arrCandidates)
{
    DefaultSysdata() = std::move(arrCandidates);
}

// RaiseDamaged calls the class with message, path, line and column, so it must take these four.
// Until one is set there is nothing to call for a damaged file.
void SetErrorClass(py::object errorClass) { ErrorClass() = std::move(errorClass); }

// The generation is read through m_pProject, as the parameter has been moved from by then; this
// relies on m_pProject being declared before m_nGeneration.
CNodeRef::CNodeRef(std::shared_ptr<CProject> pProject, CXMLBase* pNode, CString strPath, EKind nKind)
    : m_pProject(std::move(pProject)),
      m_pNode(pNode),
      m_nGeneration(m_pProject->Generation()),
      m_strPath(std::move(strPath)),
      m_nKind(nKind)
{
}

// Gives the node, looking its path up again when the generation has moved on, as the kept pointer
// may then dangle; code that needs the node must ask here instead of keeping the pointer. Another
// node that has taken the same path is accepted if both are items or neither is.
CXMLBase* CNodeRef::Node() const
{
    m_pProject->Mng();
    if (m_nGeneration == m_pProject->Generation()) return m_pNode;
    CXMLBase* pNode = m_pProject->Find(m_strPath);
    bool bSameKind = pNode != nullptr &&
                     (KindOf(pNode) == m_nKind || (m_nKind != EKind::Item && KindOf(pNode) != EKind::Item));
    if (!bSameKind) throw py::key_error("no longer a node at " + Shown(m_strPath) + " (changed since)");
    m_pNode = pNode;
    m_nGeneration = m_pProject->Generation();
    return pNode;
}

std::shared_ptr<CProject> CProject::Open(py::object path, py::object sysdata)
{
    CPathArg arg = PathArg(path);
    // Checked before the definitions, so that a wrong project path is reported first and no
    // definitions are loaded for it.
    CheckReadable(arg.m_strNative, arg.m_shown);
    EnsureSysdata(std::move(sysdata));
    auto pProject = std::make_shared<CProject>();
    pProject->m_pMng.reset(CAttDataMng::CreateForDocument());
    if (pProject->m_pMng == nullptr) throw std::bad_alloc();
    pProject->m_path = arg.m_shown;
    pProject->m_strNative = arg.m_strNative;
    bool bOpened = false;
    CString strWhy;
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(LibraryLock());
        bOpened = pProject->m_pMng->Open(CString(arg.m_strNative));
        CTopXML* pDoc = pProject->m_pMng->GetTopXML();
        // strWhy may stay empty when there is no document to ask; RaiseDamaged then says "not a
        // project file".
        if (!bOpened && pDoc != nullptr) strWhy = pDoc->GetLastError();
    }
    if (!bOpened) RaiseDamaged(strWhy, arg.m_strNative, arg.m_shown);
    if (DataNodeOf(*pProject->m_pMng) == nullptr)
        RaiseDamaged(CString("it has no data node"), arg.m_strNative, arg.m_shown);
    return pProject;
}

CAttDataMng& CProject::Mng() const
{
    if (m_pMng == nullptr) throw py::value_error("the project is closed");
    return *m_pMng;
}

// A null m_pMng is the closed state that Mng() tests for. The lock makes closing wait for library
// work under way in another thread.
void CProject::Close()
{
    CLibraryLock lock;
    m_pMng.reset();
    Changed();
}

CXMLBase* CProject::Find(const CString& strPath) const
{
    if (strPath.IsEmpty()) return DataNodeOf(Mng());
    return Mng().GetAttItem(strPath);
}

CXMLBase* CProject::Require(const CString& strPath) const
{
    CXMLBase* pNode = Find(strPath);
    if (pNode == nullptr) NoNode(strPath);
    return pNode;
}

py::object CProject::Wrap(CXMLBase* pNode, const CString& strPath)
{
    // Any kind other than Item becomes a Folder. The path must be that of pNode, since the object
    // uses it to find the node again after a change.
    EKind nKind = KindOf(pNode);
    if (nKind == EKind::Item) return py::cast(CItem(shared_from_this(), pNode, strPath, nKind));
    return py::cast(CFolder(shared_from_this(), pNode, strPath, nKind));
}

py::dict CProject::Header() const
{
    CLibraryLock lock;
    ISglComPar header = Mng().GetHeader();
    char szElevation[64];
    // Rounding through text drops the digits a float gains when widened: 0.1f becomes
    // 0.10000000149 as a double, prints as "0.100" and reads back as 0.1.
    std::snprintf(szElevation, sizeof szElevation, "%.3f", static_cast<double>(header.GetElevation()));
    py::dict dict;
    dict["area"] = ToStr(header.GetArea());
    dict["qdFileName"] = ToStr(header.GetQDFileName_QD());
    dict["qdCode"] = ToStr(header.GetQDCode_QD());
    dict["qdDeMode"] = header.GetQdDeMode();
    dict["createVersion"] = ToStr(header.GetCreateVersion());
    dict["unit"] = header.GetUnit();
    dict["elevation"] = std::strtod(szElevation, nullptr);
    return dict;
}

CXMLBase* CProject::StartNode(py::object folder, CString& strPath) const
{
    strPath = folder.is_none() ? CString() : ToPath(folder, "folder");
    return Require(strPath);
}

py::list CProject::Folders(py::object folder)
{
    CLibraryLock lock;
    CString strStart;
    CXMLBase* pStart = StartNode(std::move(folder), strStart);
    py::list list;
    auto self = shared_from_this();
    Walk(pStart, strStart, [&](CXMLBase* pNode, EKind nKind, const CString& strPath) {
        if (nKind == EKind::Folder && pNode != pStart)
            list.append(py::cast(CFolder(self, pNode, strPath, nKind)));
        // False at an item keeps the walk from going below it, so folders are sought only below
        // folders.
        return nKind != EKind::Item;
    });
    return list;
}

py::list CProject::Items(py::object folder)
{
    CLibraryLock lock;
    CString strStart;
    CXMLBase* pStart = StartNode(std::move(folder), strStart);
    py::list list;
    auto self = shared_from_this();
    Walk(pStart, strStart, [&](CXMLBase* pNode, EKind nKind, const CString& strPath) {
        if (nKind == EKind::Item) list.append(py::cast(CItem(self, pNode, strPath, nKind)));
        return true;
    });
    return list;
}

py::object CProject::Item(py::object path)
{
    CLibraryLock lock;
    CString strPath = ToPath(path, "path");
    CXMLBase* pNode = Find(strPath);
    if (pNode == nullptr || KindOf(pNode) != EKind::Item) throw py::key_error("no item at " + Shown(strPath));
    return Wrap(pNode, strPath);
}

std::pair<size_t, size_t> CProject::Counts()
{
    CLibraryLock lock;
    // Counting walks the whole tree, so the result is kept with the edit number it was made at.
    // Set() changes no node and leaves it in force.
    if (m_nCountedAt == m_nEdits) return m_counts;
    std::pair<size_t, size_t> counts{0, 0};
    CXMLBase* pData = DataNodeOf(Mng());
    if (pData != nullptr) {
        Walk(pData, CString(), [&](CXMLBase*, EKind nKind, const CString&) {
            if (nKind == EKind::Folder) ++counts.first;
            if (nKind == EKind::Item) ++counts.second;
            return true;
        });
    }
    m_counts = counts;
    m_nCountedAt = m_nEdits;
    return counts;
}

void CProject::Set(py::object path, py::object key, py::object value)
{
    CString strPath = ToPath(path, "path");
    CString strKey = ToGbk(key, "key");
    CString strValue = ToGbk(value, "value");
    CLibraryLock lock;
    CXMLBase* pNode = Require(strPath);
    if (KindOf(pNode) != EKind::Item)
        throw py::key_error("no item at " + Shown(strPath) + " (a folder is there)");
    if (!Mng().SetAttVal(strPath, strKey, strValue))
        throw py::key_error(Shown(strPath) + " has no attribute keyed " + Shown(strKey));
    // No node goes away: objects stay valid; counts stand.
}

py::object CProject::Add(py::object parent, py::object name)
{
    CString strParent = ToPath(parent, "parent");
    CString strName = NameArg(name, false);
    CLibraryLock lock;
    Require(strParent);
    CString strAdded = Mng().AddNewItem(strParent, strName, false);
    if (strAdded.IsEmpty()) throw py::value_error("no item could be added below " + Shown(strParent));
    Edited();  // nothing went away: node objects stay as they are
    // The library may have altered the name to make it unique, so the path is built from the name
    // it returns, not from the one asked for.
    CString strPath = JoinPath(strParent, strAdded);
    return Wrap(Require(strPath), strPath);
}

py::object CProject::Rename(py::object path, py::object name)
{
    CString strPath = ToPath(path, "path");
    CString strName = NameArg(name, true);
    CLibraryLock lock;
    if (strPath.IsEmpty()) throw py::value_error("the data node cannot be renamed");
    Require(strPath);
    CString strGiven = Mng().ReSetName(strPath, strName);
    if (strGiven.IsEmpty()) throw py::value_error("the library did not rename " + Shown(strPath));
    // Must come before Wrap: the new object records the current generation and would otherwise be
    // out of date at once. Older objects for this node, or for nodes below it, still hold the old
    // path and raise KeyError at their next use unless another node is there.
    Changed();
    CString strNew = JoinPath(ParentOf(strPath), strGiven);
    return Wrap(Require(strNew), strNew);
}

py::object CProject::CopyOrMove(py::object src, py::object dst, py::object name, bool bMove)
{
    CString strFrom = ToPath(src, "src");
    CString strTo = ToPath(dst, "dst");
    CString strName = NameArg(name, false);
    CLibraryLock lock;
    const char* pszWhat = bMove ? "moved" : "copied";
    if (strFrom.IsEmpty()) throw py::value_error(std::string("the data node cannot be ") + pszWhat);
    CXMLBase* pFrom = Require(strFrom);
    CXMLBase* pTo = Require(strTo);
    // Climbs from the target to the root; meeting the source means that the target is the source
    // or lies below it. Moving "A" to "A\B" is stopped at the first step up. Copies skip the loop.
    for (CXMLBase* p = pTo; bMove && p != nullptr; p = p->GetParent()) {
        if (p == pFrom)
            throw py::value_error(Shown(strFrom) + " cannot be moved into itself (" + Shown(strTo) + ")");
    }
    CString strGiven = bMove ? Mng().Move(strFrom, strTo, strName) : Mng().Copy(strFrom, strTo, strName);
    if (strGiven.IsEmpty())
        throw py::value_error("the library has not " + std::string(pszWhat) + " " + Shown(strFrom) + " to " +
                              Shown(strTo));
    if (bMove) {
        Changed();
    } else {
        Edited();
    }
    // The new node is the target's last child.
    auto* pTarget = KindCast<CXMLComposite>(Find(strTo));
    CXMLBase* pNew = pTarget != nullptr && pTarget->GetChildCount() > 0
                         ? pTarget->GetChildAt(pTarget->GetChildCount() - 1)
                         : nullptr;
    if (pNew == nullptr) NoNode(JoinPath(strTo, strGiven));
    return Wrap(pNew, JoinPath(strTo, strGiven));
}

py::object CProject::Copy(py::object src, py::object dst, py::object name)
{
    return CopyOrMove(std::move(src), std::move(dst), std::move(name), false);
}

py::object CProject::Move(py::object src, py::object dst, py::object name)
{
    return CopyOrMove(std::move(src), std::move(dst), std::move(name), true);
}

void CProject::Delete(py::object path)
{
    CString strPath = ToPath(path, "path");
    CLibraryLock lock;
    if (strPath.IsEmpty()) throw py::value_error("the data node cannot be deleted");
    Require(strPath);
    if (!Mng().Delete(strPath)) throw py::value_error("the library did not delete " + Shown(strPath));
    Changed();
}

void CProject::Save(py::object path)
{
    CPathArg arg;
    if (path.is_none()) {
        // Saving to another path leaves m_strNative as it was, so a later save without a path
        // still writes the opened file.
        arg.m_shown = m_path;
        arg.m_strNative = m_strNative;
    } else {
        arg = PathArg(path);
    }
    Mng();
    bool bSaved = false;
    std::string strWhy;
    {
        py::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(LibraryLock());
        // The lock the command-line tool holds while it edits the file.
        KAQV::CFileLock fileLock;
        fileLock.Lock(CString(arg.m_strNative));
        g_strBox.clear();
        // The handler is not tied to one project, so it is swapped under the lock and the former
        // one put back before the lock is released.
        PFN_MESSAGEBOX_HANDLER pfnOld = SetMessageBoxHandler(&CaptureBox);
        bSaved = m_pMng->SaveAs(CString(arg.m_strNative));
        SetMessageBoxHandler(pfnOld);
        CTopXML* pDoc = m_pMng->GetTopXML();
        // The document's own error is preferred and the message box text is the fallback. Both are
        // read before the lock goes, as the next save clears g_strBox.
        if (!bSaved && pDoc != nullptr) strWhy = pDoc->GetLastError().Str();
        if (!bSaved && strWhy.empty()) strWhy = g_strBox;
    }
    if (strWhy.rfind(arg.m_strNative + ": ", 0) == 0) strWhy.erase(0, arg.m_strNative.size() + 2);
    if (!bSaved) RaiseSaveFailed(arg, ToUtf8(strWhy));
}

}  // namespace kqpy
