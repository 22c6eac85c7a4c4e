/*
 * Keeps the definition folders as a tree whose nodes own their sub folders in order and find them
 * through two hash maps, by node name and by node index. Paths are walked down from the top, one
 * map lookup per segment. PutFolder checks its rules before AddChild or UpdateChild touches the
 * parent, so a refused folder changes nothing. The maps hold plain pointers and must stay in step
 * with the child list.
 */
#include "KaQVSysData/CSysDefTree.h"

#include <algorithm>
#include <utility>

#include "KaQVSysData/SysPath.h"

namespace KAQV {
namespace {

void CollectBelow(const CSysDefNode& node, const CString& strPrefix, CStringArray& arrPaths)
{
    for (const auto& pChild : node.Children()) {
        const CString strPath = Trelis::ChildPath(strPrefix, pChild->m_folder.m_strNodeName);
        arrPaths.Add(strPath);
        CollectBelow(*pChild, strPath, arrPaths);
    }
}

CSysDefNode* Lookup(const std::unordered_map<std::string, CSysDefNode*>& map, const CString& strKey)
{
    const auto it = map.find(strKey.Str());
    return it == map.end() ? nullptr : it->second;
}

// Removes the entry that an emplace into map made, unless Keep is called.
class CEntryUndo {
public:
    using Map = std::unordered_map<std::string, CSysDefNode*>;
    // emplaced.second is false when the key was already there; the older entry is then left alone.
    CEntryUndo(Map& map, std::pair<Map::iterator, bool> emplaced)
        : m_map(map), m_it(emplaced.first), m_bUndo(emplaced.second)
    {
    }
    ~CEntryUndo()
    {
        if (m_bUndo) m_map.erase(m_it);
    }
    CEntryUndo(const CEntryUndo&) = delete;
    CEntryUndo& operator=(const CEntryUndo&) = delete;
    void Keep() { m_bUndo = false; }

private:
    Map& m_map;
    Map::iterator m_it;
    bool m_bUndo;
};

}  // namespace

CSysDefNode* CSysDefNode::FindChildByName(const CString& strName) const
{
    return Lookup(m_mapByName, strName);
}

CSysDefNode* CSysDefNode::FindChildByIndex(const CString& strIndex) const
{
    return Lookup(m_mapByIndex, strIndex);
}

CSysDefNode* CSysDefNode::AddChild(const CSysDefFolder& folder)
{
    auto pChild = std::make_unique<CSysDefNode>();
    pChild->m_folder = folder;
    // Room first, so that the append at the end cannot fail.
    if (m_arrChildren.size() == m_arrChildren.capacity()) {
        // Doubling gives 4, 8, 16 slots, so that not every append reallocates. Growth moves only
        // the owning pointers, so the node addresses in the maps stay valid.
        m_arrChildren.reserve(std::max<size_t>(4, 2 * m_arrChildren.size()));
    }
    CEntryUndo undoName(m_mapByName, m_mapByName.emplace(folder.m_strNodeName.Str(), pChild.get()));
    // If this throws, undoName removes the name entry again, so the map keeps no pointer to the
    // freed node.
    m_mapByIndex.emplace(folder.m_strNodeIndex.Str(), pChild.get());
    undoName.Keep();
    m_arrChildren.push_back(std::move(pChild));
    return m_arrChildren.back().get();
}

void CSysDefNode::UpdateChild(CSysDefNode& child, const CSysDefFolder& folder)
{
    // Copied first, so that running out of memory here comes before the index map changes.
    CSysDefFolder copy = folder;
    const std::string& strOldIndex = child.m_folder.m_strNodeIndex.Str();
    if (copy.m_strNodeIndex.Str() != strOldIndex) {
        // The new entry goes in before the old one goes out: if this throws, the child is still
        // found by its old index. The search comes after it because a rehash invalidates
        // iterators.
        m_mapByIndex.emplace(copy.m_strNodeIndex.Str(), &child);
        const auto it = m_mapByIndex.find(strOldIndex);
        if (it != m_mapByIndex.end() && it->second == &child) m_mapByIndex.erase(it);
    }
    child.m_folder = std::move(copy);
}

CSysDefTree::CSysDefTree() : m_strTopName(kDefaultTopName) {}

bool CSysDefTree::SetTopName(const CString& strName)
{
    // ToNamePath puts this name in front as one segment, which a separator would split.
    if (!SysPath::IsSegment(strName)) return false;
    m_strTopName = strName;
    return true;
}

const CSysDefNode* CSysDefTree::FindNearest(const CString& strPath) const
{
    const CSysDefNode* pFound = nullptr;
    if (strPath.IsEmpty()) return pFound;  // the top is no definition
    const CSysDefNode* pNode = &m_top;
    for (const CString& strName : Trelis::SplitPath(strPath)) {
        pNode = pNode->FindChildByName(strName);
        if (pNode == nullptr) break;
        // With only A and its sub folder B defined, A\B\C ends the walk at C and answers B.
        pFound = pNode;
    }
    return pFound;
}

CSysDefNode* CSysDefTree::FindExact(const CString& strPath, bool bTopForEmpty)
{
    if (strPath.IsEmpty()) return bTopForEmpty ? &m_top : nullptr;
    CSysDefNode* pNode = &m_top;
    for (const CString& strName : Trelis::SplitPath(strPath)) {
        pNode = pNode->FindChildByName(strName);
        if (pNode == nullptr) return nullptr;
    }
    return pNode;
}

CString CSysDefTree::ToIndexPath(const CString& strNamePath) const { return ConvertPath(strNamePath, true); }

CString CSysDefTree::ToNamePath(const CString& strIndexPath) const
{
    const CString strNames = ConvertPath(strIndexPath, false);
    return strNames.IsEmpty() ? strNames : m_strTopName + Trelis::kPathSeparator + strNames;
}

CString CSysDefTree::ConvertPath(const CString& strPath, bool bFromNames) const
{
    if (strPath.IsEmpty()) return CString();
    std::vector<CString> arrSegments = Trelis::SplitPath(strPath);
    const CSysDefNode* pNode = &m_top;
    for (CString& strSegment : arrSegments) {
        // The lookup needs the segment's old text, which is overwritten just after. With Walls at
        // index 1 and its sub folder Outer at index 2, Walls\Outer becomes 1\2.
        pNode = bFromNames ? pNode->FindChildByName(strSegment) : pNode->FindChildByIndex(strSegment);
        if (pNode == nullptr) return CString();
        strSegment = bFromNames ? pNode->m_folder.m_strNodeIndex : pNode->m_folder.m_strNodeName;
    }
    return Trelis::JoinPath(arrSegments);
}

CSysDefNode* CSysDefTree::PutFolder(CSysDefNode& parent, int nParentDepth, const CSysDefFolder& folder,
                                    bool bReplace, CString& strWhy)
{
    if (!SysPath::IsSegment(folder.m_strNodeName)) {
        strWhy = "a folder's node name is empty or holds a backslash: \"" + folder.m_strNodeName + "\"";
        return nullptr;
    }
    if (!SysPath::IsSegment(folder.m_strNodeIndex)) {
        strWhy = "the node index of folder " + folder.m_strNodeName + " is empty or holds a backslash";
        return nullptr;
    }
    // A parent at depth 63 can still take a folder, at level 64; a parent at 64 cannot.
    if (nParentDepth + 1 > kMaxDepth) {
        strWhy = "folders nest deeper than 64 levels";
        return nullptr;
    }
    CSysDefNode* pSame = parent.FindChildByName(folder.m_strNodeName);
    if (pSame != nullptr && !bReplace) {
        strWhy = "two sibling folders are named " + folder.m_strNodeName;
        return nullptr;
    }
    const CSysDefNode* pSameIndex = parent.FindChildByIndex(folder.m_strNodeIndex);
    // A replaced folder may keep its own index, so only a hit on another sibling is a clash; for a
    // new folder pSame is null and every hit counts. Without this check emplace would silently
    // keep the older sibling's entry.
    if (pSameIndex != nullptr && pSameIndex != pSame) {
        strWhy = "folders " + pSameIndex->m_folder.m_strNodeName + " and " + folder.m_strNodeName +
                 " share the node index " + folder.m_strNodeIndex;
        return nullptr;
    }
    if (pSame == nullptr) return parent.AddChild(folder);
    // The name map needs no change, as pSame was found by this very name.
    parent.UpdateChild(*pSame, folder);
    return pSame;
}

bool CSysDefTree::SetDefinition(const CString& strParentPath, const CSysDefFolder& folder)
{
    CSysDefNode* pParent = FindExact(strParentPath, true);
    if (pParent == nullptr) return false;
    // The segment count is the parent's depth: A\B gives 2, so the new folder lands on level 3.
    const int nDepth =
        strParentPath.IsEmpty() ? 0 : static_cast<int>(Trelis::SplitPath(strParentPath).size());
    CString strWhy;
    return PutFolder(*pParent, nDepth, folder, true, strWhy) != nullptr;
}

void CSysDefTree::CollectPaths(CStringArray& arrPaths) const { CollectBelow(m_top, CString(), arrPaths); }

}  // namespace KAQV
