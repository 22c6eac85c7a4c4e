#include "TreeView.h"

#include <set>

#include "Encoding.h"
#include "JsonWriter.h"
#include "Terminal.h"

namespace kaqvtool {
namespace {

void GatherFolder(CTreeEntry& entry)
{
    entry.m_nColor = KAQV::CIAttData::GetDetailColorIndex(entry.m_strPath);
    entry.m_nMainColor = KAQV::CIAttData::GetDetailColorIndex_Main(entry.m_strPath);
    entry.m_strQd = ToUtf8(KAQV::CIAttData::GetDeLibCode(entry.m_strPath, true).View());
    entry.m_strDe = ToUtf8(KAQV::CIAttData::GetDeLibCode(entry.m_strPath, false).View());
}

void GatherItem(CTreeEntry& entry)
{
    CStringArray arrAtt;
    if (KAQV::CInterItem::GetAttList(entry.m_strPath, arrAtt)) entry.m_nAttributes = arrAtt.GetSize() / 4;
}

void GatherChildren(CTreeEntry& entry)
{
    CStringArray arrNames;
    if (!KAQV::CIAttData::GetSubNodeNames(entry.m_strPath, arrNames)) return;
    std::set<CString> setSeen;
    for (const CString& strName : arrNames) {
        CString strChild = JoinPath(entry.m_strPath, strName);
        CXMLBase* pChild = FindNode(strChild);
        if (pChild == nullptr || KindOf(pChild) == ENodeKind::SystemCopy) continue;
        if (!setSeen.insert(strName).second) {
            CTreeEntry dup;
            dup.m_strName = ToUtf8(strName.View());
            dup.m_strPath = strChild;
            dup.m_bDuplicate = true;
            entry.m_arrChildren.push_back(std::move(dup));
            continue;
        }
        entry.m_arrChildren.push_back(GatherTree(pChild, strChild));
    }
}

std::string Code(const std::string& strCode) { return strCode.empty() ? "-" : strCode; }

std::string Colour(const char* pszLabel, int nColor, bool bColour)
{
    std::string strSwatch = ColourSwatch(nColor, bColour);
    return std::string(pszLabel) + " " + (strSwatch.empty() ? "" : strSwatch + " ") + std::to_string(nColor);
}

std::string Describe(const CTreeEntry& entry, bool bColour)
{
    if (entry.m_bDuplicate) return "  (same name as an earlier sibling; not reachable by path)";
    switch (entry.m_nKind) {
        case ENodeKind::Folder:
            return "  " + Colour("colour", entry.m_nColor, bColour) + "  " +
                   Colour("main", entry.m_nMainColor, bColour) + "  QD " + Code(entry.m_strQd) + "  DE " +
                   Code(entry.m_strDe);
        case ENodeKind::Item:
            if (entry.m_nAttributes < 0) return "  (no attribute list)";
            return "  (" + std::to_string(entry.m_nAttributes) +
                   (entry.m_nAttributes == 1 ? " attribute)" : " attributes)");
        case ENodeKind::Data:
        case ENodeKind::Composite:
            return {};
        default:
            return "  [" + std::string(KindName(entry.m_nKind)) + " " + entry.m_strClass + "]";
    }
}

void DrawChildren(const CTreeEntry& entry, const std::string& strIndent, bool bColour, std::ostream& out)
{
    for (size_t i = 0; i < entry.m_arrChildren.size(); ++i) {
        const CTreeEntry& child = entry.m_arrChildren[i];
        bool bLast = i + 1 == entry.m_arrChildren.size();
        out << strIndent << (bLast ? "└── " : "├── ") << child.m_strName << Describe(child, bColour) << '\n';
        DrawChildren(child, strIndent + (bLast ? "    " : "│   "), bColour, out);
    }
}

void WriteEntry(const CTreeEntry& entry, CJsonWriter& json)
{
    json.BeginObject();
    json.Key("name").String(entry.m_strName);
    json.Key("path").String(ToUtf8(entry.m_strPath.View()));
    json.Key("kind").String(KindName(entry.m_nKind));
    if (entry.m_bDuplicate) json.Key("duplicate").Bool(true);
    if (entry.m_nKind == ENodeKind::Folder) {
        json.Key("color").Int(entry.m_nColor);
        json.Key("mainColor").Int(entry.m_nMainColor);
        json.Key("qdCode").String(entry.m_strQd);
        json.Key("deCode").String(entry.m_strDe);
    }
    if (entry.m_nKind == ENodeKind::Item) {
        json.Key("attributes");
        if (entry.m_nAttributes < 0)
            json.Null();
        else
            json.Int(entry.m_nAttributes);
    }
    if (entry.m_nKind == ENodeKind::Unknown) json.Key("class").String(entry.m_strClass);
    json.Key("children").BeginArray();
    for (const CTreeEntry& child : entry.m_arrChildren) WriteEntry(child, json);
    json.EndArray();
    json.EndObject();
}

}  // namespace

CTreeEntry GatherTree(CXMLBase* pNode, const CString& strPath)
{
    CTreeEntry entry;
    entry.m_strName = ToUtf8(pNode->GetNodeName().View());
    entry.m_strPath = strPath;
    entry.m_nKind = KindOf(pNode);
    entry.m_strClass = ToUtf8(pNode->GetClassIndex().View());
    if (entry.m_nKind == ENodeKind::Folder) GatherFolder(entry);
    if (entry.m_nKind == ENodeKind::Item) GatherItem(entry);
    GatherChildren(entry);
    return entry;
}

void DrawTree(const CTreeEntry& root, bool bColour, std::ostream& out)
{
    out << root.m_strName << Describe(root, bColour) << '\n';
    DrawChildren(root, "", bColour, out);
}

void WriteTreeJson(const CTreeEntry& root, std::ostream& out)
{
    CJsonWriter json(out);
    WriteEntry(root, json);
}

}  // namespace kaqvtool
