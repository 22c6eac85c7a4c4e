// Node classes and helpers for the Trelis tests. The class indexes are the
// tests' own, so that they cannot clash with the classes of the libraries above.
#pragma once

#include <string>
#include <vector>

#include "Trelis/CTopXML.h"
#include "Trelis/CXMLComposite.h"
#include "Trelis/ClassRegistry.h"

namespace trelistest {

constexpr const char* kRootClass = "TT_ROOT";
constexpr const char* kFoldClass = "TT_FOLD";
constexpr const char* kItemClass = "TT_ITEM";
constexpr const char* kLeafClass = "TT_LEAF";

}  // namespace trelistest

// Root: copies its attribute text "header" into a global on every load, even
// when its element fails to read (as a project header must).
class CTestRoot : public CXMLComposite {
    DECLARE_DYNCREATE(CTestRoot)
public:
    CString GetClassIndex() override { return trelistest::kRootClass; }
    CObject* CreateNew() const override { return CreateObject(); }
    bool Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep) override;

    static int s_nLoads;         // calls with bLoad true
    static int s_nSaves;         // calls with bLoad false
    static CString s_strHeader;  // "header" text seen by the last load
};

class CTestFold : public CXMLComposite {
    DECLARE_DYNCREATE(CTestFold)
public:
    CString GetClassIndex() override { return trelistest::kFoldClass; }
    CObject* CreateNew() const override { return CreateObject(); }
};

class CTestItem : public CXMLComposite {
    DECLARE_DYNCREATE(CTestItem)
public:
    CTestItem() { SetItemName("item"); }
    CString GetClassIndex() override { return trelistest::kItemClass; }
    CObject* CreateNew() const override { return CreateObject(); }
};

// A node that cannot have children.
class CTestLeaf : public CXMLBase {
    DECLARE_DYNCREATE(CTestLeaf)
public:
    CString GetClassIndex() override { return trelistest::kLeafClass; }
    CObject* CreateNew() const override { return CreateObject(); }
};

namespace trelistest {

// Adds a child of class T named strName under pParent and returns it.
template <class T>
T* AddNode(CXMLComposite* pParent, const std::string& strName, const std::string& strIndex = "")
{
    T* pNode = static_cast<T*>(T::CreateObject());
    pNode->SetNodeName(strName.c_str());
    pNode->SetNodeIndex(strIndex.c_str());
    pParent->Add(pNode);
    return pNode;
}

// The bytes of str as upper-case hex, two digits a byte.
std::string Hex(const CString& str);

// Every field, attribute text and data entry of the subtree, one node a line,
// bytes of texts as hex: two trees are equal when their dumps are.
std::string Dump(CXMLBase* pNode);

// The texts that must survive a save and an open, GBK and raw bytes among them.
const std::vector<std::string>& HardTexts();

// A root with folders, items and leaves carrying every hard text in every field.
void BuildSample(CTestRoot& rRoot);

// A chain of nDepth nested folders under pTop (pTop not counted); returns the deepest.
CXMLComposite* BuildChain(CXMLComposite* pTop, int nDepth);

}  // namespace trelistest
