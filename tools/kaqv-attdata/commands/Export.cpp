// export: one row per item with its attributes, for a spreadsheet (CSV) or a
// script (JSON lines). One walk reads every item once.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "nodes/TablePath.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/JsonWriter.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// One item as the walk reads it; the references live until the next item.
struct CItemRow {
    const CString* m_pPath = nullptr;
    CXMLBase* m_pItem = nullptr;
    bool m_bEscaped = false;  // a name needs escaping in the table (see TablePath)
    CString m_strFolder;      // a prefix of the path: the part before its last separator
    CString m_strIndexPath;
    // Column and value of each key, in the order of the records.
    std::vector<std::pair<int, std::string_view>> m_arrValues;
    bool m_bHasSect = false;
    SectInfoStruct m_sect;
    const CStringArray* m_pAtt = nullptr;  // the whole attribute list, for its level records
};

class CRowSink {
public:
    virtual ~CRowSink() = default;
    // arrKeys: the keys of every column so far, the row's among them.
    virtual void Row(const CItemRow& row, const std::vector<CString>& arrKeys) = 0;
};

// The items and the union of their attribute keys, in the order first seen.
class CGatherer : public CNodeVisitor {
public:
    explicit CGatherer(CRowSink& sink) : m_sink(sink) {}

    const std::vector<CString>& Keys() const { return m_arrKeys; }

    bool Enter(const CWalkNode& node) override
    {
        if (node.m_nKind != ENodeKind::Item) return true;
        CItemRow& row = m_row;
        row.m_pPath = &node.Path();
        row.m_pItem = node.m_pNode;
        row.m_bEscaped = NeedsTablePath(node.Shown());
        row.m_strFolder = FolderOf(node.Path());
        row.m_strIndexPath = m_indexPaths.Of(node.m_pNode, node.Path());
        m_arrAtt.RemoveAll();
        KAQV::AttRecordsOf(node.m_pNode, m_arrAtt);
        row.m_pAtt = &m_arrAtt;
        row.m_arrValues.clear();
        ++m_nRow;
        for (int i = 0; i + 3 < m_arrAtt.GetSize(); i += 4) {
            int nColumn = Column(m_arrAtt[i + 3], i / 4);
            // The first record of a key is the one the library reads.
            if (m_arrRowOfColumn[static_cast<size_t>(nColumn)] == m_nRow) continue;
            m_arrRowOfColumn[static_cast<size_t>(nColumn)] = m_nRow;
            row.m_arrValues.emplace_back(nColumn, m_arrAtt[i + 2].View());
        }
        row.m_bHasSect = KAQV::SectionOf(node.m_pNode, row.m_sect);
        m_sink.Row(row, m_arrKeys);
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
        auto [it, bNew] = m_mapColumn.try_emplace(strKey.Str(), static_cast<int>(m_arrKeys.size()));
        if (bNew) {
            m_arrKeys.push_back(strKey);
            m_arrRowOfColumn.push_back(0);
        }
        if (m_arrLastKeys.size() <= nAt) m_arrLastKeys.resize(nAt + 1);
        m_arrLastKeys[nAt] = {strKey.Str(), it->second};
        return it->second;
    }

    CRowSink& m_sink;
    CItemRow m_row;         // the item being read, its blocks reused
    CStringArray m_arrAtt;  // its attribute list
    CIndexPaths m_indexPaths;
    std::vector<CString> m_arrKeys;
    std::unordered_map<std::string, int> m_mapColumn;
    int m_nRow = 0;
    std::vector<int> m_arrRowOfColumn;                       // the last row that gave the column a value
    std::vector<std::pair<std::string, int>> m_arrLastKeys;  // key and column of each record, as last seen
};

// UTF-8 of the file's texts. A project repeats most of its texts (folders, the
// values of a choice, section shapes), so each is converted once.
class CUtf8Texts {
public:
    // The view lives until the next call.
    std::string_view Of(std::string_view strGbk)
    {
        if (IsAscii(strGbk)) return strGbk;
        if (strGbk.size() > kLongest || m_mapUtf8.size() >= kMostTexts) return Once(strGbk);
        m_strKey.assign(strGbk);
        auto it = m_mapUtf8.find(m_strKey);
        if (it != m_mapUtf8.end()) return it->second;
        return m_mapUtf8.emplace(m_strKey, ToUtf8(strGbk)).first->second;
    }

    // The same for a text that does not repeat: not kept.
    std::string_view Once(std::string_view strGbk)
    {
        if (IsAscii(strGbk)) return strGbk;
        return m_strScratch = ToUtf8(strGbk);
    }

    // UTF-8 of an item's path strPath, whose first strFolder.size() bytes are
    // its folder's path and then a separator: the folder's text as converted
    // once, the separator, the name. A folder whose text took a replacement
    // may end inside a character, so its item's path is converted whole.
    std::string_view PathOf(std::string_view strPath, std::string_view strFolder)
    {
        if (strFolder.empty()) return Once(strPath);
        std::string strName = ToUtf8(strPath.substr(strFolder.size() + 1));
        std::string_view strFolderUtf8 = Of(strFolder);
        if (strFolderUtf8.find(kReplacement) != std::string_view::npos) return Once(strPath);
        m_strPath.assign(strFolderUtf8).append(1, '\\').append(strName);
        return m_strPath;
    }

private:
    static constexpr size_t kLongest = 256;  // longer texts are rarely repeated
    static constexpr size_t kMostTexts = 1 << 16;
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

    std::unordered_map<std::string, std::string> m_mapUtf8;
    std::string m_strKey;
    std::string m_strScratch;
    std::string m_strPath;
};

// The rows of the CSV, each written into one block of text as it is read:
// a copy of every item's attributes would hold the project a second time.
// The header needs every key first, so the rows are written at the end; a
// row's cells stop at the last column known when it was read (a later key
// is empty in every earlier row) and the missing empty cells are added then.
class CCsvTable : public CRowSink {
public:
    CCsvTable(bool bGbk, bool bTerminal) : m_bGbk(bGbk), m_bTerminal(bTerminal) {}

    void Row(const CItemRow& row, const std::vector<CString>& arrKeys) override
    {
        size_t nStart = m_strRows.size();
        m_bFirst = true;
        if (row.m_bEscaped) {
            CString strPath = TablePath(row.m_pItem);
            Text(m_strRows, m_bGbk ? strPath.View() : m_texts.Once(strPath.View()));
            Field(m_strRows, TablePath(row.m_pItem->GetParent()).View());
        } else {
            if (m_bGbk) {
                Text(m_strRows, row.m_pPath->View());
            } else {
                Text(m_strRows, m_texts.PathOf(row.m_pPath->View(), row.m_strFolder.View()));
            }
            Field(m_strRows, row.m_strFolder.View());
        }
        Text(m_strRows, m_bGbk ? row.m_strIndexPath.View() : m_texts.Once(row.m_strIndexPath.View()));
        m_arrCells.assign(arrKeys.size(), nullptr);
        for (const auto& value : row.m_arrValues)
            m_arrCells[static_cast<size_t>(value.first)] = &value.second;
        for (const std::string_view* pCell : m_arrCells) Field(m_strRows, pCell != nullptr ? *pCell : "");
        size_t nColumnsEnd = m_strRows.size();
        if (row.m_bHasSect) {
            for (const CString& strField : SectionTexts(row.m_sect)) Field(m_strRows, strField.View());
        } else {
            for (int i = 0; i < 6; ++i) Text(m_strRows, "");
        }
        // Level records as KEY=VALUE, separated by "; ".
        const CStringArray& arrAtt = *row.m_pAtt;
        m_strLevels.Empty();
        for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
            if (!KAQV::IsLevelRecord(arrAtt, i / 4)) continue;
            if (!m_strLevels.IsEmpty()) m_strLevels.Str() += "; ";
            m_strLevels.Str().append(arrAtt[i + 3].Str()).append(1, '=').append(arrAtt[i + 2].Str());
        }
        Field(m_strRows, m_strLevels.View());
        m_arrRows.push_back({nColumnsEnd - nStart, m_strRows.size() - nStart, arrKeys.size()});
    }

    void Write(const std::vector<CString>& arrKeys, std::ostream& out)
    {
        std::string strLine;
        m_bFirst = true;
        Text(strLine, "path");
        Text(strLine, "folder");
        Text(strLine, "index path");
        for (const CString& strKey : arrKeys) Field(strLine, strKey.View());
        for (const char* pszColumn : kSectionColumns) Text(strLine, pszColumn);
        Text(strLine, "levels");
        EndRow(strLine, out);
        size_t nAt = 0;
        for (const CRowMark& mark : m_arrRows) {
            std::string_view strRow = std::string_view(m_strRows).substr(nAt, mark.m_nLength);
            nAt += mark.m_nLength;
            strLine.assign(strRow.substr(0, mark.m_nColumnsEnd));
            strLine.append(arrKeys.size() - mark.m_nColumns, ',');
            strLine.append(strRow.substr(mark.m_nColumnsEnd));
            EndRow(strLine, out);
        }
    }

private:
    struct CRowMark {
        size_t m_nColumnsEnd;  // of the row's text, after its last attribute cell
        size_t m_nLength;
        size_t m_nColumns;  // attribute cells in the text
    };

    static constexpr const char* kSectionColumns[] = {"section shape",  "section width",  "section height",
                                                      "section thick1", "section thick2", "section material"};

    // A text of the file in the output's encoding.
    void Field(std::string& strLine, std::string_view strGbk)
    {
        Text(strLine, m_bGbk ? strGbk : m_texts.Of(strGbk));
    }

    // RFC 4180: a field with a comma, quote or line break is quoted, quotes doubled.
    void Text(std::string& strLine, std::string_view strField)
    {
        if (!m_bFirst) strLine += ',';
        m_bFirst = false;
        std::string strEscaped;
        if (m_bTerminal) {
            strEscaped = EscapeControls(strField);
            strField = strEscaped;
        }
        if (!NeedsQuotes(strField)) {
            strLine.append(strField);
            return;
        }
        strLine += '"';
        for (char ch : strField) {
            if (ch == '"') strLine += '"';
            strLine += ch;
        }
        strLine += '"';
    }

    static bool NeedsQuotes(std::string_view str)
    {
        for (char ch : str) {
            if (ch == ',' || ch == '"' || ch == '\r' || ch == '\n') return true;
        }
        return !str.empty() && (str.front() == ' ' || str.back() == ' ');
    }

    void EndRow(std::string& strLine, std::ostream& out)
    {
        strLine += "\r\n";
        out.write(strLine.data(), static_cast<std::streamsize>(strLine.size()));
        strLine.clear();
        m_bFirst = true;
        CheckOutput(out);
    }

    // A terminal shows control bytes escaped (C0 and DEL only: other bytes may be GBK).
    static std::string EscapeControls(std::string_view str)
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
    bool m_bFirst = true;
    CUtf8Texts m_texts;
    std::string m_strRows;  // the text of every row, one after another
    std::vector<CRowMark> m_arrRows;
    std::vector<const std::string_view*> m_arrCells;  // the row's value of each column
    CString m_strLevels;
};

// JSON lines need no header: each row is written as it is read.
class CJsonLines : public CRowSink {
public:
    explicit CJsonLines(std::ostream& out) : m_out(out) {}

    void Row(const CItemRow& row, const std::vector<CString>& arrKeys) override
    {
        std::string strLine =
            "{\"path\":" + Quote(m_texts.PathOf(row.m_pPath->View(), row.m_strFolder.View())) +
            ",\"folder\":" + Quote(m_texts.Of(row.m_strFolder.View())) +
            ",\"indexPath\":" + Quote(m_texts.Once(row.m_strIndexPath.View())) + ",\"attributes\":{";
        bool bFirst = true;
        for (const auto& [nColumn, strValue] : row.m_arrValues) {
            strLine += bFirst ? "" : ",";
            strLine += Quote(m_texts.Of(arrKeys[static_cast<size_t>(nColumn)].View()));
            strLine += ":";
            strLine += Quote(m_texts.Of(strValue));
            bFirst = false;
        }
        strLine += "},\"section\":";
        if (row.m_bHasSect) {
            const SectInfoStruct& s = row.m_sect;
            strLine += "{\"shape\":" + Quote(m_texts.Of(s.m_strShape.View())) +
                       ",\"width\":" + FormatNumber(s.m_dWidth) + ",\"height\":" + FormatNumber(s.m_dHeight) +
                       ",\"thick1\":" + FormatNumber(s.m_dThick1) +
                       ",\"thick2\":" + FormatNumber(s.m_dThick2) +
                       ",\"material\":" + Quote(m_texts.Of(s.m_strMaterial.View())) + "}";
        } else {
            strLine += "null";
        }
        strLine += ",\"levels\":[";
        const CStringArray& arrAtt = *row.m_pAtt;
        bFirst = true;
        for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
            if (!KAQV::IsLevelRecord(arrAtt, i / 4)) continue;
            strLine += bFirst ? "{\"key\":" : ",{\"key\":";
            strLine += Quote(m_texts.Of(arrAtt[i + 3].View()));
            strLine += ",\"name\":" + Quote(m_texts.Of(arrAtt[i + 1].View()));
            strLine += ",\"value\":" + Quote(m_texts.Of(arrAtt[i + 2].View())) + "}";
            bFirst = false;
        }
        m_out << strLine << "]}\n";
        CheckOutput(m_out);
    }

private:
    static std::string Quote(std::string_view strUtf8) { return CJsonWriter::Quote(strUtf8); }

    std::ostream& m_out;
    CUtf8Texts m_texts;
};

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
    if (!bCsv) {
        CJsonLines lines(out);
        CGatherer gatherer(lines);
        WalkNodes(pStart, strPath, std::string(), CWalkOptions(), gatherer);
        return ExitOk;
    }
    CCsvTable table(args.m_strEncoding == "gbk", StdoutIsTerminal());
    CGatherer gatherer(table);
    WalkNodes(pStart, strPath, std::string(), CWalkOptions(), gatherer);
    if (args.m_strEncoding == "utf-8-bom") out << "\xEF\xBB\xBF";
    table.Write(gatherer.Keys(), out);
    return ExitOk;
}

}  // namespace kaqvtool
