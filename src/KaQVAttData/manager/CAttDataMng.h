// The manager: owns the root of an attribute tree and the document that reads
// and writes it. instance() is the process-wide one, the facades' and the
// host's; CreateForDocument() makes others, each with a tree, a file and a
// project header of its own (a host holding several projects at once).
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
    // A manager of its own document, which the facades never see; the caller
    // deletes it. Null when no memory is obtained.
    static CAttDataMng* CreateForDocument();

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

    // The project header of the document: for the process-wide manager the
    // common parameters themselves; for a document's manager its own copy,
    // taken from the file it read (the common parameters' state before the
    // first Open) and written with it at each save.
    ISglComPar GetHeader() const;

    // Edits of the document, as the facades make them on the process-wide
    // manager's (CIAttData, CInterItem): component paths below the data node.
    // A new item below strParentPath; its node name, or empty when none was added.
    CString AddNewItem(CString strParentPath, CString strName, bool bNameFlag);
    // The name a new child of strParentPath would get; empty on failure.
    CString GetUniqueName(CString strParentPath, CString strName);
    // strFrom with its subtree as the last child of strTo, named a unique form
    // of strName (of its own name when empty); the copy's name, or empty.
    CString Copy(CString strFrom, CString strTo, CString strName);
    // The same, then the node at strFrom deleted; empty (nothing changed) for
    // the data node, a move into strFrom itself or below it, or a failure.
    CString Move(CString strFrom, CString strTo, CString strName);
    // Renames the node at strPath to a unique form of strNewName; that name, or empty.
    CString ReSetName(CString strPath, CString strNewName);
    // False when nothing was deleted.
    bool Delete(CString strPath);
    // The value of the item's first record keyed strKey; false and empty otherwise.
    bool GetAttVal(const CString& strPath, const CString& strKey, CString& strVal);
    // Replaces that value; false when no record has the key. The change
    // callback (CInterItem::m_pSetMarkAftAttChg) hears of the process-wide
    // manager's changes only, whose paths are the host's.
    bool SetAttVal(const CString& strPath, const CString& strKey, const CString& strVal);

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

    struct COwnHeader;
    // Saves through the document, this manager's own header standing in for
    // the common parameters while it does when it has one.
    bool SaveTo(const CString& strPath);

    CAttDataRoot m_Build;
    CTopXML* m_pTopXML = nullptr;
    // Null for the process-wide manager, whose header is the common parameters.
    COwnHeader* m_pOwnHeader = nullptr;
};
