// Component tree facade: queries, edits, colours and quota codes. Paths are
// component paths relative to the data node, "\\"-separated. Every call answers
// a failure as its line says (false, empty, 7), and leaves the tree as it was.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"

namespace KAQV {

class KAQVATTDATA_API CIAttData {
public:
    // True when any node exists at strPath; false otherwise.
    static bool IsExistNode(CString strPath);
    // Component paths of every item below the folder (or the item itself) at
    // strPath, in pre-order; false and an empty list on failure.
    static bool GetAllItem(CString strPath, CStringArray& arrItems);
    // Node names of the children of the node at strPath ("" = the data node),
    // in natural order when one child is an item; false and empty on failure.
    static bool GetSubNodeNames(const CString& strPath, CStringArray& arrNames);

    // Adds a component item below strParentPath; answers its node name, or
    // empty when nothing was added.
    static CString AddNewItem(CString strParentPath, CString strName, bool bNameFlag);
    // The name a new child of strParentPath would get; empty on failure.
    static CString GetUniqueName(CString strParentPath, CString strName);

    // The document's answer to copying strPath1 to strPath2 named strThird;
    // empty on failure.
    static CString Copy(CString strPath1, CString strPath2, CString strThird);
    // Renames the node at strPath to a unique form of strNewName and answers
    // it; empty on failure.
    static CString ReSetName(CString strPath, CString strNewName);
    // Deletes the node at strPath; false when nothing was deleted.
    static bool Delete(CString strPath);

    // Reduced directory paths of the nodes in the index of strPath's node;
    // false and an empty list on failure.
    static bool GetComTreePaths(CStringArray& arrPaths, CString strPath);

    // Colour indexes of the folder at strPath, with the system default and 7 as
    // fall-backs; 7 when strPath names no folder.
    static int GetDetailColorIndex(CString strPath);
    // Stores nColor as the folder's detail colour; false, nothing stored, when strPath names no folder.
    static bool SetDetailColorIndex(CString strPath, int nColor);
    // The main colour, with the same fall-backs; 7 when strPath names no folder.
    static int GetDetailColorIndex_Main(CString strPath);
    // Stores nColor as the folder's main colour; false, nothing stored, when strPath names no folder.
    static bool SetDetailColorIndex_Main(CString strPath, int nColor);
    // Quota-library code of the bill (bQD) or quota variant; empty on failure.
    static CString GetDeLibCode(const CString& strPath, bool bQD);
    // Stores the code; false, nothing stored, when strPath names no folder.
    static bool SetDeLibCode(const CString& strPath, const CString& strCode, bool bQD);

    CIAttData& operator=(const CIAttData&);
};

}  // namespace KAQV
