// System definitions per place of the component tree, and the common
// parameters of the project.
//
// Component paths are relative to the data node ("Walls\\Outer"), split on
// "\\" multibyte-aware. A path deeper than the definitions, or with an
// undefined later segment, gets the nearest defined folder above it; the empty
// path and an undefined first segment get nothing. A defined folder answers
// its own values only. See docs/system-definitions.md.
#pragma once

#include "KaQVSysData/KaQVSysDataExport.h"
#include "KaQVSysData/SysNodes.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

class CXMLBase;

namespace KAQV {

// One definition folder, for the programmatic interface.
struct CSysDefFolder {
    CString m_strNodeName;   // matches the component folder's node name; not empty, no "\\"
    CString m_strNodeIndex;  // its segment of an index path; not empty, no "\\", unique among siblings
    CString m_strDefName;    // default name of a new component, may be empty
    int m_nDefColor = 0;     // default detail colour, 0 = none
    int m_nMainColor = 0;    // default main colour, 0 = none
};

class KAQVSYSDATA_API CISysDetail {
public:
    // Default name of a new component at strPath; empty when none.
    static CString GetDefName(const CString& strPath);
    // Default detail colour; 0 when none is defined.
    static int GetDefColor(const CString& strPath);
    // Writes the default main colour into nColor: true when the folder at the
    // path defines it, false when it comes from the nearest defined folder
    // above (still written); nColor is left alone and false answered when none.
    static bool GetMainColor(const CString& strPath, int& nColor);
    // Templates for that place, or null; they stay owned by this library and
    // live until the definitions change (load, clear, SetTemplates there).
    static CXMLBase* GetSysDescItem(const CString& strPath);
    static CXMLBase* GetSysSectItem(const CString& strPath);
    static CXMLBase* GetDefDeLibItem(const CString& strPath);
};

class KAQVSYSDATA_API CISysAtt {
public:
    // Folder names (relative to the data node) to the definition folders' node
    // indexes, "\\"-joined, one segment per name; every segment must be
    // defined exactly. Empty for the empty path or an undefined segment.
    static CString getIndexPath(const CString& strNamePath);
    // Back again, with the name of the definitions' top folder as one leading
    // segment before the component path; empty when not convertible.
    static CString getNamePath(const CString& strIndexPath);
};

class KAQVSYSDATA_API CISysdata {
public:
    // The application's version text (default: the project's version).
    static CString GetUpVersion();
    // Sets it, unchanged; cannot fail.
    static void SetUpVersion(const CString& strVersion);

    // Replaces the definitions (and the top name) with those of a
    // system-definition file. False, with the old definitions kept whole, when
    // the file cannot be read or breaks a rule of the definitions file.
    static bool LoadDefinitions(const CString& strPath);
    // What was wrong with the file of the last failed LoadDefinitions; empty
    // after a successful one.
    static CString GetLastError();
    // Removes every definition; the top name goes back to its default.
    static void ClearDefinitions();
    // Adds the definition folder at strParentPath\\folder.m_strNodeName
    // (strParentPath empty: a folder below the top), or replaces the fields of
    // the one there, keeping its sub folders and templates. False when the
    // parent is not defined exactly, a name or index is empty or holds "\\",
    // the index is another sibling's, or the folder would nest too deep.
    static bool SetDefinition(const CString& strParentPath, const CSysDefFolder& folder);
    // Templates of the three system nodes for a defined folder (copied; null
    // clears). False when the folder is not defined.
    static bool SetTemplates(const CString& strPath, const CItemAttDesc* pDesc, const CItemAttSect* pSect,
                             const CItemDefDeLib* pDeLib);
    // The fields of the folder defined exactly at strPath; false (folder
    // untouched) when none is.
    static bool GetDefinition(const CString& strPath, CSysDefFolder& folder);
    // Empties arrPaths, then fills it with the component path of every defined
    // folder, parents before children, in definition order.
    static void GetFolderPaths(CStringArray& arrPaths);
    // Name of the definitions' top folder (first segment of getNamePath).
    static CString GetTopName();
    // False (name kept) for an empty name or one holding "\\".
    static bool SetTopName(const CString& strName);
};

}  // namespace KAQV

// The project-wide common parameters; each value kept unchanged until set
// again (zero / empty at start).
class KAQVSYSDATA_API ISglComPar {
public:
    // The one object; never null.
    static ISglComPar* Instance();

    float GetElevation() const { return m_fElevation; }
    void SetElevation(float f) { m_fElevation = f; }
    int GetUnit() const { return m_nUnit; }
    void SetUnit(int n) { m_nUnit = n; }
    CString GetCreateVersion() const { return m_strCreateVersion; }
    void SetCreateVersion(const CString& s) { m_strCreateVersion = s; }
    int GetQdDeMode() const { return m_nQdDeMode; }
    void SetQdDeMode(int n) { m_nQdDeMode = n; }
    CString GetQDCode_QD() const { return m_strQDCode; }
    void SetQDCode_QD(const CString& s) { m_strQDCode = s; }
    CString GetQDFileName_QD() const { return m_strQDFileName; }
    void SetQDFileName_QD(const CString& s) { m_strQDFileName = s; }
    CString GetArea() const { return m_strArea; }
    void SetArea(const CString& s) { m_strArea = s; }

private:
    ISglComPar() = default;
    float m_fElevation = 0.0f;
    int m_nUnit = 0;
    CString m_strCreateVersion;
    int m_nQdDeMode = 0;
    CString m_strQDCode;
    CString m_strQDFileName;
    CString m_strArea;
};
