/*
 * Makes the trees that the Trelis tests save, open and compare, and turns a tree into text so that
 * two can be compared as strings. The ClassTypeInit objects take up the node classes during static
 * initialization, before any test runs. BuildSample carries the texts of HardTexts into the nodes,
 * and Dump writes a tree out through DumpOne and Hex. The counters and the header text of
 * CTestRoot are static, so they are shared by all roots and add up from one test to the next.
 */
#include "TrelisTestNodes.h"

#include <cstdio>
#include <vector>

#include "common/TestUtil.h"

IMPLEMENT_DYNCREATE(CTestRoot, CXMLComposite)
IMPLEMENT_DYNCREATE(CTestFold, CXMLComposite)
IMPLEMENT_DYNCREATE(CTestItem, CXMLComposite)
IMPLEMENT_DYNCREATE(CTestLeaf, CXMLBase)

int CTestRoot::s_nLoads = 0;
int CTestRoot::s_nSaves = 0;
CString CTestRoot::s_strHeader;

// The base class runs first, so that on a load GetAttText asks a node that has already been read.
// Its result is only passed on: a failed load or save is counted too.
bool CTestRoot::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep)
{
    bool bOk = CXMLComposite::Serialize(pNode, pDoc, bLoad, bDeep);
    if (bLoad) {
        ++s_nLoads;
        GetAttText("header", s_strHeader);
    } else {
        ++s_nSaves;
    }
    return bOk;
}

namespace {
ClassType g_rootType{trelistest::kRootClass, &CTestRoot::classCTestRoot, nullptr};
ClassType g_foldType{trelistest::kFoldClass, &CTestFold::classCTestFold, nullptr};
ClassType g_itemType{trelistest::kItemClass, &CTestItem::classCTestItem, nullptr};
ClassType g_leafType{trelistest::kLeafClass, &CTestLeaf::classCTestLeaf, nullptr};
// Objects of one source file are initialized in the order they are written, so these must stay
// below the types whose addresses they take.
ClassTypeInit g_rootInit(&g_rootType);
ClassTypeInit g_foldInit(&g_foldType);
ClassTypeInit g_itemInit(&g_itemType);
ClassTypeInit g_leafInit(&g_leafType);

using trelistest::Hex;

// Texts are written as hex so that a space, line break or NUL inside one cannot be taken for the
// layout of the line.
void DumpOne(CXMLBase* pNode, int nDepth, std::string& strOut)
{
    strOut += std::to_string(nDepth) + " " + pNode->GetRuntimeClass()->m_lpszClassName +
              " class=" + Hex(pNode->GetClassIndex()) + " name=" + Hex(pNode->GetNodeName()) +
              " index=" + Hex(pNode->GetNodeIndex()) + " item=" + Hex(pNode->GetItemName()) +
              " value=" + Hex(pNode->GetItemVal());
    CString strQD, strDE;
    pNode->GetDefDeLibCode(strQD, true);
    pNode->GetDefDeLibCode(strDE, false);
    strOut += " qd=" + Hex(strQD) + " de=" + Hex(strDE);
    CStringArray arrData;
    pNode->GetDataList(arrData);
    // An empty entry still writes " v=", so a lost or added empty entry changes the dump.
    for (const CString& str : arrData) strOut += " v=" + Hex(str);
    strOut += "\n";
}
}  // namespace

namespace trelistest {

std::string Hex(const CString& str)
{
    std::string strOut;
    char sz[4];
    // The loop variable must be unsigned: 0x81 then prints as "81", where a negative char would be
    // widened to FFFFFF81 and cut off by the small buffer.
    for (unsigned char c : str.Str()) {
        std::snprintf(sz, sizeof sz, "%02X", c);
        strOut += sz;
    }
    return strOut;
}

std::string Dump(CXMLBase* pNode)
{
    std::string strOut;
    DumpOne(pNode, 0, strOut);
    CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pNode);
    if (pComposite == nullptr) return strOut;
    // The array and its entries are freed here, but the nodes they point to stay with the tree.
    CCpsIndexAry* pAry = pComposite->CreateIndexAry();
    for (int i = 0; i < pAry->GetSize(); ++i) {
        DumpOne(pAry->GetAt(i)->m_pNode, pAry->GetAt(i)->m_nLevel, strOut);
        delete pAry->GetAt(i);
    }
    delete pAry;
    return strOut;
}

const std::vector<std::string>& HardTexts()
{
    // Built on the first call and kept, so the reference stays valid. A text with a NUL needs its
    // length given: "nul\0byte" is 8 bytes, but would end after 3 without it.
    static const std::vector<std::string> s_texts = {
        "",
        "plain",
        "tab\there",
        "cr\rlf\ncrlf\r\n",
        "<&>\"'",
        "&amp; &#65; &lt;",
        "  leading and trailing  ",
        " ",
        kaqvtest::Gbk("中文名称"),
        std::string("\x95\x5C", 2) + "\\" + std::string("\x95\x7C", 2) +
            "|",  // GBK characters ending in 0x5C and 0x7C
        std::string("ctl\x01\x1F", 5),
        std::string("nul\0byte", 8),
        std::string("half\x81", 5),  // a lead byte without its trail
        std::string("\x80\xFF", 2),  // bytes that start no GBK character
        std::string("del\x7F", 4),
        "]]> --> <!-- ?>",
    };
    return s_texts;
}

void BuildSample(CTestRoot& rRoot)
{
    rRoot.SetNodeName("Root");
    rRoot.SetAttText("header", kaqvtest::Gbk("工程").c_str());
    CTestFold* pData = AddNode<CTestFold>(&rRoot, "Data", "1");
    const auto& arrTexts = HardTexts();
    for (size_t i = 0; i < arrTexts.size(); ++i) {
        // The length is passed so that an embedded NUL survives. AddNode goes through c_str() and
        // would cut "nul\0byte" to "nul", which is why the setters below write the name again in
        // full.
        CString strText(arrTexts[i].data(), static_cast<int>(arrTexts[i].size()));
        CTestFold* pFold = AddNode<CTestFold>(pData, "F" + std::to_string(i), std::to_string(i + 1));
        CTestItem* pItem = AddNode<CTestItem>(pFold, arrTexts[i], std::to_string(i));
        pItem->SetNodeName(strText);
        pItem->SetNodeIndex(strText);
        pItem->SetItemName(strText);
        pItem->SetItemVal(strText);
        pItem->SetDefDeLibCode(strText, true);
        // The prefix keeps the two codes different, so a mix-up of them shows.
        pItem->SetDefDeLibCode(CString("de") + strText, false);
        pItem->SetAttText(CString("a") + strText, strText);
        pItem->SetAttText("second", strText);
        CStringArray arrData;
        arrData.Add(strText);
        // An empty entry between two equal ones shows whether empty or repeated entries get
        // dropped.
        arrData.Add("");
        arrData.Add(strText);
        pItem->SetDataList(arrData);
        CTestLeaf* pLeaf = static_cast<CTestLeaf*>(CTestLeaf::CreateObject());
        pLeaf->SetNodeName("leaf");
        pLeaf->SetItemVal(strText);
        pItem->Add(pLeaf);
    }
}

// With nDepth 0 this returns pTop itself; with 3 it adds nodes of index 0, 1 and 2, each inside
// the one before, and returns the last.
CXMLComposite* BuildChain(CXMLComposite* pTop, int nDepth)
{
    CXMLComposite* pNode = pTop;
    for (int i = 0; i < nDepth; ++i) pNode = AddNode<CTestFold>(pNode, "d", std::to_string(i));
    return pNode;
}

}  // namespace trelistest
