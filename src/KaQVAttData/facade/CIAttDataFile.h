// File facade: open, save and save as, exactly as the manager does them.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "platform/CString.h"

namespace KAQV {

class KAQVATTDATA_API CIAttDataFile {
public:
    // True when strPath was read into the tree; the tree is untouched otherwise.
    static bool Open(CString strPath);
    // True when the tree was written to the document's file (see CAttDataMng::Save).
    static bool Save();
    // True when the tree was written to strPath (see CAttDataMng::SaveAs).
    static bool SaveAs(CString strPath);

    CIAttDataFile& operator=(const CIAttDataFile&);
};

}  // namespace KAQV
