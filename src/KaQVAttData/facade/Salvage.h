// Reading a damaged project file for what it still holds (the tool's salvage).
#pragma once

#include <vector>

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"
#include "platform/CString.h"

namespace KAQV {

// An item that had lost system nodes and got them back from the definitions.
struct CRestoredItem {
    CXMLBase* m_pItem = nullptr;
    int m_nNodes = 0;  // system nodes given back
};

// Reads as much of the damaged file at strPath into the manager's tree as can
// be read, judging where a resumed read may put a node by the tree's shape
// (MayHold); items that were cut short and lost system nodes get copies of
// them from the definitions, as AddNewItem makes them (arrRestored). The file
// is only read; the tree then belongs to no file until it is saved (SaveAs).
// False, the tree and the common parameters untouched, when nothing of the
// file can be read (the document's GetLastError says why).
KAQVATTDATA_API bool SalvageFile(const CString& strPath, Trelis::CSalvageReport& report,
                                 std::vector<CRestoredItem>& arrRestored);

// Whether a node like pChild may stand below pParent in a project's tree:
// system nodes below items only, nothing below a system node. Other nodes fit
// below any composite (a file the open reads may hold them anywhere).
KAQVATTDATA_API bool MayHold(const CXMLComposite* pParent, const CXMLBase* pChild);

}  // namespace KAQV
