/*
 * Sorts the nodes of a project's tree into kinds and answers what listings and tables ask of them,
 * mostly by passing the question on to KAQV functions. Walk takes KindOf for the nodes it reaches
 * and ShownChildren for those it goes below; the table then reads each item's attributes, section
 * and index path here. Only CIndexPaths keeps state between calls: the last folder it was asked
 * about.
 */
#include "Tree.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace kqpy {
namespace {

bool IsSystemCopy(CXMLBase* pNode)
{
    return KindCast<CItemAttDesc>(pNode) != nullptr || KindCast<CItemAttSect>(pNode) != nullptr ||
           KindCast<KAQV::CItemDefDeLib>(pNode) != nullptr;
}

}  // namespace

EKind KindOf(CXMLBase* pNode)
{
    if (KindCast<KAQV::CAttDataItem>(pNode) != nullptr) return EKind::Item;
    if (KindCast<CAttDataRoot>(pNode) != nullptr) return EKind::Root;
    // Settled by class before ModelKindOf is asked, so a system copy never gets a model kind and
    // ShownChildren can drop it.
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
    std::vector<CXMLBase*> arrAll;
    KAQV::SubNodesOf(pNode, arrAll);
    std::vector<CXMLBase*> arrChildren;
    arrChildren.reserve(arrAll.size());
    for (CXMLBase* pChild : arrAll) {
        if (pChild != nullptr && KindOf(pChild) != EKind::SystemCopy) arrChildren.push_back(pChild);
    }
    return arrChildren;
}

CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath)
{
    CFolderFacts facts;
    facts.m_nColor = KAQV::DetailColorOf(pFolder, strPath);
    facts.m_nMainColor = KAQV::MainColorOf(pFolder, strPath);
    facts.m_strQd = KAQV::DeLibCodeOf(pFolder, true);
    facts.m_strDe = KAQV::DeLibCodeOf(pFolder, false);
    return facts;
}

bool ReadAttList(CXMLBase* pItem, CStringArray& arrAtt) { return KAQV::AttRecordsOf(pItem, arrAtt); }

bool ReadSection(CXMLBase* pItem, SectInfoStruct& sect) { return KAQV::SectionOf(pItem, sect); }

std::string FormatNumber(double d)
{
    char buf[32];
    if (std::isfinite(d)) {
        // Six significant digits, as %g, but with a point whatever the locale: 1234567.0 gives
        // 1.23457e+06. No terminator is written, so the string ends at result.ptr.
        std::to_chars_result result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
        return std::string(buf, result.ptr);
    }
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// nAt counts strings, the library counts records: 8 becomes record 2.
bool IsLevelRecord(const CStringArray& arrAtt, int nAt) { return KAQV::IsLevelRecord(arrAtt, nAt / 4); }

CString CIndexPaths::Of(CXMLBase* pItem, const CString& strItemPath)
{
    CString strFolder = ParentOf(strItemPath);
    // A top-level item's folder is empty, like the initial m_strFolder, so m_bKnown is what forces
    // the first lookup.
    if (!m_bKnown || strFolder != m_strFolder) {
        m_strFolderIndex = KAQV::FolderIndexPathOf(strFolder);
        m_strFolder = std::move(strFolder);
        m_bKnown = true;
    }
    return KAQV::IndexPathOf(pItem, m_strFolder, m_strFolderIndex);
}

CString ParentOf(const CString& strPath)
{
    int nAt = strPath.ReverseFind('\\');
    // "A\B\C" has its last separator at 3, giving "A\B" here and "C" from NameOf.
    return nAt < 0 ? CString() : strPath.Left(nAt);
}

CString NameOf(const CString& strPath)
{
    int nAt = strPath.ReverseFind('\\');
    return nAt < 0 ? strPath : strPath.Mid(nAt + 1);
}

}  // namespace kqpy
