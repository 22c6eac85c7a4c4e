// Reading and writing node elements (private to Trelis; the reference reader
// of the tests links the objects).
#pragma once

#include <string>
#include <string_view>

#include "Trelis/CTextPack.h"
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
    // Reads pElem (a handle of the active load pLoad) into rNode's fields,
    // attribute texts and data list; false without an active load.
    static bool ReadOwn(CXMLBase& rNode, void* pElem, trelis_impl::CLoadDoc* pLoad);
    // Writes rNode's start tag, attribute texts and data list; the element is
    // left open for the children.
    static bool WriteOwn(CXMLBase& rNode, trelis_impl::CSaveDoc& rSave);
    // Reads rTop's own element, then its whole subtree, replacing its children.
    static bool LoadDeep(CXMLComposite& rTop, void* pElem, CDomDocument* pDoc);
    // Writes rTop's element with its whole subtree.
    static bool SaveDeep(CXMLComposite& rTop, CDomDocument* pDoc);

    // A new node for a class index: the registered class, else a composite
    // that keeps the index. Null when the registered class makes no node.
    static CXMLBase* CreateForClass(const CString& strClassIndex);

    // What every reader of the format shares.
    enum EField {
        kClass,
        kName,
        kIndex,
        kItem,
        kValue,
        kDeLibQD,
        kDeLibDE,
        kFieldCount,
        kFormat = kFieldCount
    };
    enum class EElement { Node, Att, Data };
    // The rule of one attribute of an element: its name, the field it fills,
    // whether its text is in the hex form.
    struct CFieldRule {
        const char* m_pszName;
        int m_nField;
        bool m_bHex;
    };
    // The attribute of that name an element may carry, or null.
    static const CFieldRule* FindField(EElement eElement, std::string_view name);
    // No two attribute texts of a pack (name, value, name, value, ...) share a name.
    static bool AttNamesUnique(const CTextPack& atts);
    // Gives rNode the fields, attribute texts and data list read for it.
    static void StoreOwn(CXMLBase& rNode, std::string (&arrFields)[kFieldCount], CTextPack&& atts,
                         CTextPack&& data);
    static void ClearChildren(CXMLComposite& rNode);
    static void AppendChild(CXMLComposite& rParent, CXMLBase* pChild);
    // Moves rFrom's fields and children into rInto; rFrom keeps rInto's former ones.
    static void SwapContent(CXMLComposite& rInto, CXMLComposite& rFrom);
};
