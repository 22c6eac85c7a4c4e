// File facade: open, save and save as, exactly as the manager does them.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "platform/CString.h"

namespace KAQV {

class KAQVATTDATA_API CIAttDataFile {
public:
    // True when strPath was read into the tree; false, the tree untouched, otherwise (GetLastError says why).
    static bool Open(CString strPath);
    // True when the tree was written to the document's file (see CAttDataMng::Save); false otherwise.
    static bool Save();
    // True when the tree was written to strPath (see CAttDataMng::SaveAs); false otherwise.
    static bool SaveAs(CString strPath);
    // Why the last failed Open, Save or SaveAs of this facade failed, in GBK: the file, the line and
    // column of a damaged file's fault, and the fault ("<path>: line 3, column 7: ..."), or the
    // system's reason a file could not be read or written; empty when the last of them succeeded or
    // none ran.
    static CString GetLastError();

    CIAttDataFile& operator=(const CIAttDataFile&);
};

}  // namespace KAQV
