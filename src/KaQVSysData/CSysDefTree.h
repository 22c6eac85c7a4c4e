// The definitions: a tree of definition folders below a top folder.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "KaQVSysData/SysData.h"
#include "Trelis/CXMLBase.h"
#include "platform/CStringArray.h"

namespace KAQV {

// One definition folder: its fields, its templates (each may be null) and its
// sub folders in definition order. Names and indexes are unique among siblings;
// the sub folders are indexed by both, so that a lookup or a new folder costs
// the same however many siblings there are. Change a sub folder's node name or
// index only through UpdateChild.
struct CSysDefNode {
    CSysDefFolder m_folder;
    std::unique_ptr<CXMLBase> m_pDesc;
    std::unique_ptr<CXMLBase> m_pSect;
    std::unique_ptr<CXMLBase> m_pDeLib;

    const std::vector<std::unique_ptr<CSysDefNode>>& Children() const { return m_arrChildren; }
    // The sub folder of that node name / node index, or null.
    CSysDefNode* FindChildByName(const CString& strName) const;
    CSysDefNode* FindChildByIndex(const CString& strIndex) const;
    // Appends a sub folder with the fields of folder, whose node name and index
    // no sub folder has yet. Throws only std::bad_alloc, and then changes nothing.
    CSysDefNode* AddChild(const CSysDefFolder& folder);
    // Gives sub folder child the fields of folder, whose node name is child's and
    // whose node index is child's or that of no sub folder. Throws only
    // std::bad_alloc, and then changes nothing.
    void UpdateChild(CSysDefNode& child, const CSysDefFolder& folder);

private:
    std::vector<std::unique_ptr<CSysDefNode>> m_arrChildren;
    std::unordered_map<std::string, CSysDefNode*> m_mapByName;
    std::unordered_map<std::string, CSysDefNode*> m_mapByIndex;
};

class CSysDefTree {
public:
    // Folders nest at most this deep below the top (keeps every walk shallow).
    static constexpr int kMaxDepth = 64;
    // Top name of definitions that were never loaded: "系统定义".
    static constexpr const char* kDefaultTopName = "\xCF\xB5\xCD\xB3\xB6\xA8\xD2\xE5";

    CSysDefTree();

    const CString& GetTopName() const { return m_strTopName; }
    // False (name kept) for an empty name or one holding the separator.
    bool SetTopName(const CString& strName);
    CSysDefNode& Top() { return m_top; }

    // The deepest defined folder along strPath; null for the empty path or an
    // undefined first segment.
    const CSysDefNode* FindNearest(const CString& strPath) const;
    // The folder defined exactly at strPath (the top for the empty path when
    // bTopForEmpty); null otherwise.
    CSysDefNode* FindExact(const CString& strPath, bool bTopForEmpty);

    // Name path to index path and back (see SysData.h); empty on failure.
    CString ToIndexPath(const CString& strNamePath) const;
    CString ToNamePath(const CString& strIndexPath) const;

    // Adds folder below parent (which sits nParentDepth below the top), or with
    // bReplace updates the fields of the sibling of that name. Answers the
    // folder, or null with the reason in strWhy.
    static CSysDefNode* PutFolder(CSysDefNode& parent, int nParentDepth, const CSysDefFolder& folder,
                                  bool bReplace, CString& strWhy);
    // PutFolder below the folder at strParentPath (the top when empty).
    bool SetDefinition(const CString& strParentPath, const CSysDefFolder& folder);

    // Appends the path of every folder, parents first, to arrPaths.
    void CollectPaths(CStringArray& arrPaths) const;

private:
    // Names to indexes (bFromNames) or back, segment by segment; empty when a
    // segment is not defined.
    CString ConvertPath(const CString& strPath, bool bFromNames) const;

    CString m_strTopName;
    CSysDefNode m_top;
};

}  // namespace KAQV
