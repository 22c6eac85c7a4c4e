/*
 * Reads folder and item facts out of the project tree for the tool's commands. Folder colours fall
 * back from the node's own attribute to the system definitions and then to a fixed index. Item
 * readers look for a child of the matching type and return false when there is none. Attribute
 * lists are flat arrays with four texts to a record, which the level functions rely on.
 */
#include "NodeFacts.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "KaQVSysData/SysData.h"
#include "Nodes.h"
#include "Trelis/NodePath.h"
#include "platform/Mbcs.h"

namespace kaqvtool {
namespace {

constexpr int kLastColor = 7;  // when neither the folder nor the definitions give one

CString Text(CXMLBase* pNode, const char* pszName)
{
    CString strText;
    pNode->GetAttText(pszName, strText);
    return strText;
}

}  // namespace

CFolderFacts ReadFolder(CXMLBase* pFolder, const CString& strPath)
{
    CFolderFacts facts;
    facts.m_nColor = platform::ParseInt(Text(pFolder, "ColorIndex").View());
    // Zero or less counts as not given: with 0 here and 0 from GetDefColor the colour becomes 7.
    if (facts.m_nColor <= 0) {
        int nDefault = KAQV::CISysDetail::GetDefColor(strPath);
        facts.m_nColor = nDefault > 0 ? nDefault : kLastColor;
    }
    facts.m_nMainColor = platform::ParseInt(Text(pFolder, "MainColor").View());
    if (facts.m_nMainColor <= 0) {
        KAQV::CISysDetail::GetMainColor(strPath, facts.m_nMainColor);
        if (facts.m_nMainColor <= 0) facts.m_nMainColor = kLastColor;
    }
    facts.m_strQd = Text(pFolder, "DeLibCode_QD");
    facts.m_strDe = Text(pFolder, "DeLibCode_DE");
    return facts;
}

// On false arrAtt is left as the caller passed it.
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
    // to_chars writes what "%g" does (six significant digits, the shorter of
    // the two styles) without parsing a format; infinities and NaN keep the C
    // library's spelling.
    if (std::isfinite(d)) {
        // Six significant digits: 1234567 gives 1.23457e+06, and 0.5 stays 0.5.
        std::to_chars_result result = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 6);
        return std::string(buf, result.ptr);
    }
    std::snprintf(buf, sizeof buf, "%g", d);
    return buf;
}

// Always six texts in a fixed order: shape, width, height, two thicknesses, material.
CStringArray SectionTexts(const SectInfoStruct& sect)
{
    CStringArray arr;
    arr.Add(sect.m_strShape);
    for (double d : {sect.m_dWidth, sect.m_dHeight, sect.m_dThick1, sect.m_dThick2})
        arr.Add(CString(FormatNumber(d)));
    arr.Add(sect.m_strMaterial);
    return arr;
}

// nAt must be the first index of a full record, since nAt + 3 is read unchecked.
bool IsLevelRecord(const CStringArray& arrAtt, int nAt)
{
    return arrAtt[nAt] == "1" && arrAtt[nAt + 3].Find("LE_") >= 0;
}

CStringArray LevelRecords(const CStringArray& arrAtt)
{
    CStringArray arrLevels;
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (!IsLevelRecord(arrAtt, i)) continue;
        for (int j = 0; j < 4; ++j) arrLevels.Add(arrAtt[i + j]);
    }
    return arrLevels;
}

CString IndexPathOf(CXMLBase* pItem, const CString& strItemPath)
{
    return CIndexPaths().Of(pItem, strItemPath);
}

// Remembers the index path of the last folder, so items asked for folder by folder cost one lookup
// per folder. The remembered path is not refreshed, so use a new object after folders change.
CString CIndexPaths::Of(CXMLBase* pItem, const CString& strItemPath)
{
    CString strFolder;
    CString strName;
    trelis::SplitLast(strItemPath, strFolder, strName);
    CString strIndex = pItem->GetNodeIndex();
    // Empty when the path has no folder part or the item has no index.
    if (strFolder.IsEmpty() || strIndex.IsEmpty()) return CString();
    if (!m_bKnown || strFolder != m_strFolder) {
        m_strFolderIndex = KAQV::CISysAtt::getIndexPath(strFolder);
        // Moved only after the lookup above has used it.
        m_strFolder = std::move(strFolder);
        m_bKnown = true;
    }
    return m_strFolderIndex + trelis::kPathSeparator + strIndex;
}

}  // namespace kaqvtool
