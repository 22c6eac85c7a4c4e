// Base of every node of the object tree.
//
// A node has a node name (its path component), a node index, an item name, an
// item value, a data list and named attribute texts, and a parent. All texts are
// byte strings (GBK) kept exactly as given. Nothing here throws of its own.
#pragma once

#include <cstddef>
#include <new>

#include "Trelis/TrelisExport.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/CStringArray.h"
#include "platform/XmlDom.h"

class CXMLComposite;
namespace Trelis {
class CNodeBuilder;
}

class TRELIS_API CXMLBase : public CObject {
public:
    // The DOM names of Serialize's signature. Class-scope aliases, so that they
    // never meet the global ones of a Windows host's <msxml.h>; classes derived
    // from a node class see them too.
    using IXMLDOMNode = CDomNode;
    // The platform's smart pointer to a node; here the handle itself.
    using IXMLDOMNodePtr = CDomNode;
    using IXMLDOMDocument = CDomDocument;

    ~CXMLBase() override;

    // The archive form of the platform stays visible beside the node form.
    using CObject::Serialize;

    // A copy of the class index under which the class is registered.
    virtual CString GetClassIndex();
    // The fold type; the base answers -1.
    virtual int GetFoldType();
    // A new, empty node of the same class, or null when no memory is obtained.
    virtual CObject* CreateNew() const;
    // This node as a composite, or null: what KindCast<CXMLComposite> answers,
    // without walking the class records (the tree's own walks ask per node).
    virtual CXMLComposite* AsComposite() { return nullptr; }
    const CXMLComposite* AsComposite() const { return const_cast<CXMLBase*>(this)->AsComposite(); }

    // Reads (bLoad true) or writes this node's own element: its fields,
    // attribute texts and data list. bDeep is the composite's (see there).
    // Returns false when the element is not a node element of this format, and
    // for a pNode and pDoc that are not the file reader's or writer's: reading
    // works only inside CTopXML::InitXMLData, writing inside SaveXMLData.
    // Writing leaves the element open: the caller writes children and the end.
    virtual bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep);

    // Sets the parent pointer only; Add and Remove keep it right themselves.
    virtual void SetParentObj(CXMLBase* pParent);
    // The parent, or null for a node that is no child.
    virtual CXMLBase* GetParent();

    // Copies the text of attribute strName into strText and returns true; when
    // there is none, empties strText and returns false.
    virtual bool GetAttText(const CString& strName, CString& strText);
    // Sets (or replaces) attribute strName; a new name goes after the others.
    // Returns false only for an empty name.
    virtual bool SetAttText(const CString& strName, const CString& strText);
    // Sets each arrNames[i] to arrTexts[i] as SetAttText does, all or none:
    // when no memory is obtained every text stays as it was. False, with
    // nothing set, for lists of different lengths or an empty name.
    bool SetAttTexts(const CStringArray& arrNames, const CStringArray& arrTexts);
    // Exchanges item name, item value, attribute texts, data list and quota
    // codes with rOther (not node name, node index, children or parent).
    // Never allocates, so it can undo a change.
    void SwapData(CXMLBase& rOther) noexcept;

    // The setters store the text as given.
    virtual void SetItemName(const CString& strName);
    virtual void SetItemVal(const CString& strVal);
    // Replaces the data list with a copy of arrData; always true.
    virtual bool SetDataList(const CStringArray& arrData);
    // Renames the node; the parent's name index follows.
    virtual void SetNodeName(const CString& strName);
    virtual void SetNodeIndex(const CString& strIndex);

    // Copies of the stored texts; empty when never set.
    virtual CString GetItemVal() const;
    virtual CString GetItemName() const;
    virtual CString GetNodeName() const;
    virtual CString GetNodeIndex() const;
    // Replaces arrData's content with the data list; always true.
    virtual bool GetDataList(CStringArray& arrData) const;

    // Node names from the outermost ancestor down to this node, joined by "\\";
    // a non-empty strTail is appended after one more "\\".
    virtual CString GetDir(const CString& strTail) const;
    // The same with node indexes.
    virtual CString GetDirIndex(const CString& strTail) const;

    // Copies pSrc's fields, attribute texts and data list (not its children or
    // parent) into this node, all or nothing. False when pSrc is null.
    virtual bool CopyData(CXMLBase* pSrc);

    // The default quota-library code of the bill (bQD) or quota variant; empty
    // when none was set.
    virtual void GetDefDeLibCode(CString& strCode, bool bQD);
    virtual void SetDefDeLibCode(const CString& strCode, bool bQD);

    DECLARE_DYNAMIC(CXMLBase)

    // Nodes made while a file is read share large blocks of memory with the
    // rest of that file's tree, so that building and freeing it is cheap;
    // other nodes come from the heap. Either kind is deleted as usual.
    static void* operator new(std::size_t nSize);
    static void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept;
    static void* operator new(std::size_t, void* pWhere) noexcept { return pWhere; }
    static void operator delete(void* p) noexcept;
    static void operator delete(void* p, const std::nothrow_t&) noexcept;
    static void operator delete(void*, void*) noexcept {}
#if defined(__cpp_aligned_new)
    // A derived class aligned beyond the heap's default: the heap itself.
    static void* operator new(std::size_t nSize, std::align_val_t nAlign)
    {
        return ::operator new(nSize, nAlign);
    }
    static void operator delete(void* p, std::align_val_t nAlign) noexcept { ::operator delete(p, nAlign); }
#endif

    // Non-virtual views for hot paths: no copy.
    const CString& NodeName() const { return m_strNodeName; }
    const CString& NodeIndex() const { return m_strNodeIndex; }

protected:
    CXMLBase();
    CXMLBase(const CXMLBase&) = delete;
    CXMLBase& operator=(const CXMLBase&) = delete;

    // The fields. Set the node name only through SetNodeName, which keeps the
    // parent's name index right.
    CString m_strNodeName;
    CString m_strNodeIndex;
    CXMLBase* m_pParent = nullptr;
    // Implementation-defined storage of item name and value, in one small
    // block (null when both are empty).
    unsigned char* m_pItem = nullptr;
    // Implementation-defined storage of attribute texts and data list.
    struct CExtra;
    CExtra* m_pExtra = nullptr;

    friend class CXMLComposite;
    // Fills nodes as a file is read and views them as one is written.
    friend class Trelis::CNodeBuilder;

private:
    // Sets the node name, keeping the parent's name index right.
    void AssignNodeName(const CString& strName);
    // Sets the node index (moved in: cannot fail), telling the parent that
    // its numbering may change.
    void AssignNodeIndex(CString strIndex) noexcept;
    // Sets the item name (nAt 0) or value (1).
    void SetItemText(int nAt, const CString& str);
    CExtra& Extra();
};
