// Short tree paths of the nodes in a node's index: of each directory path,
// the first three names are dropped and at most the next two kept.
//
// A node's directory path is its parent's, a separator and its own name, and
// the index lists parents before their children. So one buffer holds the
// path of the node being read, the path of each open ancestor is a prefix of
// it, and the separators that decide an entry are searched for once per
// ancestor rather than once per node below it: the work follows the names
// and the entries, not the depth times the number of nodes.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "KaQVAttData/facade/CIAttData.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/CAttDataNode.h"
#include "KaQVAttData/model/CAttDataRoot.h"
#include "KaQVAttData/model/CMyComposite.h"

namespace KAQV {

namespace {

// The separators of a directory path that decide its entry, found by one
// multibyte-aware pass from the start (the second byte of a double-byte
// character is never a separator). The entry drops the first three names,
// each search for the separator ending a name starting where the last one
// left off and counting a separator found right there as none: such a
// separator decides the entry and no later one matters.
class CDirScan {
public:
    // Reads the bytes of strDir behind those read so far.
    void Read(std::string_view strDir)
    {
        for (size_t nPos = m_nLength; nPos < strDir.size(); ++nPos) {
            const unsigned char b = static_cast<unsigned char>(strDir[nPos]);
            if (m_bInChar) {
                m_bInChar = false;
            } else if (platform::IsGbkLeadByte(b)) {
                m_bInChar = true;
            } else if (b == Trelis::kPathSeparator && !m_bDecided) {
                Separator(nPos);
            }
        }
        m_nLength = strDir.size();
    }
    size_t Length() const { return m_nLength; }

    // The entry of strDir, the path read; false when it gives none.
    bool Entry(std::string_view strDir, CString& strEntry) const
    {
        switch (m_nFound) {
            case 0:
                strEntry = CString(strDir);
                return true;
            case 1:
                strEntry = CString(strDir.substr(m_arrSep[0] + 1));
                return true;
            case 2:
                return false;
            case 3:
            case 4:
                strEntry = CString(strDir.substr(m_arrSep[2] + 1));
                return true;
            default:
                strEntry = CString(strDir.substr(m_arrSep[2] + 1, m_arrSep[4] - m_arrSep[2] - 1));
                return true;
        }
    }

private:
    static constexpr int kDeciding = 5;

    void Separator(size_t nPos)
    {
        // The search for the fifth name's end starts one past the fourth's, so
        // only the first four searches can meet a separator right at their start.
        const size_t nSearchStart = m_nFound == 0 ? 0 : m_arrSep[m_nFound - 1] + 1;
        if (nPos == nSearchStart && m_nFound < 4) {
            m_bDecided = true;
            return;
        }
        m_arrSep[m_nFound++] = nPos;
        m_bDecided = m_nFound == kDeciding;
    }

    size_t m_arrSep[kDeciding] = {};
    int m_nFound = 0;
    bool m_bDecided = false;
    bool m_bInChar = false;  // the last byte read opens a double-byte character
    size_t m_nLength = 0;
};

// The node classes of this library and the ones below it. None gives a
// directory path of its own (checked here), so theirs is the node names
// from the outermost ancestor down; a node of any other class is asked.
template <class TNode>
constexpr bool kPathOfNames =
    std::is_same_v<decltype(&TNode::GetDir), CString (CXMLBase::*)(const CString&) const>;

template <class... TNodes>
bool IsOneOf(const CXMLBase& node)
{
    static_assert((kPathOfNames<TNodes> && ...), "a node class gives a directory path of its own");
    const std::type_info& type = typeid(node);
    return ((type == typeid(TNodes)) || ...);
}

bool HasPathOfNames(const CXMLBase& node)
{
    return IsOneOf<KAQV::CAttDataItem, CItemAttDesc, CItemAttSect, KAQV::CItemDefDeLib, CAttDataFold,
                   CMyComposite, CAttDataNode, CAttDataRoot, CXMLComposite>(node);
}

// A node whose path is in the buffer, and what its path's scan found.
struct COpenNode {
    CXMLBase* m_pNode;
    CDirScan m_scan;
};

// The directory paths of the index records' nodes, one after the other.
class CIndexPaths {
public:
    explicit CIndexPaths(CXMLBase& start) { Restart(start); }

    // Makes the path of node the current one.
    void Enter(CXMLBase& node)
    {
        CXMLBase* pParent = node.GetParent();
        while (!m_arrOpen.empty() && m_arrOpen.back().m_pNode != pParent) m_arrOpen.pop_back();
        // Not below a node read before: an index not in parents-first order.
        if (m_arrOpen.empty()) {
            Restart(node);
            return;
        }
        CDirScan scan = m_arrOpen.back().m_scan;
        m_strDir.resize(scan.Length());
        m_strDir += Trelis::kPathSeparator;
        m_strDir += node.NodeName().View();
        scan.Read(m_strDir);
        m_arrOpen.push_back({&node, scan});
    }
    // The entry of the current node's directory path, as node gives it.
    bool Entry(const CXMLBase& node, CString& strEntry) const
    {
        if (HasPathOfNames(node)) return m_arrOpen.back().m_scan.Entry(m_strDir, strEntry);
        const CString strDir = node.GetDir("");
        CDirScan scan;
        scan.Read(strDir.View());
        return scan.Entry(strDir.View(), strEntry);
    }

private:
    void Restart(CXMLBase& node)
    {
        // The names up the parents, whatever the node's class makes of them.
        m_strDir = node.CXMLBase::GetDir("").Str();
        CDirScan scan;
        scan.Read(m_strDir);
        m_arrOpen.clear();
        m_arrOpen.push_back({&node, scan});
    }

    std::string m_strDir;
    std::vector<COpenNode> m_arrOpen;
};

// The caller owns the array and its records: records from the last to the
// first, then the emptied array itself.
void DestroyIndexArray(CCpsIndexAry* pAry)
{
    for (int i = pAry->GetSize() - 1; i >= 0; --i) delete pAry->GetAt(i);
    pAry->RemoveAll();
    delete pAry;
}

bool Fail(CStringArray& arrPaths)
{
    arrPaths.RemoveAll();
    return false;
}

}  // namespace

bool CIAttData::GetComTreePaths(CStringArray& arrPaths, CString strPath)
{
    CXMLComposite* pStart = KindCast<CXMLComposite>(Paths::ResolveNode(strPath));
    if (pStart == nullptr) return Fail(arrPaths);
    std::unique_ptr<CCpsIndexAry, void (*)(CCpsIndexAry*)> pAry(pStart->CreateIndexAry(), &DestroyIndexArray);
    if (pAry == nullptr) return Fail(arrPaths);

    // Built aside and handed over whole, so that a failed allocation leaves
    // the caller's list as it was.
    CStringArray arrEntries;
    CIndexPaths paths(*pStart);
    CString strEntry;
    for (int i = 0; i < pAry->GetSize(); ++i) {
        const CCpsIndex* pRecord = pAry->GetAt(i);
        if (pRecord == nullptr || pRecord->m_pNode == nullptr) continue;
        paths.Enter(*pRecord->m_pNode);
        const CXMLComposite* pNode = KindCast<CXMLComposite>(pRecord->m_pNode);
        if (pNode == nullptr) continue;
        if (paths.Entry(*pNode, strEntry)) arrEntries.Add(std::move(strEntry));
    }
    pAry.reset();
    arrPaths.Data().swap(arrEntries.Data());
    return true;
}

}  // namespace KAQV
