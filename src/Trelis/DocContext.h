// The documents handed through Serialize while a file is read or written
// (private to Trelis). Serialize finds its reader's or writer's state from the
// CDomDocument it is given, as long as the document is active on this thread.
#pragma once

#include <string>

#include "Trelis/CXMLWriter.h"
#include "platform/XmlDom.h"

class CXMLBase;

namespace trelis_impl {

// Deepest nesting of node elements a file may have, and a tree may have to be saved.
constexpr int kMaxDepth = 10000;

class CLoadDoc : public CDomDocument {
public:
    CLoadDoc(pugi::xml_document* pDoc, const char* pBufStart, pugi::xml_node_struct* pRoot);
    ~CLoadDoc();
    CLoadDoc(const CLoadDoc&) = delete;
    CLoadDoc& operator=(const CLoadDoc&) = delete;

    // The active load of this thread behind pDoc, or null.
    static CLoadDoc* Active(CDomDocument* pDoc);

    // Keeps the first failure: where (a position in the parsed buffer) and what.
    void SetError(const char* pAt, std::string strWhy);
    bool HasError() const { return !m_strWhy.empty(); }

    const char* m_pBufStart;
    unsigned long long m_nBufSize = 0;  // for progress reports
    pugi::xml_node_struct* m_pRoot;
    const char* m_pErrAt = nullptr;
    std::string m_strWhy;
    // The last element ReadOwn read and its first child after the att and v
    // elements, so that the tree walk need not pass over them again.
    pugi::xml_node_struct* m_pLastRead = nullptr;
    pugi::xml_node_struct* m_pLastFirstNode = nullptr;

private:
    CLoadDoc* m_pPrevious;
};

class CSaveDoc : public CDomDocument {
public:
    CSaveDoc(CXMLWriter& writer, const CXMLBase* pRoot);
    ~CSaveDoc();
    CSaveDoc(const CSaveDoc&) = delete;
    CSaveDoc& operator=(const CSaveDoc&) = delete;

    static CSaveDoc* Active(CDomDocument* pDoc);
    void SetError(std::string strWhy)
    {
        if (m_strWhy.empty()) m_strWhy = std::move(strWhy);
    }

    CXMLWriter& m_writer;
    const CXMLBase* m_pRoot;
    std::string m_strWhy;

private:
    CSaveDoc* m_pPrevious;
};

}  // namespace trelis_impl
