// Reading and writing node elements (private to Trelis).
#pragma once

#include "platform/CString.h"
#include "platform/XmlDom.h"

class CXMLBase;
class CXMLComposite;

namespace trelis_impl {
class CLoadDoc;
class CSaveDoc;
}  // namespace trelis_impl

class CTrelisIO {
public:
    // Reads pElem's fields, attribute texts and data list into rNode (replacing
    // them). pLoad, when not null, receives the first failure.
    static bool ReadOwn(CXMLBase& rNode, pugi::xml_node_struct* pElem, trelis_impl::CLoadDoc* pLoad);
    // Writes rNode's start tag, attribute texts and data list; the element is
    // left open for the children.
    static bool WriteOwn(CXMLBase& rNode, trelis_impl::CSaveDoc& rSave);
    // Reads rTop's own element, then its whole subtree, replacing its children.
    static bool LoadDeep(CXMLComposite& rTop, pugi::xml_node_struct* pElem, CDomDocument* pDoc);
    // Writes rTop's element with its whole subtree.
    static bool SaveDeep(CXMLComposite& rTop, CDomDocument* pDoc);

    // A new node for a class index: the registered class, else a composite
    // that keeps the index. Null when the registered class makes no node.
    static CXMLBase* CreateForClass(const CString& strClassIndex);
    // The decoded text of attribute pszName (or its hex form) of pElem; false
    // when it is absent or cannot be decoded.
    static bool ReadAttribute(pugi::xml_node_struct* pElem, const char* pszName, CString& strValue);
};
