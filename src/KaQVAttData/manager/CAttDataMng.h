// The process-wide manager: owns the root of the attribute tree and the
// document that reads and writes it.
#pragma once

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"
#include "KaQVAttData/model/CAttDataRoot.h"

class CAttDataNode;
namespace KAQV {
class CAttDataItem;
}

class KAQVATTDATA_API CAttDataMng {
public:
    // The manager; created when there is none. Null only when no memory is obtained.
    static CAttDataMng* instance();
    // Destroys the manager if there is one (document first, then the tree).
    static void DeleteInst();

    virtual ~CAttDataMng();

    // The document bound to the root, created on first use; null when no memory.
    CTopXML* GetTopXML();
    // The root; the same object for the manager's whole life.
    CAttDataRoot* GetBuild();

    // The document's result of reading strPath: false, the tree untouched, when not read (the reason:
    // GetTopXML()->GetLastError(), or KAQV::CIAttDataFile::GetLastError() through the facade).
    bool Open(CString strPath);
    // Writes to the document's file; false without a message when it has none,
    // false after the message "保存<file>失败!" when the write fails (the file as it was).
    bool Save();
    // Writes to strPath; false after the message "保存<path>失败!" when it fails (strPath as it was).
    bool SaveAs(CString strPath);

    // The first child of the root that is a data node, or null.
    CAttDataNode* GetDataNode();
    // The component item at component path strPath (first item of that name
    // among the parent's children), or null.
    KAQV::CAttDataItem* GetDataItem(CString strPath);
    // The node of any class at component path strPath, or null.
    CXMLBase* GetAttItem(CString strPath);

    static CAttDataMng* _instObj;

protected:
    CAttDataMng();

private:
    CAttDataMng(const CAttDataMng&) = delete;
    CAttDataMng& operator=(const CAttDataMng&) = delete;

    CAttDataRoot m_Build;
    CTopXML* m_pTopXML = nullptr;
};
