/*
 * Gathers display facts about folders and items from the library, and turns section numbers into
 * text. IndexPathOf runs a fresh CIndexPaths for one item, while a caller with many items keeps
 * one object so that its remembered folder saves lookups.
 */
#include "nodes/NodeFacts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "nodes/Nodes.h"

namespace kaqvtool {
CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath)
{
    CFolderFacts facts;
    facts.m_nColor = KAQV::DetailColorOf(pFolder, strPath);
    facts.m_nMainColor = KAQV::MainColorOf(pFolder, strPath);
    facts.m_strQd = KAQV::DeLibCodeOf(pFolder, true);
    facts.m_strDe = KAQV::DeLibCodeOf(pFolder, false);
    return facts;
}

std::string FormatNumber(double d)
{
    char buf[32];
    // to_chars writes what "%g" does (six significant digits, the shorter of
    // the two styles) without parsing a format; infinities and NaN keep the C
    // library's spelling.
    if (std::isfinite(d)) {
        // to_chars writes no terminating zero, so the string ends at result.ptr. For example,
        // 1234567 becomes 1.23457e+06.
        std::to_chars_result result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
        return std::string(buf, result.ptr);
    }
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

CStringArray SectionTexts(const SectInfoStruct& sect)
{
    CStringArray arr;
    arr.Add(sect.m_strShape);
    for (double d : {sect.m_dWidth, sect.m_dHeight, sect.m_dThick1, sect.m_dThick2})
        arr.Add(CString(FormatNumber(d)));
    arr.Add(sect.m_strMaterial);
    return arr;
}

CString IndexPathOf(CXMLBase* pItem, const CString& strItemPath)
{
    return CIndexPaths().Of(pItem, strItemPath);
}

CString CIndexPaths::Of(CXMLBase* pItem, const CString& strItemPath)
{
    CString strFolder = FolderOf(strItemPath);
    // m_bKnown separates "nothing looked up yet" from a remembered empty folder, which is what
    // FolderOf gives for a one-name path. Without it, a first such item would match the initial
    // m_strFolder and skip the lookup.
    if (!m_bKnown || strFolder != m_strFolder) {
        m_strFolderIndex = KAQV::FolderIndexPathOf(strFolder);
        m_strFolder = std::move(strFolder);
        m_bKnown = true;
    }
    return KAQV::IndexPathOf(pItem, m_strFolder, m_strFolderIndex);
}

}  // namespace kaqvtool
