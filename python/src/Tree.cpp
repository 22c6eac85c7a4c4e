#include "Tree.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace kqpy {
namespace {

constexpr int kLastColor = 7;  // when neither the folder nor the definitions give one

bool IsSystemCopy(CXMLBase* pNode)
{
    return KindCast<CItemAttDesc>(pNode) != nullptr || KindCast<CItemAttSect>(pNode) != nullptr ||
           KindCast<KAQV::CItemDefDeLib>(pNode) != nullptr;
}

bool IsDigit(unsigned char ch) { return ch >= '0' && ch <= '9'; }
bool IsLate(unsigned char ch) { return ch == '-' || ch == '.' || ch == '_'; }

// Negative, zero or positive as the digit run at the start of a sorts against b's; both move past it.
int CompareRuns(std::string_view& a, std::string_view& b)
{
    auto skipZeros = [](std::string_view& s) {
        while (!s.empty() && s.front() == '0') s.remove_prefix(1);
    };
    auto runLength = [](std::string_view s) {
        size_t n = 0;
        while (n < s.size() && IsDigit(static_cast<unsigned char>(s[n]))) ++n;
        return n;
    };
    skipZeros(a);
    skipZeros(b);
    size_t nA = runLength(a);
    size_t nB = runLength(b);
    int nResult = nA != nB ? (nA < nB ? -1 : 1) : a.substr(0, nA).compare(b.substr(0, nB));
    a.remove_prefix(nA);
    b.remove_prefix(nB);
    return nResult;
}

// Natural order of node names: digit runs by value, '-' '.' '_' after every
// other byte, a name before its extensions.
bool NameBefore(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        auto x = static_cast<unsigned char>(a.front());
        auto y = static_cast<unsigned char>(b.front());
        if (IsDigit(x) && IsDigit(y)) {
            int nRuns = CompareRuns(a, b);
            if (nRuns != 0) return nRuns < 0;
            continue;
        }
        if (IsLate(x) != IsLate(y)) return IsLate(y);
        if (x != y) return x < y;
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.empty() && !b.empty();
}

CString Text(CXMLBase* pNode, const char* pszName)
{
    CString strText;
    pNode->GetAttText(pszName, strText);
    return strText;
}

// The whole text as a whole number, as the library reads colours (0 otherwise).
int ParseInt(const CString& str)
{
    const char* psz = str.GetString();
    char* pEnd = nullptr;
    long n = std::strtol(psz, &pEnd, 10);
    return pEnd == psz ? 0 : static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

}  // namespace

EKind KindOf(CXMLBase* pNode)
{
    if (KindCast<KAQV::CAttDataItem>(pNode) != nullptr) return EKind::Item;
    if (KindCast<CAttDataRoot>(pNode) != nullptr) return EKind::Root;
    if (IsSystemCopy(pNode)) return EKind::SystemCopy;
    switch (KAQV::ModelKindOf(pNode)) {
        case KAQV::EModelKind::DataNode:
            return EKind::Data;
        case KAQV::EModelKind::Folder:
            return EKind::Folder;
        case KAQV::EModelKind::Composite:
            return EKind::Composite;
        case KAQV::EModelKind::Other:
            break;
    }
    return EKind::Unknown;
}

CXMLBase* DataNodeOf(CAttDataMng& mng)
{
    CAttDataRoot* pRoot = mng.GetBuild();
    for (int i = 0; i < pRoot->GetChildCount(); ++i) {
        if (KindOf(pRoot->GetChildAt(i)) == EKind::Data) return pRoot->GetChildAt(i);
    }
    return nullptr;
}

std::vector<CXMLBase*> ShownChildren(CXMLBase* pNode)
{
    std::vector<CXMLBase*> arrChildren;
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) return arrChildren;
    arrChildren.reserve(static_cast<size_t>(pComposite->GetChildCount()));
    bool bHoldsItems = false;
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        CXMLBase* pChild = pComposite->GetChildAt(i);
        EKind nKind = KindOf(pChild);
        bHoldsItems = bHoldsItems || nKind == EKind::Item;
        if (nKind != EKind::SystemCopy) arrChildren.push_back(pChild);
    }
    if (bHoldsItems) {
        std::stable_sort(arrChildren.begin(), arrChildren.end(), [](CXMLBase* a, CXMLBase* b) {
            return NameBefore(a->NodeName().View(), b->NodeName().View());
        });
    }
    return arrChildren;
}

CString PathOf(CXMLBase* pNode)
{
    std::vector<CXMLBase*> arrChain;
    for (CXMLBase* p = pNode; p != nullptr && KindOf(p) != EKind::Data; p = p->GetParent()) {
        if (KindOf(p) == EKind::Root) return CString();
        arrChain.push_back(p);
    }
    CString strPath;
    for (auto it = arrChain.rbegin(); it != arrChain.rend(); ++it) {
        if (it != arrChain.rbegin()) strPath.Str() += '\\';
        strPath.Str() += (*it)->NodeName().Str();
    }
    return strPath;
}

CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath)
{
    CFolderFacts facts;
    facts.m_nColor = ParseInt(Text(pFolder, "ColorIndex"));
    if (facts.m_nColor <= 0) {
        int nDefault = KAQV::CISysDetail::GetDefColor(strPath);
        facts.m_nColor = nDefault > 0 ? nDefault : kLastColor;
    }
    facts.m_nMainColor = ParseInt(Text(pFolder, "MainColor"));
    if (facts.m_nMainColor <= 0) {
        KAQV::CISysDetail::GetMainColor(strPath, facts.m_nMainColor);
        if (facts.m_nMainColor <= 0) facts.m_nMainColor = kLastColor;
    }
    facts.m_strQd = Text(pFolder, "DeLibCode_QD");
    facts.m_strDe = Text(pFolder, "DeLibCode_DE");
    return facts;
}

namespace {

template <class T>
T* FirstChildOf(CXMLBase* pNode)
{
    auto* pComposite = KindCast<CXMLComposite>(pNode);
    if (pComposite == nullptr) return nullptr;
    for (int i = 0; i < pComposite->GetChildCount(); ++i) {
        if (T* pFound = KindCast<T>(pComposite->GetChildAt(i))) return pFound;
    }
    return nullptr;
}

}  // namespace

bool ReadAttList(CXMLBase* pItem, CStringArray& arrAtt)
{
    auto* pDesc = FirstChildOf<CItemAttDesc>(pItem);
    if (pDesc == nullptr) return false;
    pDesc->GetAttList(arrAtt);
    return true;
}

bool ReadSection(CXMLBase* pItem, SectInfoStruct& sect)
{
    auto* pSect = FirstChildOf<CItemAttSect>(pItem);
    if (pSect == nullptr) return false;
    pSect->GetSectInfo(sect);
    return true;
}

std::string FormatNumber(double d)
{
    char buf[32];
    if (std::isfinite(d)) {
        std::to_chars_result result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
        return std::string(buf, result.ptr);
    }
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

bool IsLevelRecord(const CStringArray& arrAtt, int nAt)
{
    return arrAtt[nAt] == "1" && arrAtt[nAt + 3].Find("LE_") >= 0;
}

CString CIndexPaths::Of(CXMLBase* pItem, const CString& strItemPath)
{
    CString strFolder = ParentOf(strItemPath);
    const CString& strIndex = pItem->NodeIndex();
    if (strFolder.IsEmpty() || strIndex.IsEmpty()) return CString();
    if (!m_bKnown || strFolder != m_strFolder) {
        m_strFolderIndex = KAQV::CISysAtt::getIndexPath(strFolder);
        m_strFolder = std::move(strFolder);
        m_bKnown = true;
    }
    CString strPath = m_strFolderIndex;
    strPath.Str() += '\\';
    strPath.Str() += strIndex.Str();
    return strPath;
}

CString ParentOf(const CString& strPath)
{
    int nAt = strPath.ReverseFind('\\');
    return nAt < 0 ? CString() : strPath.Left(nAt);
}

CString NameOf(const CString& strPath)
{
    int nAt = strPath.ReverseFind('\\');
    return nAt < 0 ? strPath : strPath.Mid(nAt + 1);
}

}  // namespace kqpy
