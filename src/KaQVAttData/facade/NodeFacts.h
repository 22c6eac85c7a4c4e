// What the component tree answers about one node, asked by the node itself
// rather than by a path (which a name that is empty or holds "\\" cannot
// form). The facades resolve their paths and ask these, so a host that walks
// the nodes gets the same answers, fall-backs and order.
#pragma once

#include <vector>

#include "KaQVAttData/KaQVAttDataExport.h"
#include "KaQVAttData/hostlibs/HostLibs.h"  // CXMLBase, SectInfoStruct
#include "platform/CString.h"
#include "platform/CStringArray.h"

namespace KAQV {

// The children of pNode in the order CIAttData::GetSubNodeNames names them
// (natural name order when one child is an item, else child order); false
// and an empty list when pNode is no composite.
KAQVATTDATA_API bool SubNodesOf(CXMLBase* pNode, std::vector<CXMLBase*>& arrChildren);

// The node names from below the data node down to pNode; false and an empty
// list when no data node is above pNode (true and empty for the data node).
KAQVATTDATA_API bool ComponentNamesOf(CXMLBase* pNode, CStringArray& arrNames);
// Those names joined by "\\"; empty when no data node is above pNode.
KAQVATTDATA_API CString ComponentPathOf(CXMLBase* pNode);

// The detail colour of the folder pFolder at component path strPath: stored,
// else the definitions' default at strPath, else 7; 7 when pFolder is no folder.
KAQVATTDATA_API int DetailColorOf(CXMLBase* pFolder, const CString& strPath);
// The main colour, with the same fall-backs; 7 when pFolder is no folder.
KAQVATTDATA_API int MainColorOf(CXMLBase* pFolder, const CString& strPath);
// The bill (bQD) or quota quota-library code; empty when pFolder is no folder.
KAQVATTDATA_API CString DeLibCodeOf(CXMLBase* pFolder, bool bQD);

// The attribute list of the item pItem (records of four: flag, name, value,
// key); false, the list untouched, when pItem is no item or has no description.
KAQVATTDATA_API bool AttRecordsOf(CXMLBase* pItem, CStringArray& arrAtt);
// The section record of the item pItem; false, sect untouched, when pItem is
// no item or has no section node.
KAQVATTDATA_API bool SectionOf(CXMLBase* pItem, SectInfoStruct& sect);

// Whether record nRecord (counted in records) of an attribute list is a level
// record: flag "1" and a key holding "LE_"; false when the list holds no
// whole record nRecord.
KAQVATTDATA_API bool IsLevelRecord(const CStringArray& arrAtt, int nRecord);
// The level records of an attribute list, whole records only; false and an
// empty list when it has none.
KAQVATTDATA_API bool LevelRecordsIn(const CStringArray& arrAtt, CStringArray& arrLevels);

// The definitions' index path of the folder at component path strFolderPath,
// the first part of its items' index paths; empty when the definitions have none.
KAQVATTDATA_API CString FolderIndexPathOf(const CString& strFolderPath);
// The index path of the item pItem in the folder at component path
// strFolderPath, whose definitions' part is strFolderIndex (FolderIndexPathOf,
// looked up once for many items of one folder): that part, "\\", the item's
// index. Empty when pItem is no item, has no index, or strFolderPath is
// empty (an item right below the data node has none).
KAQVATTDATA_API CString IndexPathOf(CXMLBase* pItem, const CString& strFolderPath,
                                    const CString& strFolderIndex);
// The same, the definitions' part looked up here.
KAQVATTDATA_API CString IndexPathOf(CXMLBase* pItem, const CString& strFolderPath);

}  // namespace KAQV
