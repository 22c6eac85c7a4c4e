// A node with ordered, owned children.
#pragma once

#include "Trelis/CCpsIndexAry.h"
#include "Trelis/CXMLBase.h"
#include "Trelis/ObjIterator.h"
#include "Trelis/TrelisExport.h"

using CXMLIterator = ObjIterator<CXMLBase*>;

class TRELIS_API CXMLComposite : public CXMLBase {
public:
    ~CXMLComposite() override;  // deletes every child, without recursion or allocation

    DECLARE_DYNCREATE(CXMLComposite)
    CObject* CreateNew() const override;
    CXMLComposite* AsComposite() override { return this; }
    using CXMLBase::AsComposite;

    // Reads or writes this node's element and, with bDeep, its whole subtree
    // (children created through the class registry on reading; reading
    // replaces the children). Walks without recursion; every descendant's own
    // Serialize is called with bDeep false. False on the first node that fails,
    // and for a subtree deeper than a file may hold (10,000 levels).
    bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep) override;

    // Follows arrDir from this node's children: each entry is a child's node
    // name (bByName) or node index; the first match in child order wins.
    // Returns the node reached, or null.
    virtual CXMLBase* GetItemsByDir(CStringArray& arrDir, bool bByName);
    // Appends pNode as last child and owns it. False for null or a node that
    // already has a parent. When no memory is obtained (std::bad_alloc) nothing
    // is added and the caller still owns pNode.
    virtual bool Add(CXMLBase* pNode);
    // Detaches child pNode (deleting it when bDelete). False when not a child.
    virtual bool Remove(CXMLBase* pNode, bool bDelete);
    // A new iterator over the children; null only when no memory is obtained.
    virtual CXMLIterator* CreateIterator() const;
    // Records of every node of the subtree below this node, in pre-order
    // (this node itself not included); the caller owns array and records.
    virtual CCpsIndexAry* CreateIndexAry();
    // Appends records for the subtree below this node at level nLevel + 1 and
    // deeper to pAry; returns the number of records added.
    virtual int CreIndex(int nLevel, CCpsIndexAry* pAry);
    // Deep copy of this node and its subtree, of the same class, without a
    // parent; null when no memory is obtained.
    virtual CXMLBase* Clone();
    // Deletes an iterator made by CreateIterator and nulls the pointer.
    virtual void DeleteIterator(CXMLIterator*& pIter) const;
    // True when a child has node index strIndex / node name strName.
    virtual bool IsIndexRepeat(const CString& strIndex);
    virtual bool IsNameRepeat(const CString& strName);
    // A node name that no child has: strName when free and not empty, else
    // strName + "1", "2", ... the first free (docs/file-format.md). With bFlag
    // the numbered form is used even when strName itself is free. Never empty.
    virtual CString GetUniqueName(const CString& strName, bool bFlag);
    // Same as GetUniqueName(strName, false).
    virtual CString GetUniqueName(const CString& strName);
    // A node index that no child has: one more than the largest all-digit
    // index of the children, "1" when there is none.
    virtual CString GetUniqueIndex();

    // Non-virtual helpers.
    int GetChildCount() const;
    CXMLBase* GetChildAt(int nIndex) const;
    // First child in child order with node name strName, or null. Indexed.
    CXMLBase* FindChildByName(const CString& strName) const;

protected:
    CXMLComposite();

private:
    struct CChildren;
    CChildren* m_pChildren = nullptr;
    friend class CXMLBase;
    // Fills nodes as a file is read (see CXMLBase).
    friend class Trelis::CNodeBuilder;

    // Deletes every child and its subtree, without recursion; allocates nothing.
    void DeleteChildren();
    // Appends without the checks of Add (for nodes just made by this library).
    // When no memory is obtained nothing is added and the caller keeps pNode.
    void AddChild(CXMLBase* pNode);
    // Keeps the name index right while child pNode is renamed.
    void ChildRenaming(CXMLBase* pNode, const CString& strNew);
    // A child's node index changed: the known largest index is stale.
    void ChildIndexChanged();
    // Moves fields and children of pFrom into this node; pFrom keeps this
    // node's former content.
    void SwapContent(CXMLComposite* pFrom);
};

// Holds an iterator made by CreateIterator and hands it back when the scope
// is left, an exception (no memory) included. Get() is null when none was made.
class CXMLIteratorHolder {
public:
    explicit CXMLIteratorHolder(const CXMLComposite& owner) : m_owner(owner), m_pIter(owner.CreateIterator())
    {
    }
    ~CXMLIteratorHolder()
    {
        if (m_pIter != nullptr) m_owner.DeleteIterator(m_pIter);
    }
    CXMLIteratorHolder(const CXMLIteratorHolder&) = delete;
    CXMLIteratorHolder& operator=(const CXMLIteratorHolder&) = delete;

    CXMLIterator* Get() const { return m_pIter; }

private:
    const CXMLComposite& m_owner;
    CXMLIterator* m_pIter;
};
