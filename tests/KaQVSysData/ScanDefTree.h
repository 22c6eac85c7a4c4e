// The definitions tree as it was first written, step for step: every lookup
// of a sub folder walks the siblings in order. The reference that the
// library's indexed tree must match, refusals and their reasons included.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "KaQVSysData/SysData.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/Mbcs.h"

namespace systest {

// Holds folder definitions in nested vectors and answers each lookup by scanning siblings from the
// front. A path is backslash-separated text that is split into segments and walked one level at a
// time from a top node, matching node names or node indexes. PutFolder adds or replaces a folder
// and keeps both names and indexes unique among siblings, which is why a lookup may stop at its
// first match. A parent owns its children through unique_ptr, so a node's address stays valid
// while the parent's vector grows.
struct CScanNode {
    KAQV::CSysDefFolder m_folder;
    std::vector<std::unique_ptr<CScanNode>> m_arrChildren;

    CScanNode* FindChildByName(const CString& strName) const
    {
        for (const auto& pChild : m_arrChildren) {
            if (pChild->m_folder.m_strNodeName == strName) return pChild.get();
        }
        return nullptr;
    }
    CScanNode* FindChildByIndex(const CString& strIndex) const
    {
        for (const auto& pChild : m_arrChildren) {
            if (pChild->m_folder.m_strNodeIndex == strIndex) return pChild.get();
        }
        return nullptr;
    }
};

class CScanDefTree {
public:
    // Counts levels below the top node, which itself is level 0. The refusal text in PutFolder
    // spells the number out, so the two change together.
    static constexpr int kMaxDepth = 64;

    // An empty path yields no segments instead of one empty segment; SetDefinition relies on this
    // to get depth 0 for the top. In GBK the second byte of a character can equal a backslash, so
    // the split goes through the Mb helper.
    static std::vector<CString> SplitPath(const CString& strPath)
    {
        std::vector<CString> arrSegments;
        if (strPath.IsEmpty()) return arrSegments;
        for (std::string_view segment : platform::MbSplit(strPath.View(), '\\'))
            arrSegments.emplace_back(segment);
        return arrSegments;
    }
    static CString JoinPath(const std::vector<CString>& arrSegments)
    {
        CString strPath;
        for (size_t i = 0; i < arrSegments.size(); ++i) {
            if (i > 0) strPath += '\\';
            strPath += arrSegments[i];
        }
        return strPath;
    }
    // A name or index holding a separator would be split into two segments on the next lookup and
    // could not be found again.
    static bool IsSegment(const CString& strText)
    {
        return !strText.IsEmpty() && platform::MbFind(strText.View(), '\\') < 0;
    }

    explicit CScanDefTree(const CString& strTopName) : m_strTopName(strTopName) {}
    CScanNode& Top() { return m_top; }

    // Returns the deepest folder reached before the first unknown segment: with only a\b present,
    // a\b\x gives b. The top node is not a result, so an empty path or an unknown first segment
    // gives null.
    const CScanNode* FindNearest(const CString& strPath) const
    {
        const CScanNode* pFound = nullptr;
        const CScanNode* pNode = &m_top;
        for (const CString& strName : SplitPath(strPath)) {
            pNode = pNode->FindChildByName(strName);
            if (pNode == nullptr) break;
            pFound = pNode;
        }
        return pFound;
    }
    // All segments must match. An empty path is ambiguous, so the caller says whether it means the
    // top node or nothing.
    CScanNode* FindExact(const CString& strPath, bool bTopForEmpty)
    {
        if (strPath.IsEmpty()) return bTopForEmpty ? &m_top : nullptr;
        CScanNode* pNode = &m_top;
        for (const CString& strName : SplitPath(strPath)) {
            pNode = pNode->FindChildByName(strName);
            if (pNode == nullptr) return nullptr;
        }
        return pNode;
    }
    CString ToIndexPath(const CString& strNamePath) const { return ConvertPath(strNamePath, true); }
    CString ToNamePath(const CString& strIndexPath) const
    {
        const CString strNames = ConvertPath(strIndexPath, false);
        // The top's name is put in front only of a successful conversion; an unknown path stays
        // empty and does not turn into the top name with a trailing backslash. ToIndexPath neither
        // adds nor expects that first segment.
        return strNames.IsEmpty() ? strNames : m_strTopName + '\\' + strNames;
    }

    // The checks run in a fixed order and the first that fails sets strWhy, so reordering them
    // changes the reason given for a folder with several faults. All of them come before the first
    // write, so a refusal leaves the parent as it was. On success strWhy is not touched.
    static CScanNode* PutFolder(CScanNode& parent, int nParentDepth, const KAQV::CSysDefFolder& folder,
                                bool bReplace, CString& strWhy)
    {
        if (!IsSegment(folder.m_strNodeName)) {
            strWhy = "a folder's node name is empty or holds a backslash: \"" + folder.m_strNodeName + "\"";
            return nullptr;
        }
        if (!IsSegment(folder.m_strNodeIndex)) {
            strWhy = "the node index of folder " + folder.m_strNodeName + " is empty or holds a backslash";
            return nullptr;
        }
        // A parent at depth 63 may take a child at level 64; a parent at depth 64 may not.
        if (nParentDepth + 1 > kMaxDepth) {
            strWhy = "folders nest deeper than 64 levels";
            return nullptr;
        }
        CScanNode* pSame = parent.FindChildByName(folder.m_strNodeName);
        if (pSame != nullptr && !bReplace) {
            strWhy = "two sibling folders are named " + folder.m_strNodeName;
            return nullptr;
        }
        const CScanNode* pSameIndex = parent.FindChildByIndex(folder.m_strNodeIndex);
        // A folder being replaced may keep its own index, so a match on the same node is no clash.
        // Only an index held by another sibling is refused.
        if (pSameIndex != nullptr && pSameIndex != pSame) {
            strWhy = "folders " + pSameIndex->m_folder.m_strNodeName + " and " + folder.m_strNodeName +
                     " share the node index " + folder.m_strNodeIndex;
            return nullptr;
        }
        if (pSame != nullptr) {
            // Only the folder record is overwritten: the node keeps its children and its place
            // among the siblings.
            pSame->m_folder = folder;
            return pSame;
        }
        parent.m_arrChildren.push_back(std::make_unique<CScanNode>());
        parent.m_arrChildren.back()->m_folder = folder;
        return parent.m_arrChildren.back().get();
    }
    // An empty parent path means the top. Missing parents are not created, and the reason for a
    // refusal is dropped, leaving only false.
    bool SetDefinition(const CString& strParentPath, const KAQV::CSysDefFolder& folder)
    {
        CScanNode* pParent = FindExact(strParentPath, true);
        if (pParent == nullptr) return false;
        const int nDepth = static_cast<int>(SplitPath(strParentPath).size());
        CString strWhy;
        return PutFolder(*pParent, nDepth, folder, true, strWhy) != nullptr;
    }
    void CollectPaths(CStringArray& arrPaths) const { CollectBelow(m_top, CString(), arrPaths); }

private:
    // Adds a folder before its descendants, with siblings in stored order: a, a\b, then c. The
    // prefix is copied for each child so that one sibling's name does not leak into the next.
    static void CollectBelow(const CScanNode& node, const CString& strPrefix, CStringArray& arrPaths)
    {
        for (const auto& pChild : node.m_arrChildren) {
            CString strPath = strPrefix;
            if (!strPath.IsEmpty()) strPath += '\\';
            strPath += pChild->m_folder.m_strNodeName;
            arrPaths.Add(strPath);
            CollectBelow(*pChild, strPath, arrPaths);
        }
    }
    // Translates the segments in place while walking down. One unknown segment makes the whole
    // result empty, so a half-converted path is not returned.
    CString ConvertPath(const CString& strPath, bool bFromNames) const
    {
        std::vector<CString> arrSegments = SplitPath(strPath);
        if (arrSegments.empty()) return CString();
        const CScanNode* pNode = &m_top;
        for (CString& strSegment : arrSegments) {
            pNode = bFromNames ? pNode->FindChildByName(strSegment) : pNode->FindChildByIndex(strSegment);
            if (pNode == nullptr) return CString();
            // The lookup above has to use the old text first, since this overwrites it with its
            // counterpart.
            strSegment = bFromNames ? pNode->m_folder.m_strNodeIndex : pNode->m_folder.m_strNodeName;
        }
        return JoinPath(arrSegments);
    }

    CString m_strTopName;
    CScanNode m_top;
};

}  // namespace systest
