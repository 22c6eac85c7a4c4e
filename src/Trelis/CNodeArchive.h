// What a node's Serialize reads its element from and writes it to (private to
// Trelis). The file reader and the file writer implement it; the node classes
// know nothing else of files.
//
// An archive is the document handed to Serialize, and the element handle it
// hands with it names that same archive: Serialize takes pDoc for an archive
// only when the two agree, so a document or handle from elsewhere is refused.
#pragma once

#include "platform/XmlDom.h"

class CXMLBase;
class CXMLComposite;

namespace Trelis {

class CNodeArchive : public CDomDocument {
public:
    CNodeArchive(const CNodeArchive&) = delete;
    CNodeArchive& operator=(const CNodeArchive&) = delete;

    // The archive behind Serialize's arguments, or null when they are not one's.
    static CNodeArchive* Of(const CDomNode& node, CDomDocument* pDoc)
    {
        if (pDoc == nullptr || node.Get() != static_cast<void*>(pDoc)) return nullptr;
        return static_cast<CNodeArchive*>(pDoc);
    }
    // The handle to give Serialize beside this archive.
    CDomNode Element() { return CDomNode(static_cast<CDomDocument*>(this)); }

    // True for a reader, false for a writer.
    bool IsLoading() const { return m_bLoading; }
    // Reads the element at hand into rNode's fields, attribute texts and data
    // list (replacing them); false on the first failure, which it keeps.
    virtual bool ReadOwn(CXMLBase& rNode) = 0;
    // After ReadOwn of rTop: reads its whole subtree, replacing its children.
    virtual bool ReadChildren(CXMLComposite& rTop) = 0;
    // Writes rNode's start tag, attribute texts and data list; the element is
    // left open for the children.
    virtual bool WriteOwn(CXMLBase& rNode) = 0;
    // After WriteOwn of rTop: writes its whole subtree and ends its element.
    virtual bool WriteChildren(CXMLComposite& rTop) = 0;

protected:
    explicit CNodeArchive(bool bLoading) : m_bLoading(bLoading) {}
    virtual ~CNodeArchive() = default;

private:
    const bool m_bLoading;
};

}  // namespace Trelis
