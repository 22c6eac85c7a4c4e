// The rows of export's CSV as columns of str: path, folder, index path, one
// column per attribute key (in the order the keys are first met), the six
// section fields and the level records, one row per item in listing order.
#include <unordered_map>

#include "Project.h"
#include "Text.h"

namespace kqpy {
namespace {

constexpr const char* kSectionColumns[] = {"section shape",  "section width",  "section height",
                                           "section thick1", "section thick2", "section material"};

using CColumn = std::vector<py::object>;

// The folder part of item paths as str and UTF-8: the items of one folder
// come one after another, so it is converted once for them.
class CFolderTexts {
public:
    // The str of the whole path strPath, whose folder part is strFolder.
    py::object PathOf(const CString& strPath, const CString& strFolder)
    {
        Use(strFolder);
        // A folder whose text took a replacement may end inside a character.
        if (strFolder.IsEmpty() || !m_bClean) return ToStr(strPath);
        std::string strUtf8 = m_strUtf8;
        strUtf8 += '\\';
        strUtf8 += ToUtf8(strPath.View().substr(strFolder.Str().size() + 1));
        return py::str(strUtf8.data(), strUtf8.size());
    }
    const py::object& Folder() const { return m_folder; }

private:
    void Use(const CString& strFolder)
    {
        if (m_bKnown && strFolder == m_strFolder) return;
        m_strFolder = strFolder;
        m_strUtf8 = ToUtf8(strFolder.View());
        m_bClean = m_strUtf8.find("\xEF\xBF\xBD") == std::string::npos;
        m_folder = py::str(m_strUtf8.data(), m_strUtf8.size());
        m_bKnown = true;
    }

    bool m_bKnown = false;
    CString m_strFolder;
    std::string m_strUtf8;
    bool m_bClean = true;
    py::object m_folder;
};

class CTable {
public:
    void Row(CXMLBase* pItem, const CString& strPath)
    {
        const CString strFolder = ParentOf(strPath);
        m_arrFixed[0].push_back(m_folders.PathOf(strPath, strFolder));
        m_arrFixed[1].push_back(m_folders.Folder());
        m_arrFixed[2].push_back(Str(m_indexPaths.Of(pItem, strPath).View()));
        m_arrAtt.RemoveAll();
        ReadAttList(pItem, m_arrAtt);
        m_arrCells.assign(m_arrKeys.size(), nullptr);
        for (int i = 0; i + 3 < m_arrAtt.GetSize(); i += 4) {
            size_t nColumn = Column(m_arrAtt[i + 3]);
            // The first record of a key is the one the library reads.
            if (m_arrCells[nColumn] == nullptr) m_arrCells[nColumn] = &m_arrAtt[i + 2];
        }
        for (size_t c = 0; c < m_arrCells.size(); ++c)
            m_arrColumns[c].push_back(m_arrCells[c] != nullptr ? Str(m_arrCells[c]->View()) : Empty());
        SectInfoStruct sect;
        bool bSect = ReadSection(pItem, sect);
        const std::string arrSect[] = {
            std::string(sect.m_strShape.View()), FormatNumber(sect.m_dWidth),
            FormatNumber(sect.m_dHeight),        FormatNumber(sect.m_dThick1),
            FormatNumber(sect.m_dThick2),        std::string(sect.m_strMaterial.View())};
        for (int i = 0; i < 6; ++i) m_arrSect[i].push_back(bSect ? Str(arrSect[i]) : Empty());
        m_arrLevels.push_back(Str(Levels().View()));
        ++m_nRows;
    }

    py::tuple Result()
    {
        py::list names;
        py::list columns;
        const char* arrFixed[] = {"path", "folder", "index path"};
        for (int i = 0; i < 3; ++i) Put(names, columns, py::str(arrFixed[i]), m_arrFixed[i]);
        for (size_t c = 0; c < m_arrKeys.size(); ++c)
            Put(names, columns, ToStr(m_arrKeys[c]), m_arrColumns[c]);
        for (int i = 0; i < 6; ++i) Put(names, columns, py::str(kSectionColumns[i]), m_arrSect[i]);
        Put(names, columns, py::str("levels"), m_arrLevels);
        return py::make_tuple(names, columns);
    }

private:
    py::object Str(std::string_view strGbk) { return py::reinterpret_steal<py::object>(m_cache.New(strGbk)); }
    py::object Empty() { return m_empty; }

    // The column of strKey; a new one is empty in every row before.
    size_t Column(const CString& strKey)
    {
        auto [it, bNew] = m_mapColumn.try_emplace(strKey.Str(), m_arrKeys.size());
        if (bNew) {
            m_arrKeys.push_back(strKey);
            m_arrColumns.emplace_back(m_nRows, m_empty);
            m_arrCells.push_back(nullptr);
        }
        return it->second;
    }

    // Level records as KEY=VALUE, separated by "; ".
    CString Levels()
    {
        CString strLevels;
        for (int i = 0; i + 3 < m_arrAtt.GetSize(); i += 4) {
            if (!IsLevelRecord(m_arrAtt, i)) continue;
            if (!strLevels.IsEmpty()) strLevels.Str() += "; ";
            strLevels.Str().append(m_arrAtt[i + 3].Str()).append(1, '=').append(m_arrAtt[i + 2].Str());
        }
        return strLevels;
    }

    static void Put(py::list& names, py::list& columns, py::object name, CColumn& column)
    {
        py::list list(column.size());
        for (size_t i = 0; i < column.size(); ++i) PyList_SET_ITEM(list.ptr(), i, column[i].release().ptr());
        column.clear();
        names.append(std::move(name));
        columns.append(std::move(list));
    }

    CStrCache m_cache;
    CFolderTexts m_folders;
    CIndexPaths m_indexPaths;
    py::object m_empty = py::str("");
    size_t m_nRows = 0;
    CColumn m_arrFixed[3];
    std::vector<CString> m_arrKeys;
    std::unordered_map<std::string, size_t> m_mapColumn;
    std::vector<CColumn> m_arrColumns;
    CColumn m_arrSect[6];
    CColumn m_arrLevels;
    CStringArray m_arrAtt;                   // the item's list, its blocks reused
    std::vector<const CString*> m_arrCells;  // the row's value of each column
};

}  // namespace

py::tuple CProject::Table(py::object folder)
{
    CLibraryLock lock;
    CString strStart;
    CXMLBase* pStart = StartNode(std::move(folder), strStart);
    CTable table;
    Walk(pStart, strStart, [&](CXMLBase* pNode, EKind nKind, const CString& strPath) {
        if (nKind == EKind::Item) table.Row(pNode, strPath);
        return true;
    });
    return table.Result();
}

}  // namespace kqpy
