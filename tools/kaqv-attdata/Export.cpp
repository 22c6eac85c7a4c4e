// export: one row per item with its attributes, for a spreadsheet (CSV) or a
// script (JSON lines). One walk gathers the rows and the union of the keys.
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "Commands.h"
#include "Console.h"
#include "Encoding.h"
#include "JsonWriter.h"
#include "NodeFacts.h"
#include "NodeWalk.h"
#include "Output.h"
#include "ToolError.h"
#include "Trelis/NodePath.h"

namespace kaqvtool {
namespace {

// A row keeps only the values it writes, their bytes in one block: a copy of
// every item's whole attribute list would hold the project a second time.
struct CRow {
    struct CValue {
        int m_nColumn;
        std::uint32_t m_nAt;  // in m_strValues
        std::uint32_t m_nLen;
    };
    CString m_strPath;
    CString m_strFolder;
    CString m_strIndexPath;
    std::string m_strValues;
    std::vector<CValue> m_arrValues;  // in the order of the item's records
    bool m_bHasSect = false;
    SectInfoStruct m_sect;
    CStringArray m_arrLevels;

    void AddValue(int nColumn, std::string_view str)
    {
        m_arrValues.push_back({nColumn, static_cast<std::uint32_t>(m_strValues.size()),
                               static_cast<std::uint32_t>(str.size())});
        m_strValues.append(str);
    }
    std::string_view Value(const CValue& value) const
    {
        return std::string_view(m_strValues).substr(value.m_nAt, value.m_nLen);
    }
};

// The rows and the attribute keys in the order they were first seen.
struct CTable {
    std::vector<CRow> m_arrRows;
    std::vector<CString> m_arrKeys;
    std::unordered_map<std::string, int> m_mapColumn;
};

class CGatherer : public CNodeVisitor {
public:
    explicit CGatherer(CTable& table) : m_table(table) {}

    bool Enter(const CWalkNode& node) override
    {
        if (node.m_nKind != ENodeKind::Item) return true;
        CRow row;
        row.m_strPath = node.Path();
        CString strName;
        trelis::SplitLast(row.m_strPath, row.m_strFolder, strName);
        row.m_strIndexPath = IndexPathOf(node.m_pNode, node.Path());
        CStringArray& arrAtt = m_arrAtt;
        arrAtt.RemoveAll();
        ReadAttList(node.m_pNode, arrAtt);
        ++m_nRow;
        for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
            int nColumn = Column(arrAtt[i + 3], i / 4);
            // The first record of a key is the one the library reads.
            if (m_arrRowOfColumn[static_cast<size_t>(nColumn)] == m_nRow) continue;
            m_arrRowOfColumn[static_cast<size_t>(nColumn)] = m_nRow;
            row.AddValue(nColumn, arrAtt[i + 2].View());
        }
        row.m_strValues.shrink_to_fit();
        row.m_arrValues.shrink_to_fit();
        row.m_bHasSect = ReadSection(node.m_pNode, row.m_sect);
        row.m_arrLevels = LevelRecords(arrAtt);
        m_table.m_arrRows.push_back(std::move(row));
        return true;
    }

private:
    // The column of strKey, the nRecord-th key of its item. Items of one place
    // mostly have the keys of the item before, in the same order.
    int Column(const CString& strKey, int nRecord)
    {
        auto nAt = static_cast<size_t>(nRecord);
        if (nAt < m_arrLastKeys.size() && m_arrLastKeys[nAt].first == strKey.Str())
            return m_arrLastKeys[nAt].second;
        auto [it, bNew] =
            m_table.m_mapColumn.try_emplace(strKey.Str(), static_cast<int>(m_table.m_arrKeys.size()));
        if (bNew) {
            m_table.m_arrKeys.push_back(strKey);
            m_arrRowOfColumn.push_back(0);
        }
        if (m_arrLastKeys.size() <= nAt) m_arrLastKeys.resize(nAt + 1);
        m_arrLastKeys[nAt] = {strKey.Str(), it->second};
        return it->second;
    }

    CTable& m_table;
    CStringArray m_arrAtt;  // the attribute list of the item being read, its blocks reused
    int m_nRow = 0;
    std::vector<int> m_arrRowOfColumn;                       // the last row that gave the column a value
    std::vector<std::pair<std::string, int>> m_arrLastKeys;  // key and column of each record, as last seen
};

// Texts of the file in the output's encoding.
class CCsvWriter {
public:
    CCsvWriter(bool bGbk, bool bTerminal, std::ostream& out)
        : m_bGbk(bGbk), m_bTerminal(bTerminal), m_out(out)
    {
    }

    void Field(const CString& strGbk) { Field(strGbk.View()); }
    void Field(std::string_view strGbk)
    {
        if (m_bGbk) {
            Text(strGbk);
        } else {
            Text(ToUtf8(strGbk));
        }
    }

    // RFC 4180: a field with a comma, quote or line break is quoted, quotes doubled.
    void Text(std::string_view strField)
    {
        if (!m_bFirst) m_strLine += ',';
        m_bFirst = false;
        std::string strEscaped;
        if (m_bTerminal) {
            strEscaped = EscapeControls(std::string(strField));
            strField = strEscaped;
        }
        if (strField.find_first_of(",\"\r\n") == std::string_view::npos &&
            (strField.empty() || (strField.front() != ' ' && strField.back() != ' '))) {
            m_strLine.append(strField);
            return;
        }
        m_strLine += '"';
        for (char ch : strField) {
            if (ch == '"') m_strLine += '"';
            m_strLine += ch;
        }
        m_strLine += '"';
    }

    void EndRow()
    {
        m_strLine += "\r\n";
        m_out.write(m_strLine.data(), static_cast<std::streamsize>(m_strLine.size()));
        m_strLine.clear();
        m_bFirst = true;
        CheckOutput(m_out);
    }

private:
    // A terminal shows control bytes escaped (C0 and DEL only: other bytes may be GBK).
    static std::string EscapeControls(const std::string& str)
    {
        std::string strOut;
        for (char ch : str) {
            auto b = static_cast<unsigned char>(ch);
            if (b >= 0x20 && b != 0x7F) {
                strOut += ch;
                continue;
            }
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", b);
            strOut += buf;
        }
        return strOut;
    }

    bool m_bGbk;
    bool m_bTerminal;
    std::ostream& m_out;
    std::string m_strLine;  // the row being written
    bool m_bFirst = true;
};

const char* const kSectionColumns[] = {"section shape",  "section width",  "section height",
                                       "section thick1", "section thick2", "section material"};

void WriteCsv(const CTable& table, bool bGbk, std::ostream& out)
{
    CCsvWriter csv(bGbk, StdoutIsTerminal(), out);
    csv.Text("path");
    csv.Text("folder");
    csv.Text("index path");
    for (const CString& strKey : table.m_arrKeys) csv.Field(strKey);
    for (const char* pszColumn : kSectionColumns) csv.Text(pszColumn);
    csv.Text("levels");
    csv.EndRow();
    std::vector<const CRow::CValue*> arrCells(table.m_arrKeys.size());
    for (const CRow& row : table.m_arrRows) {
        csv.Field(row.m_strPath);
        csv.Field(row.m_strFolder);
        csv.Field(row.m_strIndexPath);
        std::fill(arrCells.begin(), arrCells.end(), nullptr);
        for (const CRow::CValue& value : row.m_arrValues)
            arrCells[static_cast<size_t>(value.m_nColumn)] = &value;
        for (const CRow::CValue* pCell : arrCells) {
            if (pCell != nullptr) {
                csv.Field(row.Value(*pCell));
            } else {
                csv.Text("");
            }
        }
        if (row.m_bHasSect) {
            for (const CString& strField : SectionTexts(row.m_sect)) csv.Field(strField);
        } else {
            for (int i = 0; i < 6; ++i) csv.Text("");
        }
        // Level records as KEY=VALUE, separated by "; ".
        CString strLevels;
        for (int i = 0; i + 3 < row.m_arrLevels.GetSize(); i += 4) {
            if (!strLevels.IsEmpty()) strLevels.Str() += "; ";
            strLevels.Str() += row.m_arrLevels[i + 3].Str() + "=" + row.m_arrLevels[i + 2].Str();
        }
        csv.Field(strLevels);
        csv.EndRow();
    }
}

void WriteJsonLines(const CTable& table, std::ostream& out)
{
    for (const CRow& row : table.m_arrRows) {
        std::string strLine = "{\"path\":" + CJsonWriter::Quote(ToUtf8(row.m_strPath.View())) +
                              ",\"folder\":" + CJsonWriter::Quote(ToUtf8(row.m_strFolder.View())) +
                              ",\"indexPath\":" + CJsonWriter::Quote(ToUtf8(row.m_strIndexPath.View())) +
                              ",\"attributes\":{";
        bool bFirst = true;
        for (const CRow::CValue& value : row.m_arrValues) {
            strLine += (bFirst ? "" : ",") +
                       CJsonWriter::Quote(ToUtf8(table.m_arrKeys[size_t(value.m_nColumn)].View())) + ":" +
                       CJsonWriter::Quote(ToUtf8(row.Value(value)));
            bFirst = false;
        }
        strLine += "},\"section\":";
        if (row.m_bHasSect) {
            const SectInfoStruct& s = row.m_sect;
            strLine += "{\"shape\":" + CJsonWriter::Quote(ToUtf8(s.m_strShape.View())) +
                       ",\"width\":" + FormatNumber(s.m_dWidth) + ",\"height\":" + FormatNumber(s.m_dHeight) +
                       ",\"thick1\":" + FormatNumber(s.m_dThick1) +
                       ",\"thick2\":" + FormatNumber(s.m_dThick2) +
                       ",\"material\":" + CJsonWriter::Quote(ToUtf8(s.m_strMaterial.View())) + "}";
        } else {
            strLine += "null";
        }
        strLine += ",\"levels\":[";
        for (int i = 0; i + 3 < row.m_arrLevels.GetSize(); i += 4) {
            strLine += (i == 0 ? "{\"key\":" : ",{\"key\":") +
                       CJsonWriter::Quote(ToUtf8(row.m_arrLevels[i + 3].View())) +
                       ",\"name\":" + CJsonWriter::Quote(ToUtf8(row.m_arrLevels[i + 1].View())) +
                       ",\"value\":" + CJsonWriter::Quote(ToUtf8(row.m_arrLevels[i + 2].View())) + "}";
        }
        out << strLine << "]}\n";
        CheckOutput(out);
    }
}

}  // namespace

int RunExport(const CCommandArgs& args, std::ostream& out)
{
    bool bCsv = args.m_strFormat == "csv";
    if (!bCsv && args.m_strEncoding != "utf-8") {
        throw CToolError(ExitUsage, "--format jsonl is written in UTF-8 only, not " + args.m_strEncoding);
    }
    CString strPath = ToComponentPath(args.m_strPath, "folder path");
    CXMLBase* pStart = FindNode(strPath);
    if (pStart == nullptr) throw CToolError(ExitNoPath, MissingPath(strPath, args.m_strFile));
    CTable table;
    CGatherer gatherer(table);
    WalkNodes(pStart, strPath, std::string(), CWalkOptions(), gatherer);
    if (!bCsv) {
        WriteJsonLines(table, out);
        return ExitOk;
    }
    if (args.m_strEncoding == "utf-8-bom") out << "\xEF\xBB\xBF";
    WriteCsv(table, args.m_strEncoding == "gbk", out);
    return ExitOk;
}

}  // namespace kaqvtool
