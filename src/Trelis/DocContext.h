// The documents handed through Serialize while a file is read or written
// (private to Trelis). Serialize finds its reader's or writer's state from the
// CDomDocument it is given, as long as the document is active on this thread.
#pragma once

#include <string>

#include "Trelis/CXMLWriter.h"
#include "platform/XmlDom.h"

class CXMLBase;
class CXMLComposite;

namespace trelis_impl {

// Deepest nesting of node elements a file may have, and a tree may have to be saved.
constexpr int kMaxDepth = 10000;

// A read of a file in progress: what each node's Serialize reads its element
// from. The reader behind it decides what the element handles are.
class CLoadDoc : public CDomDocument {
public:
    CLoadDoc(const CLoadDoc&) = delete;
    CLoadDoc& operator=(const CLoadDoc&) = delete;

    // The active load of this thread behind pDoc, or null.
    static CLoadDoc* Active(CDomDocument* pDoc);

    // Reads the element pElem into rNode's fields, attribute texts and data
    // list (replacing them); false on the first failure, which it keeps.
    virtual bool ReadOwn(CXMLBase& rNode, void* pElem) = 0;
    // Reads rTop's own element pElem, then its whole subtree, replacing its children.
    virtual bool LoadDeep(CXMLComposite& rTop, void* pElem) = 0;

protected:
    CLoadDoc();
    virtual ~CLoadDoc();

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
