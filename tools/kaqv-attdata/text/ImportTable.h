// A table as export writes it, read back: CSV (UTF-8 with or without a
// byte-order mark, or GBK, told apart by the bytes, since a spreadsheet on a
// Chinese system saves its CSV in GBK) or JSON lines. Every text comes out in
// GBK, the library's character set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kaqvtool {

// The fixed columns of every row; the attribute keys' columns follow them.
enum EFixedColumn : int {
    ColPath,
    ColFolder,
    ColIndexPath,
    ColShape,  // the six section fields, in export's order
    ColWidth,
    ColHeight,
    ColThick1,
    ColThick2,
    ColMaterial,
    ColLevels,  // CSV: "KEY=VALUE; ..."; JSON lines: the levels' "KEY=VALUE" joined the same way
    ColFixed,   // the first key column
};

// One row: the cells it gives (a JSON line gives no cell for a key it does
// not hold, CSV gives every column), each a column and its GBK text.
class CTableRow {
public:
    int m_nRow = 0;               // as a spreadsheet numbers it: the header is row 1 (JSON lines: the line)
    bool m_bSectionNull = false;  // JSON lines: "section": null

    void Add(int nColumn, std::string_view strText);
    size_t Size() const { return m_arrCells.size(); }
    int Column(size_t i) const { return static_cast<int>(m_arrCells[i].first); }
    std::string_view Text(size_t i) const;
    // The text of column nColumn; false when the row gives no such cell.
    bool Find(int nColumn, std::string_view& strText) const;

private:
    std::string m_strTexts;                                           // every cell's text, one after another
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_arrCells;  // column, end of its text
};

struct CTable {
    bool m_bJson = false;
    std::string m_strEncoding;              // "UTF-8", "UTF-8 with BOM", "GBK"
    std::vector<std::string> m_arrColumns;  // GBK names: the fixed ones, then the keys
    std::vector<CTableRow> m_arrRows;

    // The column's name for messages, UTF-8: "THICK" (CSV) or "attributes.THICK" (JSON lines).
    std::string ColumnName(int nColumn) const;
};

// Reads the table at strFile (UTF-8 as typed); throws CToolError: ExitCannotOpen
// when it cannot be read or is not a table export writes, naming the row and
// column; ExitEncoding for a text with no GBK form.
CTable ReadTable(const std::string& strFile);

}  // namespace kaqvtool
