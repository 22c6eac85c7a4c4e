// view: the project as one HTML page: header, counts and the component tree
// with every folder's colours and codes and every item's records, the data
// embedded once and the rows made by the page's script as they are shown.
#include <cstdio>
#include <unordered_map>

#include "cli/ExitCode.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "nodes/Nodes.h"
#include "page/Page.h"
#include "project/Session.h"
#include "text/AciPalette.h"
#include "text/Encoding.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// Node kinds as the page's script reads them.
int PageKind(ENodeKind nKind)
{
    switch (nKind) {
        case ENodeKind::Folder:
            return 1;
        case ENodeKind::Composite:
            return 2;
        case ENodeKind::Item:
            return 3;
        default:
            return 4;
    }
}

// Printable ASCII: the same bytes in GBK, in UTF-8 and as the terminal shows them.
bool IsPlain(std::string_view str)
{
    for (char ch : str) {
        auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F) return false;
    }
    return true;
}

// Texts met again and again (keys, names, flags, values of a choice) are
// written once, in the "texts" table, and named by their number.
class CTexts {
public:
    CTexts() { m_mapIds.reserve(1 << 16); }

    int Of(const CString& strGbk)
    {
        auto [it, bNew] = m_mapIds.try_emplace(strGbk.Str(), static_cast<int>(m_arrTexts.size()));
        if (bNew) m_arrTexts.push_back(&it->first);
        return it->second;
    }
    // The same for the text at place nAt of an attribute list: the items of a folder mostly
    // hold the same keys, names and flags in the same places, so the last text met at each
    // place is compared first and the table is looked into only when it differs.
    int AtPlace(size_t nAt, const CString& strGbk)
    {
        if (nAt >= m_arrLast.size()) m_arrLast.resize(nAt + 1, {std::string(), -1});
        auto& last = m_arrLast[nAt];
        if (last.second >= 0 && last.first == strGbk.Str()) return last.second;
        last.first = strGbk.Str();
        last.second = Of(strGbk);
        return last.second;
    }
    void Write(CPageJson& json) const
    {
        json.Raw("[");
        bool bFirst = true;
        for (const std::string* pText : m_arrTexts) json.Comma(bFirst).String(ShowText(ToUtf8(*pText)));
        json.Raw("]");
    }

private:
    std::unordered_map<std::string, int> m_mapIds;
    std::vector<const std::string*> m_arrTexts;
    std::vector<std::pair<std::string, int>> m_arrLast;
};

// The layouts of attribute lists, each once: an item's flags, names and keys
// as text numbers, three a record. The items of a folder mostly share one.
class CLayouts {
public:
    int Of(const std::vector<int>& arrLayout)
    {
        if (m_nLast >= 0 && m_arrLayouts[static_cast<size_t>(m_nLast)] == arrLayout) return m_nLast;
        std::string strKey(reinterpret_cast<const char*>(arrLayout.data()), arrLayout.size() * sizeof(int));
        auto [it, bNew] = m_mapIds.try_emplace(std::move(strKey), static_cast<int>(m_arrLayouts.size()));
        if (bNew) m_arrLayouts.push_back(arrLayout);
        m_nLast = it->second;
        return m_nLast;
    }
    void Write(CPageJson& json) const
    {
        json.Raw("[");
        bool bFirst = true;
        for (const std::vector<int>& arr : m_arrLayouts) {
            json.Comma(bFirst).Raw("[");
            bool bFirstText = true;
            for (int n : arr) json.Comma(bFirstText).Int(n);
            json.Raw("]");
        }
        json.Raw("]");
    }

private:
    std::unordered_map<std::string, int> m_mapIds;
    std::vector<std::vector<int>> m_arrLayouts;
    int m_nLast = -1;
};

struct CCounts {
    long long m_nFolders = 0;
    long long m_nItems = 0;
    long long m_nRecords = 0;
    long long m_nOther = 0;
};

// One array per node below the data node, in the order tree shows them:
//   [depth, kind, name, duplicate, ...]
//   folder: colour, main colour, QD code, DE code
//   item:   records (the number of their layout in "layouts", then the values: numbers of texts, or a
//           value as it is; null: no attribute list),
//           section (six texts, or null), level records (their numbers), index path
//   other:  class
// The name is written as component paths show it ("\" inside a name as \x5c).
class CViewData : public CNodeVisitor {
public:
    CViewData(CPageJson& json, CTexts& texts, CLayouts& layouts)
        : m_json(json), m_texts(texts), m_layouts(layouts)
    {
    }

    bool Enter(const CWalkNode& node) override
    {
        if (node.m_nDepth == 0) return true;
        CXMLBase* p = node.m_pNode;
        m_json.Comma(m_bFirst).Raw("[").Int(node.m_nDepth - 1).Raw(",").Int(PageKind(node.m_nKind)).Raw(",");
        m_json.String(ShowName(p->NodeName().View(), true)).Raw(node.m_bShadowed ? ",1" : ",0");
        switch (node.m_nKind) {
            case ENodeKind::Folder:
                WriteFolder(node);
                break;
            case ENodeKind::Item:
                WriteItem(node);
                break;
            case ENodeKind::Composite:
                ++m_counts.m_nOther;
                break;
            default:
                ++m_counts.m_nOther;
                m_json.Raw(",").String(ShowText(ToUtf8(p->GetClassIndex().View())));
        }
        m_json.Raw("]");
        return true;
    }

    const CCounts& Counts() const { return m_counts; }

private:
    void WriteFolder(const CWalkNode& node)
    {
        ++m_counts.m_nFolders;
        CFolderFacts facts = ReadFolder(node.m_pNode, node.Path());
        m_json.Raw(",").Int(facts.m_nColor).Raw(",").Int(facts.m_nMainColor).Raw(",");
        m_json.String(ShowText(ToUtf8(facts.m_strQd.View()))).Raw(",");
        m_json.String(ShowText(ToUtf8(facts.m_strDe.View())));
    }

    // Whole records only, as show lists them: the number of their layout (flags, names and keys), then
    // the values. A value is mostly a number, different in every item: ASCII without control bytes is
    // the same text for the page, written as it is.
    void WriteRecords(const CStringArray& arrAtt)
    {
        int nRecords = arrAtt.GetSize() / 4;
        m_counts.m_nRecords += nRecords;
        m_arrLayout.clear();
        for (int i = 0; i < nRecords * 4; i += 4) {
            for (int j : {0, 1, 3})
                m_arrLayout.push_back(m_texts.AtPlace(static_cast<size_t>(i + j), arrAtt[i + j]));
        }
        m_json.Raw("[").Int(m_layouts.Of(m_arrLayout));
        for (int i = 2; i < nRecords * 4; i += 4) {
            m_json.Raw(",");
            if (IsPlain(arrAtt[i].View()))
                m_json.String(arrAtt[i].View());
            else
                m_json.Int(m_texts.AtPlace(static_cast<size_t>(i), arrAtt[i]));
        }
        m_json.Raw("]");
    }

    void WriteItem(const CWalkNode& node)
    {
        ++m_counts.m_nItems;
        CStringArray arrAtt;
        bool bList = KAQV::AttRecordsOf(node.m_pNode, arrAtt);
        m_json.Raw(",");
        if (bList) {
            WriteRecords(arrAtt);
        } else {
            m_json.Raw("null");
        }
        SectInfoStruct sect;
        m_json.Raw(",");
        if (KAQV::SectionOf(node.m_pNode, sect)) {
            m_json.Raw("[");
            bool bFirst = true;
            for (const CString& str : SectionTexts(sect))
                m_json.Comma(bFirst).String(ShowText(ToUtf8(str.View())));
            m_json.Raw("]");
        } else {
            m_json.Raw("null");
        }
        m_json.Raw(",[");
        bool bFirst = true;
        for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
            if (KAQV::IsLevelRecord(arrAtt, i / 4)) m_json.Comma(bFirst).Int(i / 4);
        }
        m_json.Raw("],").String(ShowText(ToUtf8(m_index.Of(node.m_pNode, node.Path()).View())));
    }

    CPageJson& m_json;
    CTexts& m_texts;
    CLayouts& m_layouts;
    std::vector<int> m_arrLayout;
    CIndexPaths m_index;
    CCounts m_counts;
    bool m_bFirst = true;
};

void WriteHeader(CPageJson& json)
{
    ISglComPar* pPar = ISglComPar::Instance();
    char szElevation[64];
    std::snprintf(szElevation, sizeof szElevation, "%.3f", static_cast<double>(pPar->GetElevation()));
    const std::pair<const char*, std::string> arrFields[] = {
        {"region (地区)", ToUtf8(pPar->GetArea().View())},
        {"bill library file (清单库文件)", ToUtf8(pPar->GetQDFileName_QD().View())},
        {"bill code (清单编号)", ToUtf8(pPar->GetQDCode_QD().View())},
        {"bill/quota mode (QdDeMode)", std::to_string(pPar->GetQdDeMode())},
        {"created by (CreateVer)", ToUtf8(pPar->GetCreateVersion().View())},
        {"unit", std::to_string(pPar->GetUnit())},
        {"elevation", szElevation},
    };
    json.Raw("\"header\":[");
    bool bFirst = true;
    for (const auto& [pszLabel, strValue] : arrFields) {
        json.Comma(bFirst).Raw("[").String(pszLabel).Raw(",").String(ShowText(strValue)).Raw("]");
    }
    json.Raw("]");
}

// The colour of every index the swatches show, null where the palette has none (0: by block).
void WritePalette(CPageJson& json)
{
    json.Raw("[");
    for (int i = 0; i < 256; ++i) {
        CRgb rgb;
        json.Raw(i == 0 ? "" : ",");
        if (!AciColour(i, rgb)) {
            json.Raw("null");
            continue;
        }
        json.Raw("[").Int(rgb.m_r).Raw(",").Int(rgb.m_g).Raw(",").Int(rgb.m_b).Raw("]");
    }
    json.Raw("]");
}

}  // namespace

int RunView(const CCommandArgs& args, std::ostream&)
{
    CPageOutput page(args, {args.m_strFile});
    OpenProject(args);
    page.Begin(EPageKind::View, args.m_strFile);
    {
        CPageJson json(page.Stream());
        json.Raw("{\"file\":").String(ShowText(args.m_strFile)).Raw(",");
        WriteHeader(json);
        json.Raw(",\"nodes\":[");
        CTexts texts;
        CLayouts layouts;
        CViewData data(json, texts, layouts);
        if (CXMLBase* pData = DataNode()) WalkNodes(pData, CString(), std::string(), CWalkOptions(), data);
        const CCounts& counts = data.Counts();
        json.Raw("],\"counts\":{\"folders\":").Int(counts.m_nFolders).Raw(",\"items\":").Int(counts.m_nItems);
        json.Raw(",\"records\":").Int(counts.m_nRecords).Raw(",\"other\":").Int(counts.m_nOther);
        json.Raw("},\"palette\":");
        WritePalette(json);
        json.Raw(",\"layouts\":");
        layouts.Write(json);
        json.Raw(",\"dataNode\":").Raw(DataNode() != nullptr ? "true" : "false").Raw(",\"texts\":");
        texts.Write(json);
        json.Raw("}");
        json.Flush(true);
    }
    page.End();
    return ExitOk;
}

}  // namespace kaqvtool
