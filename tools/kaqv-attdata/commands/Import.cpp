// import FILE TABLE: the values of a table export wrote (and someone then
// edited) set back into the project, by path and key; all or nothing, one
// save. A value that differs from the file's only in how a number is spelled
// (a spreadsheet writes -0.450 as -0.45) is left as the file has it unless
// --exact.
#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "cli/ToolError.h"
#include "commands/Commands.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"
#include "nodes/TablePath.h"
#include "project/Session.h"
#include "text/Console.h"
#include "text/Encoding.h"
#include "text/ImportTable.h"
#include "text/Output.h"

namespace kaqvtool {
namespace {

// True when the whole text is one number. from_chars ignores the locale and takes no leading space
// or plus sign. "12mm" stops at the m, so ptr is short of the end and the text is refused; a
// number out of a double's range is refused by ec.
bool ParseNumber(std::string_view str, double& d)
{
    if (str.empty()) return false;
    std::from_chars_result result = std::from_chars(str.data(), str.data() + str.size(), d);
    return result.ec == std::errc() && result.ptr == str.data() + str.size();
}

// Whether both texts are numbers and the same number.
bool SameNumber(std::string_view a, std::string_view b)
{
    // The comparison is exact, not within a tolerance: -0.450 and -0.45 read as the same double,
    // while -0.4501 does not. If either text is no number, the answer is false.
    double dA = 0;
    double dB = 0;
    return ParseNumber(a, dA) && ParseNumber(b, dB) && dA == dB;
}

// One value the table sets.
struct CSetValue {
    // These texts serve the count and the dry run's report. What is written comes from m_arrAtt
    // and m_sect of the item's change.
    std::string m_strField;  // GBK key, or "section width", ...
    std::string m_strOld;
    std::string m_strNew;
};

// What the table changes in one item.
struct CItemChange {
    // Points into the open project's tree and is not owned, so the tree must stay as walked until
    // Apply has run.
    CXMLBase* m_pItem = nullptr;
    CString m_strPath;
    bool m_bAtt = false;
    CStringArray m_arrAtt;  // the new attribute list, when m_bAtt
    bool m_bSect = false;
    SectInfoStruct m_sect;  // the new section record, when m_bSect
    std::vector<CSetValue> m_arrValues;
};

// Indexed by the field number in CompareSection, so the order must stay that of the columns from
// ColShape on: shape, four sizes, material.
const char* const kSectNames[] = {"section shape",  "section width",  "section height",
                                  "section thick1", "section thick2", "section material"};

// Works out the changes without touching the project. The constructor indexes the rows by path,
// Enter compares each item with its row, and Finish makes the checks that need all items.
// Changes() may be applied once Finish has returned without throwing. The table and the arguments
// are held by reference and must outlive the importer.
class CImporter : public CNodeVisitor {
public:
    CImporter(const CTable& table, const CCommandArgs& args) : m_table(table), m_args(args)
    {
        for (size_t i = 0; i < table.m_arrRows.size(); ++i) {
            std::string_view strPath;
            const CTableRow& row = table.m_arrRows[i];
            if (!row.Find(ColPath, strPath)) Refuse(row, ColPath, "the row has no path");
            // The keys are views into the table's own text, not copies. For a path already there,
            // emplace keeps the first row and returns it, which gives the message its row number.
            auto [it, bNew] = m_mapRows.emplace(strPath, i);
            if (!bNew) {
                Refuse(row, ColPath,
                       "the same path as row " + std::to_string(table.m_arrRows[it->second].m_nRow));
            }
        }
        m_arrMatched.assign(table.m_arrRows.size(), false);
    }

    // An item without a row in the table is left alone, so a table may cover just part of the
    // project. A refusal here throws out of the walk, before anything has been applied.
    bool Enter(const CWalkNode& node) override
    {
        if (node.m_nKind != ENodeKind::Item) return true;
        m_arrAtt.RemoveAll();
        bool bHasAtt = KAQV::AttRecordsOf(node.m_pNode, m_arrAtt);
        // Keys are gathered from every item, with or without a row. Finish needs them to tell a
        // column no item knows from a key that one item lacks.
        for (int i = 0; i + 3 < m_arrAtt.GetSize(); i += 4) m_setKeys.insert(m_arrAtt[i + 3].Str());
        // CSV writes a path a name makes ambiguous escaped; JSON lines write it as it is.
        bool bEscaped = !m_table.m_bJson && NeedsTablePath(node.Shown());
        CString strEscaped = bEscaped ? TablePath(node.m_pNode) : CString();
        // Both sides must use the same form of the path, or an item with an ambiguous name would
        // miss its row.
        auto it = m_mapRows.find(bEscaped ? strEscaped.View() : node.Path().View());
        if (it == m_mapRows.end()) return true;
        const CTableRow& row = m_table.m_arrRows[it->second];
        // The row was already used by another item, and its path cannot say which of the two is
        // meant.
        if (m_arrMatched[it->second]) {
            Refuse(row, ColPath,
                   "two items have this path (two siblings of one name, or a name holding \\); rename one "
                   "first");
        }
        m_arrMatched[it->second] = true;
        Compare(row, node, bHasAtt, bEscaped);
        return true;
    }

    // The checks that need the whole walk.
    void Finish()
    {
        // The order decides which message the user gets: rows without an item first, then columns
        // with an unknown key, then the missing record kept from the walk. A mistyped column
        // heading is thus reported as the column, not as a fault of the first item.
        for (size_t i = 0; i < m_arrMatched.size(); ++i) {
            if (m_arrMatched[i]) continue;
            const CTableRow& row = m_table.m_arrRows[i];
            std::string_view strPath;
            // The result needs no check, because the constructor refused any row without a path.
            row.Find(ColPath, strPath);
            Refuse(row, ColPath,
                   "no item at " + ShowPath(CString(std::string(strPath))) + " in " + m_args.m_strFile);
        }
        // The columns before ColFixed have set meanings; those from it on are named by attribute
        // keys.
        for (size_t nColumn = ColFixed; nColumn < m_table.m_arrColumns.size(); ++nColumn) {
            if (m_setKeys.count(m_table.m_arrColumns[nColumn]) != 0) continue;
            throw CToolError(ExitRefused,
                             m_args.m_strTable + ": column " + m_table.ColumnName(static_cast<int>(nColumn)) +
                                 ": no item of " + m_args.m_strFile + " has this key; nothing was written");
        }
        if (!m_strPending.empty()) throw CToolError(ExitRefused, m_strPending);
    }

    const std::vector<CItemChange>& Changes() const { return m_arrChanges; }
    int Respellings() const { return m_nRespellings; }

private:
    // Builds the message without throwing, so that SetAttribute can keep one for after the walk.
    // Refuse throws it at once.
    std::string Refusal(const CTableRow& row, int nColumn, const std::string& strWhat) const
    {
        return m_args.m_strTable + ": row " + std::to_string(row.m_nRow) + ", column " +
               m_table.ColumnName(nColumn) + ": " + strWhat + "; nothing was written";
    }

    [[noreturn]] void Refuse(const CTableRow& row, int nColumn, const std::string& strWhat) const
    {
        throw CToolError(ExitRefused, Refusal(row, nColumn, strWhat));
    }

    // The order matters: the place is checked first, then the attributes are set in m_arrAtt, and
    // the levels cell is checked last against both the old and the new list.
    void Compare(const CTableRow& row, const CWalkNode& node, bool bHasAtt, bool bEscaped)
    {
        CItemChange change;
        change.m_pItem = node.m_pNode;
        change.m_strPath = node.Path();
        CheckPlace(row, node, bEscaped);
        // Copied before SetAttribute edits m_arrAtt in place; CheckLevels still needs the file's
        // values.
        CStringArray arrOld = m_arrAtt;
        for (size_t i = 0; i < row.Size(); ++i) {
            if (row.Column(i) >= ColFixed) SetAttribute(row, row.Column(i), row.Text(i), bHasAtt, change);
        }
        CompareSection(row, node.m_pNode, change);
        CheckLevels(row, arrOld);
        if (change.m_bAtt) change.m_arrAtt = m_arrAtt;
        // An item whose row asks for nothing new gets no entry, so it is neither counted nor
        // written.
        if (!change.m_arrValues.empty()) m_arrChanges.push_back(std::move(change));
    }

    // A cell of a column that cannot change, beside what the item has. Built by
    // appending: g++ 12 warns falsely (-Wrestrict) on "..." + std::string&&.
    [[noreturn]] void RefuseChange(const CTableRow& row, int nColumn, std::string_view strCell,
                                   const char* pszWhat, std::string_view strItem) const
    {
        std::string strMsg(1, '"');
        strMsg += ShowText(ToUtf8(strCell));
        strMsg += "\", but the item's ";
        strMsg += pszWhat;
        strMsg += " is \"";
        strMsg += ShowText(ToUtf8(strItem));
        strMsg += "\" (path, folder and index path cannot be changed)";
        Refuse(row, nColumn, strMsg);
    }

    // path, folder and index path say which item a row is: they cannot change.
    void CheckPlace(const CTableRow& row, const CWalkNode& node, bool bEscaped)
    {
        // Each of these cells is compared just when the row has it; a table without the column
        // passes.
        CString strFolder = FolderOf(node.Path());
        // When the row's path is in the escaped form, its folder cell is compared in that form
        // too.
        if (bEscaped) strFolder = TablePath(node.m_pNode->GetParent());
        std::string_view strCell;
        if (row.Find(ColFolder, strCell) && strCell != strFolder.View()) {
            RefuseChange(row, ColFolder, strCell, "folder", strFolder.View());
        }
        if (!row.Find(ColIndexPath, strCell)) return;
        // Worked out after the cell was found, so a table without this column does not cost the
        // lookup.
        CString strIndex = m_indexPaths.Of(node.m_pNode, node.Path());
        if (strCell != strIndex.View()) {
            RefuseChange(row, ColIndexPath, strCell, "index path", strIndex.View());
        }
    }

    void SetAttribute(const CTableRow& row, int nColumn, std::string_view strCell, bool bHasAtt,
                      CItemChange& change)
    {
        const std::string& strKey = m_table.m_arrColumns[static_cast<size_t>(nColumn)];
        int nAt = -1;
        // Stops at the first record with the key, so a second record of the same key stays
        // unchanged. With no attribute list the loop does not run and nAt stays -1.
        for (int i = 0; bHasAtt && i + 3 < m_arrAtt.GetSize() && nAt < 0; i += 4) {
            if (m_arrAtt[i + 3].Str() == strKey) nAt = i;
        }
        if (nAt < 0) {
            // Told after the walk, once it is known whether any item has the key.
            if (!strCell.empty() && m_strPending.empty())
                m_strPending = Refusal(row, nColumn, "the item has no record of this key");
            return;
        }
        // A reference into m_arrAtt: assigning to it below edits the item's new list.
        CString& strValue = m_arrAtt[nAt + 2];
        if (strCell == strValue.View()) return;
        // With -0.450 in the file and -0.45 in the cell, the file's text stays and the difference
        // is counted. Under --exact this is skipped and the cell's text is set.
        if (!m_args.m_bExact && SameNumber(strCell, strValue.View())) {
            ++m_nRespellings;
            return;
        }
        // The old text must be taken before the next statement overwrites it through the
        // reference.
        change.m_arrValues.push_back({strKey, strValue.Str(), std::string(strCell)});
        strValue = CString(std::string(strCell));
        change.m_bAtt = true;
    }

    // Edits a local copy of the section record and hands it over as a whole if a field changed, so
    // the fields the table leaves alone keep their values.
    void CompareSection(const CTableRow& row, CXMLBase* pItem, CItemChange& change)
    {
        SectInfoStruct sect;
        bool bHasSect = KAQV::SectionOf(pItem, sect);
        if (row.m_bSectionNull && bHasSect) Refuse(row, ColShape, "null, but the item has a section record");
        CStringArray arrOld = bHasSect ? SectionTexts(sect) : CStringArray();
        // In the order of fields 1 to 4, hence the index nField - 1 below. The pointers lead into
        // sect, so writing through them changes the new record.
        double* arrNumbers[] = {&sect.m_dWidth, &sect.m_dHeight, &sect.m_dThick1, &sect.m_dThick2};
        for (int nField = 0; nField < 6; ++nField) {
            std::string_view strCell;
            // Relies on the six section columns following one another from ColShape.
            int nColumn = ColShape + nField;
            if (!row.Find(nColumn, strCell)) continue;
            if (!bHasSect) {
                // An item without a section record may have empty section cells; a filled one has
                // nowhere to go.
                if (!strCell.empty()) Refuse(row, nColumn, "the item has no section record");
                continue;
            }
            const CString& strOld = arrOld[nField];
            if (strCell == strOld.View()) continue;
            // Shape and material are text and are set as typed. The four between them must be
            // numbers.
            bool bText = nField == 0 || nField == 5;
            if (bText) {
                (nField == 0 ? sect.m_strShape : sect.m_strMaterial) = CString(std::string(strCell));
            } else {
                double d = 0;
                if (!ParseNumber(strCell, d))
                    Refuse(row, nColumn, "\"" + ShowText(ToUtf8(strCell)) + "\" is no number");
                double& dOld = *arrNumbers[nField - 1];
                // The record holds the size as a double, so an equal number leaves nothing to set,
                // however it is spelled.
                if (d == dOld) {
                    if (!m_args.m_bExact) ++m_nRespellings;
                    continue;
                }
                dOld = d;
            }
            change.m_arrValues.push_back({kSectNames[nField], strOld.Str(), std::string(strCell)});
            change.m_bSect = true;
        }
        if (change.m_bSect) change.m_sect = sect;
    }

    // The levels cell repeats the level keys' columns: each entry must be the
    // file's value, the value set, or what the key's own cell says.
    void CheckLevels(const CTableRow& row, const CStringArray& arrOld)
    {
        // A row without this cell passes. The cell itself sets nothing: it may repeat the level
        // values but not contradict them.
        std::string_view strCell;
        if (!row.Find(ColLevels, strCell)) return;
        std::vector<std::string_view> arrEntries;
        // "a=1; b=2" has 8 characters: the first entry ends at 3, the next starts at 5 and ends at
        // 8, and nAt = 10 ends the loop. The <= lets a separator at the very end give an empty
        // entry, which is then refused. An empty cell has no entries.
        for (size_t nAt = 0; !strCell.empty() && nAt <= strCell.size();) {
            size_t nEnd = strCell.find("; ", nAt);
            if (nEnd == std::string_view::npos) nEnd = strCell.size();
            arrEntries.push_back(strCell.substr(nAt, nEnd - nAt));
            nAt = nEnd + 2;
        }
        CStringArray arrLevels;
        // Taken from the list as it stands after this row's values were set.
        KAQV::LevelRecordsIn(m_arrAtt, arrLevels);
        // Each entry stands for one record of four strings, so three entries need an array of 12.
        bool bAgrees = static_cast<int>(arrEntries.size()) * 4 == arrLevels.GetSize();
        for (size_t i = 0; bAgrees && i < arrEntries.size(); ++i) {
            const std::string& strKey = arrLevels[static_cast<int>(i) * 4 + 3].Str();
            std::string_view strEntry = arrEntries[i];
            // Entries must come in the order of the records. The length test comes first so that
            // the character after the key exists when it is compared with '='.
            bAgrees = strEntry.size() > strKey.size() && strEntry.substr(0, strKey.size()) == strKey &&
                      strEntry[strKey.size()] == '=';
            if (!bAgrees) break;
            std::string_view strValue = strEntry.substr(strKey.size() + 1);
            // The first two accept the value now in the list and the one in the file. The key's
            // own cell matters for a respelled number: if the file keeps -0.450 and both cells say
            // -0.45, neither of the first two fits, but the row agrees with itself.
            bAgrees = strValue == arrLevels[static_cast<int>(i) * 4 + 2].View() ||
                      OldValue(arrOld, strKey) == strValue || CellOf(row, strKey) == strValue;
        }
        if (!bAgrees)
            Refuse(row, ColLevels,
                   "\"" + ShowText(ToUtf8(strCell)) + "\" contradicts the level keys' own columns");
    }

    // The value of the first record with this key, as SetAttribute picks it, or an empty view. The
    // view points into arrAtt.
    static std::string_view OldValue(const CStringArray& arrAtt, const std::string& strKey)
    {
        for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
            if (arrAtt[i + 3].Str() == strKey) return arrAtt[i + 2].View();
        }
        return {};
    }

    // What the row itself says for an attribute key, or an empty view if it has no such cell.
    std::string_view CellOf(const CTableRow& row, const std::string& strKey) const
    {
        for (size_t i = 0; i < row.Size(); ++i) {
            if (row.Column(i) >= ColFixed &&
                m_table.m_arrColumns[static_cast<size_t>(row.Column(i))] == strKey)
                return row.Text(i);
        }
        return {};
    }

    const CTable& m_table;
    const CCommandArgs& m_args;
    // From a row's path to its index in the table. The views are valid while the table lives.
    std::unordered_map<std::string_view, size_t> m_mapRows;
    std::vector<bool> m_arrMatched;
    std::unordered_set<std::string> m_setKeys;
    // The attribute records of the item being visited: refilled by Enter, then edited by
    // SetAttribute.
    CStringArray m_arrAtt;
    CIndexPaths m_indexPaths;
    std::vector<CItemChange> m_arrChanges;
    int m_nRespellings = 0;
    std::string m_strPending;  // the first refusal told after the walk
};

// Runs after all checks have passed, so a refused table leaves the tree unchanged. The flags are
// set just for items whose list or section was read in the walk, so this replaces existing data
// and does not add a record to an item without one.
void Apply(const std::vector<CItemChange>& arrChanges)
{
    for (const CItemChange& change : arrChanges) {
        if (change.m_bAtt) FirstChildOf<CItemAttDesc>(change.m_pItem)->SetAttList(change.m_arrAtt);
        if (change.m_bSect) FirstChildOf<CItemAttSect>(change.m_pItem)->SetSectInfo(change.m_sect);
    }
}

// Makes an empty value visible in the dry run's "old → new" lines.
std::string Text(const std::string& strGbk) { return strGbk.empty() ? "(empty)" : ShowText(ToUtf8(strGbk)); }

}  // namespace

int RunImport(const CCommandArgs& argsTyped, std::ostream& out)
{
    if (!argsTyped.m_bDryRun) RequireSaveTarget(argsTyped);
    // -o naming FILE itself is an edit in place; either way the file written is locked first.
    CCommandArgs args = argsTyped;
    if (!args.m_bInPlace && NamesSameFile(args.m_strOut, args.m_strFile)) args.m_bInPlace = true;
    // Locked before the project is read, so that what is saved later is based on the file as it
    // was under the lock. A dry run writes no file and takes no lock.
    if (!args.m_bDryRun) LockSaveTarget(args);
    CTable table = ReadTable(args.m_strTable);
    OpenProject(args);
    CImporter importer(table, args);
    CXMLBase* pData = DataNode();
    // With no data node there is nothing to walk, and Finish then refuses the table's first row as
    // having no item.
    if (pData != nullptr) WalkNodes(pData, CString(), std::string(), CWalkOptions(), importer);
    // Must come before any output and before Apply: it throws the refusals that the walk could not
    // decide.
    importer.Finish();
    size_t nValues = 0;
    for (const CItemChange& change : importer.Changes()) {
        nValues += change.m_arrValues.size();
        // Both modes count the values; the single lines are for the dry run.
        if (!args.m_bDryRun) continue;
        for (const CSetValue& value : change.m_arrValues) {
            out << "would set " << ShowPath(change.m_strPath, false) << ": " << Text(value.m_strField) << ' '
                << Text(value.m_strOld) << " → " << Text(value.m_strNew) << '\n';
        }
    }
    out << (args.m_bDryRun ? "would set " : "set ") << nValues << (nValues == 1 ? " value" : " values")
        << " in " << importer.Changes().size() << (importer.Changes().size() == 1 ? " item" : " items")
        << " from " << table.m_arrRows.size() << " rows (" << table.m_strEncoding << ")";
    if (importer.Respellings() > 0) {
        out << "; " << importer.Respellings()
            << (importer.Respellings() == 1 ? " number differs" : " numbers differ")
            << " only in spelling and " << (importer.Respellings() == 1 ? "is" : "are")
            << " left as the file has " << (importer.Respellings() == 1 ? "it" : "them")
            << " (--exact sets them)";
    }
    out << '\n';
    if (args.m_bDryRun) return ExitOk;
    // An unchanged table leaves the file as it is.
    if (nValues == 0 && args.m_bInPlace) {
        out << "nothing changed; " << ShowText(args.m_strFile) << " not rewritten\n";
        return ExitOk;
    }
    Apply(importer.Changes());
    out << "saved " << ShowText(SaveProject(args)) << '\n';
    return ExitOk;
}

}  // namespace kaqvtool
