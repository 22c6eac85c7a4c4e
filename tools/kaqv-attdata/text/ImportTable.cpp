/*
 * Turns the bytes of one table file into a CTable. ReadTable settles the encoding, seeds the fixed
 * column names, then looks at the first visible character to hand the body to the CSV or the JSON
 * lines reader. Both readers number new keys by the size of table.m_arrColumns, pass their texts
 * through a CToGbk and append them to a CTableRow, which packs them into one string. A defect
 * found in the table's form ends the whole read with an exception, so a caller gets a full table
 * or none.
 */
#include "text/ImportTable.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <unordered_map>

#include "cli/ToolError.h"
#include "text/Console.h"
#include "text/Encoding.h"

namespace kaqvtool {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Indexed by EFixedColumn, so the order must stay that of the enum. HeaderColumns also compares
// the first three and the last seven with the header, and ReadTable seeds the column names from
// here.
constexpr const char* kFixedNames[] = {
    "path",           "folder",         "index path",     "section shape",    "section width",
    "section height", "section thick1", "section thick2", "section material", "levels"};
constexpr const char* kJsonFixed[] = {
    "path",           "folder",         "indexPath",      "section.shape",    "section.width",
    "section.height", "section.thick1", "section.thick2", "section.material", "levels"};
// The position here is the offset from ColShape: "thick1" is at 3, and 3 + 3 = 6 is ColThick1.
constexpr const char* kSectionMembers[] = {"shape", "width", "height", "thick1", "thick2", "material"};

// GBK of the table's texts; the repeated ones (folders, choices) converted once.
class CToGbk {
public:
    explicit CToGbk(bool bUtf8) : m_bUtf8(bUtf8) {}

    // fnColumn names the column, for the message when the text has no GBK form.
    template <class FnColumn>
    std::string_view Of(std::string_view strText, int nRow, FnColumn fnColumn)
    {
        // Answers the caller's own view when nothing needs converting: the table is GBK already,
        // or the text is ASCII, whose bytes are the same in GBK. The result must be used or copied
        // before the source text changes.
        if (!m_bUtf8 || IsAscii(strText)) return strText;
        m_strKey.assign(strText);
        auto it = m_mapGbk.find(m_strKey);
        if (it != m_mapGbk.end()) return it->second;
        std::string strGbk = ToGbk(strText, "row " + std::to_string(nRow) + ", column " + fnColumn() + ":");
        // Long texts do not enter the map; their view lasts only until the next long text
        // overwrites the scratch string. Views into the map stay valid while it grows, since an
        // unordered_map does not move its elements.
        if (strText.size() > 256) return m_strScratch = std::move(strGbk);
        return m_mapGbk.emplace(m_strKey, std::move(strGbk)).first->second;
    }

private:
    std::string m_strKey;

    bool m_bUtf8;
    std::unordered_map<std::string, std::string> m_mapGbk;
    std::string m_strScratch;
};

[[noreturn]] void Unreadable(const std::string& strFile, const std::string& strWhat)
{
    throw CToolError(ExitCannotOpen, "cannot read the table " + strFile + ": " + strWhat);
}

// RFC 4180 records; CR LF or LF ends a record outside quotes. The bytes of
// GBK's second halves are never a comma, a quote or a line end, so GBK and
// UTF-8 read the same way.
class CCsvReader {
public:
    explicit CCsvReader(std::string_view str) : m_str(str) {}

    bool AtEnd() const { return m_nAt >= m_str.size(); }
    int Line() const { return m_nLine; }

    // The next record's cells; false at the end or when a quote is not closed (bOpenQuote).
    bool Next(std::vector<std::string>& arrCells, bool& bOpenQuote)
    {
        arrCells.clear();
        bOpenQuote = false;
        // A line end that closes the file leaves nothing behind it, so it gives no extra empty
        // record.
        if (AtEnd()) return false;
        std::string strCell;
        while (true) {
            // Each pass reads one cell and stops on its separator. A quote opens a quoted cell
            // only as the first character; further in it is plain text.
            if (m_nAt < m_str.size() && m_str[m_nAt] == '"') {
                if (!Quoted(strCell)) {
                    bOpenQuote = true;
                    return false;
                }
            } else {
                size_t nEnd = m_str.find_first_of(",\r\n", m_nAt);
                if (nEnd == std::string_view::npos) nEnd = m_str.size();
                strCell.append(m_str.substr(m_nAt, nEnd - m_nAt));
                m_nAt = nEnd;
            }
            arrCells.push_back(std::move(strCell));
            strCell.clear();
            // A text that stops without a line end still gives its last record. After a final
            // comma the loop runs once more and adds an empty cell, so "a," has two.
            if (m_nAt >= m_str.size()) return true;
            char ch = m_str[m_nAt++];
            if (ch == ',') continue;
            if (ch == '\r' && m_nAt < m_str.size() && m_str[m_nAt] == '\n') ++m_nAt;
            ++m_nLine;
            return true;
        }
    }

private:
    // Starts on the opening quote and leaves m_nAt on the separator or at the end of the text;
    // false when the closing quote is missing.
    bool Quoted(std::string& strCell)
    {
        ++m_nAt;
        while (m_nAt < m_str.size()) {
            size_t nQuote = m_str.find('"', m_nAt);
            if (nQuote == std::string_view::npos) return false;
            std::string_view strPart = m_str.substr(m_nAt, nQuote - m_nAt);
            // Line ends inside quotes belong to the cell but still move the line number; only the
            // LF counts, so CR LF adds one.
            for (char ch : strPart) m_nLine += ch == '\n';
            strCell.append(strPart);
            m_nAt = nQuote + 1;
            // A doubled quote stands for one: "a""b" appends a, then the quote, then b on the next
            // pass, giving a"b.
            if (m_nAt < m_str.size() && m_str[m_nAt] == '"') {
                strCell += '"';
                ++m_nAt;
                continue;
            }
            // Text after the closing quote, up to the separator, is kept as a spreadsheet does.
            size_t nEnd = m_str.find_first_of(",\r\n", m_nAt);
            if (nEnd == std::string_view::npos) nEnd = m_str.size();
            strCell.append(m_str.substr(m_nAt, nEnd - m_nAt));
            m_nAt = nEnd;
            return true;
        }
        return false;
    }

    std::string_view m_str;
    size_t m_nAt = 0;
    int m_nLine = 1;
};

// The columns of export's header: path, folder, index path, the keys, the six
// section fields, levels. Answers the column of each header cell.
std::vector<int> HeaderColumns(const std::vector<std::string>& arrHeader, CTable& table, CToGbk& toGbk,
                               const std::string& strFile)
{
    const size_t nFixedEnd = 7;  // the section and levels columns at the end
    // Ten cells at least, which also keeps the subtractions of nFixedEnd below from wrapping
    // around.
    bool bExport = arrHeader.size() >= 3 + nFixedEnd;
    for (size_t i = 0; bExport && i < 3; ++i) bExport = arrHeader[i] == kFixedNames[i];
    for (size_t i = 0; bExport && i < nFixedEnd; ++i)
        bExport = arrHeader[arrHeader.size() - nFixedEnd + i] == kFixedNames[3 + i];
    if (!bExport) {
        Unreadable(strFile,
                   "row 1 is not the header export writes (path, folder, index path, the keys, "
                   "section shape ... section material, levels)");
    }
    std::vector<int> arrColumns;
    std::unordered_map<std::string, int> mapSeen;
    for (size_t i = 0; i < arrHeader.size(); ++i) {
        if (i < 3) {
            arrColumns.push_back(static_cast<int>(i));
            continue;
        }
        if (i >= arrHeader.size() - nFixedEnd) {
            // With 12 header cells the tail starts at 5: cell 5 becomes ColShape (3) and cell 11
            // becomes 3 + 6 = 9, ColLevels.
            arrColumns.push_back(ColShape + static_cast<int>(i - (arrHeader.size() - nFixedEnd)));
            continue;
        }
        std::string strKey(toGbk.Of(arrHeader[i], 1, [&]() { return ShowText(arrHeader[i]); }));
        if (!mapSeen.emplace(strKey, static_cast<int>(i)).second)
            Unreadable(strFile, "row 1: the key " + ShowText(arrHeader[i]) + " has two columns");
        // The number is taken before the name is added. As the ten fixed names are there already,
        // the first key gets 10 (ColFixed) and the next 11.
        arrColumns.push_back(static_cast<int>(table.m_arrColumns.size()));
        table.m_arrColumns.push_back(strKey);
    }
    return arrColumns;
}

void ReadCsv(std::string_view strText, const std::string& strFile, CTable& table)
{
    CToGbk toGbk(table.m_strEncoding != "GBK");
    CCsvReader reader(strText);
    std::vector<std::string> arrCells;
    bool bOpenQuote = false;
    if (!reader.Next(arrCells, bOpenQuote)) Unreadable(strFile, "it holds no header row");
    std::vector<int> arrColumns = HeaderColumns(arrCells, table, toGbk, strFile);
    int nRow = 1;
    while (true) {
        // Taken before the record is read, because a quoted cell may span lines and the message
        // should name the line where the record starts.
        int nLine = reader.Line();
        if (!reader.Next(arrCells, bOpenQuote)) {
            if (bOpenQuote)
                Unreadable(strFile, "row " + std::to_string(nRow + 1) + ": a quote is not closed");
            return;
        }
        // Counted before the empty-line test, so that rows after a blank line keep their number in
        // the spreadsheet.
        ++nRow;
        if (arrCells.size() == 1 && arrCells[0].empty()) continue;  // an empty line
        if (arrCells.size() != arrColumns.size()) {
            Unreadable(strFile, "row " + std::to_string(nRow) + " (line " + std::to_string(nLine) + ") has " +
                                    std::to_string(arrCells.size()) + " cells, the header " +
                                    std::to_string(arrColumns.size()));
        }
        CTableRow& row = table.m_arrRows.emplace_back();
        row.m_nRow = nRow;
        for (size_t i = 0; i < arrCells.size(); ++i) {
            int nColumn = arrColumns[i];
            row.Add(nColumn, toGbk.Of(arrCells[i], nRow, [&]() { return table.ColumnName(nColumn); }));
        }
    }
}

// One JSON line as export writes it.
class CJsonLine {
public:
    CJsonLine(std::string_view str, int nLine, const std::string& strFile)
        : m_str(str), m_nLine(nLine), m_strFile(strFile)
    {
    }

    // Calls fnMember after each key and colon; it must consume exactly the value, since the next
    // thing looked at is a comma or the closing brace. A comma right before the brace fails,
    // because String then finds no quote.
    void Object(const std::function<void(const std::string&)>& fnMember)
    {
        Expect('{');
        if (Eat('}')) return;
        do {
            std::string strKey = String();
            Expect(':');
            fnMember(strKey);
        } while (Eat(','));
        Expect('}');
    }
    void Array(const std::function<void()>& fnElement)
    {
        Expect('[');
        if (Eat(']')) return;
        do {
            fnElement();
        } while (Eat(','));
        Expect(']');
    }
    bool Null()
    {
        Space();
        if (m_str.substr(m_nAt, 4) != "null") return false;
        m_nAt += 4;
        return true;
    }
    // A string's UTF-8, or a number's text as written.
    std::string Scalar()
    {
        Space();
        if (m_nAt < m_str.size() && m_str[m_nAt] == '"') return String();
        // Only the set of characters is checked, not the form of the number. The text is kept as
        // written, so 0.10 stays "0.10".
        size_t nEnd = m_str.find_first_not_of("+-0123456789.eE", m_nAt);
        if (nEnd == std::string_view::npos) nEnd = m_str.size();
        if (nEnd == m_nAt) Fail("a string or a number expected");
        std::string str(m_str.substr(m_nAt, nEnd - m_nAt));
        m_nAt = nEnd;
        return str;
    }
    std::string String()
    {
        Expect('"');
        std::string str;
        while (m_nAt < m_str.size() && m_str[m_nAt] != '"') {
            char ch = m_str[m_nAt++];
            if (ch != '\\') {
                str += ch;
                continue;
            }
            if (m_nAt >= m_str.size()) break;
            char chEscape = m_str[m_nAt++];
            // Two parallel strings: an escape's place in the first gives its character in the
            // second, so n at place 5 gives a line feed.
            const char* pszFrom = "\"\\/bfnrt";
            const char* pszTo = "\"\\/\b\f\n\r\t";
            const char* pFound = std::strchr(pszFrom, chEscape);
            // strchr also finds the terminating zero, so a zero byte after the backslash has to be
            // ruled out here.
            if (pFound != nullptr && chEscape != '\0') {
                str += pszTo[pFound - pszFrom];
                continue;
            }
            if (chEscape != 'u') Fail("an unknown escape \\" + std::string(1, chEscape));
            AppendUtf8(str, CodeUnit());
        }
        Expect('"');
        return str;
    }
    void End()
    {
        Space();
        if (m_nAt != m_str.size()) Fail("text after the object");
    }
    [[noreturn]] void Fail(const std::string& strWhat) const
    {
        Unreadable(m_strFile, "line " + std::to_string(m_nLine) + ", column " + std::to_string(m_nAt + 1) +
                                  ": " + strWhat);
    }

private:
    void Space()
    {
        while (m_nAt < m_str.size() && (m_str[m_nAt] == ' ' || m_str[m_nAt] == '\t' || m_str[m_nAt] == '\r'))
            ++m_nAt;
    }
    bool Eat(char ch)
    {
        Space();
        if (m_nAt >= m_str.size() || m_str[m_nAt] != ch) return false;
        ++m_nAt;
        return true;
    }
    void Expect(char ch)
    {
        if (!Eat(ch)) Fail(std::string("'") + ch + "' expected");
    }
    unsigned long CodeUnit()
    {
        auto Hex = [this]() {
            // Checked once up front, so the four reads below stay inside the line.
            if (m_nAt + 4 > m_str.size()) Fail("a short \\u escape");
            unsigned long n = 0;
            for (int i = 0; i < 4; ++i) {
                char ch = m_str[m_nAt++];
                int nDigit = ch >= '0' && ch <= '9'   ? ch - '0'
                             : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                             : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                                      : -1;
                if (nDigit < 0) Fail("a bad \\u escape");
                n = n * 16 + static_cast<unsigned long>(nDigit);
            }
            return n;
        };
        unsigned long n = Hex();
        if (n >= 0xD800 && n < 0xDC00 && m_str.substr(m_nAt, 2) == "\\u") {
            m_nAt += 2;
            unsigned long nLow = Hex();
            n = 0x10000 + ((n - 0xD800) << 10) + (nLow - 0xDC00);
        }
        return n;
    }
    // The lead byte carries the length and the top bits, each further byte six more: 0xE9 gives C3
    // A9, 0x4E2D gives E4 B8 AD.
    static void AppendUtf8(std::string& str, unsigned long n)
    {
        if (n < 0x80) {
            str += static_cast<char>(n);
        } else if (n < 0x800) {
            str += static_cast<char>(0xC0 | (n >> 6));
            str += static_cast<char>(0x80 | (n & 0x3F));
        } else if (n < 0x10000) {
            str += static_cast<char>(0xE0 | (n >> 12));
            str += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
            str += static_cast<char>(0x80 | (n & 0x3F));
        } else {
            str += static_cast<char>(0xF0 | (n >> 18));
            str += static_cast<char>(0x80 | ((n >> 12) & 0x3F));
            str += static_cast<char>(0x80 | ((n >> 6) & 0x3F));
            str += static_cast<char>(0x80 | (n & 0x3F));
        }
    }

    std::string_view m_str;
    size_t m_nAt = 0;
    int m_nLine;
    const std::string& m_strFile;
};

void ReadJsonLine(CJsonLine& line, CTableRow& row, CTable& table, CToGbk& toGbk,
                  std::unordered_map<std::string, int>& mapKeys)
{
    auto Add = [&](int nColumn, const std::string& strUtf8) {
        row.Add(nColumn, toGbk.Of(strUtf8, row.m_nRow, [&]() { return table.ColumnName(nColumn); }));
    };
    std::string strLevels;
    bool bLevels = false;
    line.Object([&](const std::string& strMember) {
        if (strMember == "path" || strMember == "folder" || strMember == "indexPath") {
            Add(strMember == "path"     ? ColPath
                : strMember == "folder" ? ColFolder
                                        : ColIndexPath,
                line.String());
            return;
        }
        if (strMember == "attributes") {
            line.Object([&](const std::string& strKey) {
                std::string strGbk(toGbk.Of(strKey, row.m_nRow, []() { return std::string("attributes"); }));
                auto [it, bNew] = mapKeys.try_emplace(strGbk, static_cast<int>(table.m_arrColumns.size()));
                // Must precede Add, which may ask ColumnName for this very column when the value
                // has no GBK form.
                if (bNew) table.m_arrColumns.push_back(strGbk);
                Add(it->second, line.Scalar());
            });
            return;
        }
        if (strMember == "section") {
            // Remembered apart, since a null section and a missing one both give no cells.
            if (line.Null()) {
                row.m_bSectionNull = true;
                return;
            }
            line.Object([&](const std::string& strField) {
                const auto* pEnd = std::end(kSectionMembers);
                const auto* pFound = std::find(std::begin(kSectionMembers), pEnd, strField);
                if (pFound == pEnd) line.Fail("section has no member \"" + ShowText(strField) + "\"");
                Add(ColShape + static_cast<int>(pFound - std::begin(kSectionMembers)), line.Scalar());
            });
            return;
        }
        if (strMember == "levels") {
            // Noted even for an empty array, which then gives an empty cell, while a line without
            // levels gives none.
            bLevels = true;
            line.Array([&]() {
                std::string strKey;
                std::string strValue;
                line.Object([&](const std::string& strField) {
                    std::string strText = line.Scalar();
                    if (strField == "key") strKey = strText;
                    if (strField == "value") strValue = strText;
                });
                // Each pair adds at least "=", so strLevels is empty only before the first: A with
                // 1 and B with 2 give "A=1; B=2".
                strLevels += (strLevels.empty() ? "" : "; ") + strKey + "=" + strValue;
            });
            return;
        }
        line.Fail("a member export does not write: \"" + ShowText(strMember) + "\"");
    });
    if (bLevels) Add(ColLevels, strLevels);
}

void ReadJsonLines(std::string_view strText, const std::string& strFile, CTable& table)
{
    // Set before the first cell, because ColumnName chooses its JSON names by it.
    table.m_bJson = true;
    CToGbk toGbk(table.m_strEncoding != "GBK");
    std::unordered_map<std::string, int> mapKeys;
    int nLine = 0;
    size_t nAt = 0;
    while (nAt < strText.size()) {
        size_t nEnd = strText.find('\n', nAt);
        if (nEnd == std::string_view::npos) nEnd = strText.size();
        std::string_view strLine = strText.substr(nAt, nEnd - nAt);
        nAt = nEnd + 1;
        ++nLine;
        if (strLine.find_first_not_of(" \t\r") == std::string_view::npos) continue;
        CTableRow& row = table.m_arrRows.emplace_back();
        row.m_nRow = nLine;
        CJsonLine line(strLine, nLine, strFile);
        ReadJsonLine(line, row, table, toGbk, mapKeys);
        line.End();
    }
}

}  // namespace

// Only the end of each text is stored; a text starts where the one before it ends. Adding "ab"
// then "c" gives ends 2 and 3, so Text(1) is the one byte from 2.
void CTableRow::Add(int nColumn, std::string_view strText)
{
    m_strTexts.append(strText);
    m_arrCells.emplace_back(static_cast<std::uint32_t>(nColumn),
                            static_cast<std::uint32_t>(m_strTexts.size()));
}

std::string_view CTableRow::Text(size_t i) const
{
    std::uint32_t nStart = i == 0 ? 0 : m_arrCells[i - 1].second;
    return std::string_view(m_strTexts).substr(nStart, m_arrCells[i].second - nStart);
}

// Searches in the order of adding, so the first cell wins if a JSON line repeats a key. strText is
// left alone when there is none.
bool CTableRow::Find(int nColumn, std::string_view& strText) const
{
    for (size_t i = 0; i < m_arrCells.size(); ++i) {
        if (Column(i) != nColumn) continue;
        strText = Text(i);
        return true;
    }
    return false;
}

std::string CTable::ColumnName(int nColumn) const
{
    if (nColumn < ColFixed) return (m_bJson ? kJsonFixed : kFixedNames)[nColumn];
    std::string strKey = ShowText(ToUtf8(m_arrColumns[static_cast<size_t>(nColumn)]));
    return m_bJson ? "attributes." + strKey : strKey;
}

CTable ReadTable(const std::string& strFile)
{
    std::ifstream in(NativePath(strFile), std::ios::binary);
    if (!in) Unreadable(strFile, std::strerror(errno));
    std::string strText;
    char buf[1 << 16];
    while (in.read(buf, sizeof buf) || in.gcount() > 0) strText.append(buf, static_cast<size_t>(in.gcount()));
    if (in.bad()) Unreadable(strFile, "a read failed");
    CTable table;
    // Must come before either reader runs: both number a new key by the size of m_arrColumns.
    for (const char* pszName : kFixedNames) table.m_arrColumns.emplace_back(pszName);
    std::string_view strBody = strText;
    // A byte-order mark settles the encoding without a look at the rest. It is removed, or it
    // would become part of the header's first cell and "path" would not match.
    if (strBody.substr(0, kBom.size()) == kBom) {
        strBody.remove_prefix(kBom.size());
        table.m_strEncoding = "UTF-8 with BOM";
    } else {
        table.m_strEncoding = IsUtf8(strBody) ? "UTF-8" : "GBK";
    }
    size_t nFirst = strBody.find_first_not_of(" \t\r\n");
    if (nFirst != std::string_view::npos && strBody[nFirst] == '{')
        ReadJsonLines(strBody, strFile, table);
    else
        ReadCsv(strBody, strFile, table);
    return table;
}

}  // namespace kaqvtool
