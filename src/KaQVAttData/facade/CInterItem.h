// Attribute interface for other modules: an item's attribute list, values,
// section record, level records and index/name paths.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"  // SectInfoStruct, part of the signatures
#include "platform/CString.h"
#include "platform/CStringArray.h"

namespace KAQV {

class KAQVATTDATA_API CInterItem {
public:
    // False (list untouched) when the item or its description node is missing.
    static bool GetAttList(const CString& strPath, CStringArray& arrAtt);
    // False when the item or its description node is missing; calls the
    // change callback after a success.
    static bool SetAttList(const CString& strPath, const CStringArray& arrAtt);
    // The item's section record; false (sectInfo untouched) when the item or its section node is missing.
    static bool GetSectInfo(const CString& strPath, SectInfoStruct& sectInfo);
    // Writes the section record (no change callback); false, nothing written, when either is missing.
    static bool SetSectInfo(const CString& strPath, const SectInfoStruct& sectInfo);
    // The value of the first record keyed strAttName; false and empty otherwise.
    static bool GetAttVal(const CString& strPath, const CString& strAttName, CString& strAttVal);
    // Replaces that value and writes the list back; false, nothing written, when no record has the key.
    static bool SetAttVal(const CString& strPath, const CString& strAttName, const CString& strAttVal);

    // Records with flag "1" whose key contains "LE_"; false and empty when none.
    static bool GetObjLevelInfo(const CString& strPath, CStringArray& arrInfo);
    // Index path of the item at strPath; empty on failure.
    static CString GetIndexPath(CString strPath);
    // Component path of the item at index path strIndexPath; empty on failure.
    static CString GetNamePath(CString strIndexPath);

    // Called with the caller's path after each successful change of an
    // attribute list; null until the host sets it.
    static void (*m_pSetMarkAftAttChg)(const CString& strPath);

    CInterItem& operator=(const CInterItem&);
};

}  // namespace KAQV
