// The document: binds a top composite to a file.
//
// The document does not own its top node. Paths are node names joined by "\\"
// (multibyte-aware split), the first name naming a child of the top node.
#pragma once

#include <cstddef>
#include <string>

#include "Trelis/CXMLComposite.h"
#include "Trelis/SalvageReport.h"
#include "Trelis/TrelisExport.h"
#include "platform/CString.h"

class TRELIS_API CTopXML {
public:
    explicit CTopXML(CXMLComposite* pTop);
    virtual ~CTopXML();

    // Reads the file at strPath into the tree under the top node and runs the
    // top node's Serialize. On any failure returns false and leaves the tree
    // and the file name exactly as they were. bFlag is reserved (ignored).
    bool InitXMLData(const CString& strPath, bool bFlag);
    // Writes the tree to strPath atomically (temporary file, flush, rename).
    // On failure returns false, the target and the file name are untouched.
    bool SaveXMLData(const CString& strPath);
    // Reads as much of the damaged file at strPath as can be read into the
    // tree under the top node (the top node's Serialize runs as for an open),
    // and says in report what was kept and lost; the file is only read and
    // the document then names no file. False, the tree untouched, when no top
    // node element can be read. pfnMayHold judges where a resumed read may
    // put a node (null: below any composite).
    bool SalvageXMLData(const CString& strPath, Trelis::CSalvageReport& report,
                        Trelis::PFN_MAY_HOLD pfnMayHold = nullptr);
    // The file last opened or saved; empty when none.
    CString GetFileName() const;

    // The node at strPath (names when bByName, else node indexes); null when none.
    // Every component counts: an empty one names a child with an empty name.
    CXMLBase* GetNodeItem(const CString& strPath, bool bByName);
    // Copies the node at strFrom (with its subtree) as the last child of the
    // node at strTo, named strName (the source's name when empty), made unique
    // among its new siblings. Returns the copy's node name; empty on failure,
    // also when that name is no path name (see IsPathName).
    CString Copy(const CString& strFrom, const CString& strTo, const CString& strName);
    // Removes and deletes the node at strPath; false when there is none.
    bool Delete(const CString& strPath);
    // Renames the node at strPath to strName as given; false when there is
    // none or strName is no path name.
    bool ReSetName(const CString& strPath, const CString& strName);

    // True when a path can name a node of this name: it does not end in a GBK
    // lead byte without its trail byte, which would take the separator after
    // it for its trail byte.
    static bool IsPathName(const CString& strName);

    // What went wrong in the last failed InitXMLData or SaveXMLData (with line
    // and column for a damaged file); empty after a success.
    CString GetLastError() const;

    CXMLComposite* GetTop() const { return m_pTop; }

private:
    bool Load(const std::string& strPath, std::string& strError);
    bool Save(const std::string& strPath, std::string& strError);

    CXMLComposite* m_pTop;
    CString m_strFileName;
    CString m_strLastError;
};
