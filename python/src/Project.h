// One open project: a manager of its own document, independent of the
// process-wide one and of every other project, and the objects that name its
// nodes. Every object holds its project, so the tree lives while any does.
#pragma once

#include <pybind11/pybind11.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Tree.h"

namespace kqpy {

namespace py = pybind11;

// The library keeps process-wide state (the definitions, the common
// parameters the header passes through, the message box): every call into it
// holds this lock. A read or a save holds it with the GIL released; nothing
// takes the GIL while holding it.
std::mutex& LibraryLock();

// Holds the lock from a call made with the GIL: when another thread has it,
// the GIL is let go while waiting, so that no thread waits for the lock
// holding the GIL that the lock's holder may need.
class CLibraryLock {
public:
    CLibraryLock()
    {
        if (LibraryLock().try_lock()) return;
        py::gil_scoped_release nogil;
        LibraryLock().lock();
    }
    ~CLibraryLock() { LibraryLock().unlock(); }
    CLibraryLock(const CLibraryLock&) = delete;
    CLibraryLock& operator=(const CLibraryLock&) = delete;
};

// Where the definitions are looked for when open() is given none.
void SetDefaultSysdata(std::vector<std::string> arrCandidates);
// The class raised for a damaged file (kaqvattdata.Error).
void SetErrorClass(py::object errorClass);

class CProject;

// A node of a project, found again by its path when the tree has changed
// since (a rename, move or delete may have taken it away).
class CNodeRef {
public:
    CNodeRef(std::shared_ptr<CProject> pProject, CXMLBase* pNode, CString strPath, EKind nKind);

    // The node; KeyError when no node of this kind is at the path any more,
    // ValueError when the project is closed.
    CXMLBase* Node() const;
    const CString& Path() const { return m_strPath; }
    CProject& Project() const { return *m_pProject; }
    const std::shared_ptr<CProject>& ProjectPtr() const { return m_pProject; }

private:
    std::shared_ptr<CProject> m_pProject;
    mutable CXMLBase* m_pNode;
    mutable std::uint64_t m_nGeneration;
    CString m_strPath;
    EKind m_nKind;
};

// The two kinds of node objects Python sees.
class CItem : public CNodeRef {
public:
    using CNodeRef::CNodeRef;
};

class CFolder : public CNodeRef {
public:
    using CNodeRef::CNodeRef;
};

class CProject : public std::enable_shared_from_this<CProject> {
public:
    // Reads the file; the errors are Python's (see docs/python.md).
    static std::shared_ptr<CProject> Open(py::object path, py::object sysdata);

    CAttDataMng& Mng() const;  // ValueError when closed
    bool IsClosed() const { return m_pMng == nullptr; }
    void Close();
    std::uint64_t Generation() const { return m_nGeneration; }
    const py::object& PathObject() const { return m_path; }

    // The node at a component path (the data node for ""), or null.
    CXMLBase* Find(const CString& strPath) const;
    // The same, KeyError naming the path when there is none.
    CXMLBase* Require(const CString& strPath) const;
    // The object of a node: Item for an item, Folder otherwise.
    py::object Wrap(CXMLBase* pNode, const CString& strPath);

    py::dict Header() const;
    py::list Folders(py::object folder);
    py::list Items(py::object folder);
    py::object Item(py::object path);
    py::list FindItems(py::object name, py::object attr, py::object folder);
    // Column names and columns (lists of str) of export's CSV.
    py::tuple Table(py::object folder);
    // Folders and items of the whole tree.
    std::pair<size_t, size_t> Counts();

    void Set(py::object path, py::object key, py::object value);
    py::object Add(py::object parent, py::object name);
    py::object Rename(py::object path, py::object name);
    py::object Copy(py::object src, py::object dst, py::object name);
    py::object Move(py::object src, py::object dst, py::object name);
    void Delete(py::object path);
    void Save(py::object path);

private:
    CXMLBase* StartNode(py::object folder, CString& strPath) const;
    py::object CopyOrMove(py::object src, py::object dst, py::object name, bool bMove);
    // An edit: the counts are to be made again.
    void Edited() { ++m_nEdits; }
    // An edit that may have freed or renamed nodes: node objects look their paths up again.
    void Changed()
    {
        ++m_nGeneration;
        Edited();
    }

    std::unique_ptr<CAttDataMng> m_pMng;
    py::object m_path;        // as given to open()
    std::string m_strNative;  // its bytes, as the system names the file
    std::uint64_t m_nGeneration = 0;
    std::uint64_t m_nEdits = 0;
    std::uint64_t m_nCountedAt = ~std::uint64_t(0);
    std::pair<size_t, size_t> m_counts;
};

}  // namespace kqpy
