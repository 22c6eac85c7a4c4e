#include "Trelis/TrelisIO.h"

#include <pugixml.hpp>

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "Trelis/CProgress.h"
#include "Trelis/ClassLookup.h"
#include "Trelis/CXMLUnknown.h"
#include "Trelis/DocContext.h"
#include "Trelis/NodeState.h"
#include "Trelis/XmlText.h"

using trelis_impl::CLoadDoc;
using trelis_impl::CSaveDoc;

namespace {

enum EField { kClass, kName, kIndex, kItem, kValue, kDeLibQD, kDeLibDE, kFieldCount, kFormat = kFieldCount };

struct CFieldSpec {
    const char* m_pszName;
    int m_nField;
    bool m_bHex;
};

constexpr CFieldSpec kNodeFields[] = {
    {"class", kClass, false},       {"name", kName, false},         {"index", kIndex, false},
    {"item", kItem, false},         {"value", kValue, false},       {"delib-qd", kDeLibQD, false},
    {"delib-de", kDeLibDE, false},  {"class-hex", kClass, true},    {"name-hex", kName, true},
    {"index-hex", kIndex, true},    {"item-hex", kItem, true},      {"value-hex", kValue, true},
    {"delib-qd-hex", kDeLibQD, true}, {"delib-de-hex", kDeLibDE, true}, {"format", kFormat, false}};

constexpr CFieldSpec kAttFields[] = {
    {"name", 0, false}, {"value", 1, false}, {"name-hex", 0, true}, {"value-hex", 1, true}};
constexpr CFieldSpec kDataFields[] = {{"value", 0, false}, {"value-hex", 0, true}};

// Names are compared by hand: this runs for every attribute of a file.
bool SameName(const char* pszA, const char* pszB)
{
    while (*pszA != '\0' && *pszA == *pszB) {
        ++pszA;
        ++pszB;
    }
    return *pszA == *pszB;
}

template <size_t N>
const CFieldSpec* FindSpec(const CFieldSpec (&arrSpecs)[N], const char* pszName)
{
    for (const CFieldSpec& spec : arrSpecs)
        if (spec.m_pszName[0] == pszName[0] && SameName(spec.m_pszName, pszName)) return &spec;
    return nullptr;
}

bool Fail(CLoadDoc* pLoad, const char* pAt, std::string strWhy)
{
    if (pLoad != nullptr) pLoad->SetError(pAt, std::move(strWhy));
    return false;
}

// The '<' of an element (its name follows it directly in the parsed buffer).
const char* StartOf(pugi::xml_node elem) { return elem.name() - 1; }

// Where a text node's text is (for a message about it).
const char* TextOf(pugi::xml_node node) { return node.value(); }

bool DecodeField(pugi::xml_attribute attr, bool bHex, std::string& strOut, CLoadDoc* pLoad)
{
    const char* pErrAt = nullptr;
    std::string strWhy;
    bool bOk = bHex ? trelis_impl::DecodeHex(attr.value(), strOut, pErrAt, strWhy)
                    : trelis_impl::DecodeValue(attr.value(), strOut, pErrAt, strWhy);
    if (bOk) return true;
    return Fail(pLoad, pErrAt, "attribute '" + std::string(attr.name()) + "': " + strWhy);
}

// Reads the attributes of an att or v element into arrOut by the specs.
template <size_t N>
bool ReadSmallElement(pugi::xml_node elem, const CFieldSpec (&arrSpecs)[N], std::string* arrOut, CLoadDoc* pLoad)
{
    unsigned nSeen = 0;
    for (pugi::xml_attribute attr = elem.first_attribute(); attr; attr = attr.next_attribute()) {
        const CFieldSpec* pSpec = FindSpec(arrSpecs, attr.name());
        if (pSpec == nullptr)
            return Fail(pLoad, attr.name(), "attribute '" + std::string(attr.name()) + "' is not allowed on <" + elem.name() + ">");
        unsigned nBit = 1u << pSpec->m_nField;
        if ((nSeen & nBit) != 0) return Fail(pLoad, attr.name(), "attribute '" + std::string(attr.name()) + "' given twice");
        nSeen |= nBit;
        if (!DecodeField(attr, pSpec->m_bHex, arrOut[pSpec->m_nField], pLoad)) return false;
    }
    pugi::xml_node child = elem.first_child();
    if (child) return Fail(pLoad, child.type() == pugi::node_element ? StartOf(child) : TextOf(child),
                           std::string("<") + elem.name() + "> must be empty");
    return true;
}

bool NamesEqual(pugi::xml_node elem, const char* pszName) { return SameName(elem.name(), pszName); }

// The first child of pElem after its att and v elements, or null.
pugi::xml_node_struct* FirstNodeChild(pugi::xml_node_struct* pElem)
{
    pugi::xml_node child = pugi::xml_node(pElem).first_child();
    while (child && child.type() == pugi::node_element && (NamesEqual(child, "att") || NamesEqual(child, "v")))
        child = child.next_sibling();
    return child.internal_object();
}

// Progress is told every so many nodes, with the place in the file reached.
constexpr unsigned kNodesPerReport = 4096;

void ReportAt(const CLoadDoc& rLoad, pugi::xml_node elem)
{
    if (!elem || elem.type() != pugi::node_element) return;
    CProgress::Report(false, static_cast<unsigned long long>(StartOf(elem) - rLoad.m_pBufStart), rLoad.m_nBufSize);
}

bool IsNodeElement(pugi::xml_node elem) { return elem.type() == pugi::node_element && NamesEqual(elem, "node"); }

bool RefuseChild(CLoadDoc* pLoad, pugi::xml_node child)
{
    if (child.type() != pugi::node_element) return Fail(pLoad, TextOf(child), "text inside a node element");
    return Fail(pLoad, StartOf(child), "<" + std::string(child.name()) + "> is not allowed here");
}

// Names sit at the even places of the pack.
bool AttNamesUnique(const CTextPack& atts)
{
    std::vector<std::string_view> arrNames;
    arrNames.reserve(atts.Count() / 2);
    for (auto it = atts.begin(); it != atts.end(); ++it, ++it) arrNames.push_back(*it);
    if (arrNames.size() <= 16) {
        for (size_t i = 0; i < arrNames.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (arrNames[i] == arrNames[j]) return false;
        return true;
    }
    std::unordered_set<std::string_view> seen;
    for (std::string_view strName : arrNames)
        if (!seen.insert(strName).second) return false;
    return true;
}

}  // namespace

bool CTrelisIO::ReadAttribute(pugi::xml_node_struct* pElem, const char* pszName, CString& strValue)
{
    strValue.Empty();
    std::string strHexName = std::string(pszName) + "-hex";
    for (pugi::xml_attribute attr = pugi::xml_node(pElem).first_attribute(); attr; attr = attr.next_attribute()) {
        bool bPlain = std::strcmp(attr.name(), pszName) == 0;
        if (!bPlain && strHexName != attr.name()) continue;
        return DecodeField(attr, !bPlain, strValue.Str(), nullptr);
    }
    return false;
}

bool CTrelisIO::ReadOwn(CXMLBase& rNode, pugi::xml_node_struct* pElem, CLoadDoc* pLoad)
{
    pugi::xml_node elem(pElem);
    if (!elem || !IsNodeElement(elem)) return Fail(pLoad, elem ? StartOf(elem) : nullptr, "expected a <node> element");
    std::string arrFields[kFieldCount];
    unsigned nSeen = 0;
    for (pugi::xml_attribute attr = elem.first_attribute(); attr; attr = attr.next_attribute()) {
        const CFieldSpec* pSpec = FindSpec(kNodeFields, attr.name());
        if (pSpec == nullptr)
            return Fail(pLoad, attr.name(), "attribute '" + std::string(attr.name()) + "' is not allowed on <node>");
        unsigned nBit = 1u << pSpec->m_nField;
        if ((nSeen & nBit) != 0) return Fail(pLoad, attr.name(), "attribute '" + std::string(attr.name()) + "' given twice");
        nSeen |= nBit;
        if (pSpec->m_nField == kFormat) {
            if (pLoad != nullptr && pElem != pLoad->m_pRoot)
                return Fail(pLoad, attr.name(), "'format' belongs on the root element only");
            continue;
        }
        if (!DecodeField(attr, pSpec->m_bHex, arrFields[pSpec->m_nField], pLoad)) return false;
    }

    // Scratch space of this thread's reads, kept between nodes so that a node
    // costs no allocation beyond its own blocks.
    thread_local CTextPack::CBuilder t_atts;
    thread_local CTextPack::CBuilder t_data;
    thread_local std::string t_value;
    t_atts.Clear();
    t_data.Clear();
    pugi::xml_node child = elem.first_child();
    for (; child && NamesEqual(child, "att"); child = child.next_sibling()) {
        std::string arrAtt[2];
        if (!ReadSmallElement(child, kAttFields, arrAtt, pLoad)) return false;
        if (arrAtt[0].empty()) return Fail(pLoad, StartOf(child), "<att> without a name");
        t_atts.Add(arrAtt[0]);
        t_atts.Add(arrAtt[1]);
    }
    CXMLBase::CExtra extra;
    extra.m_atts = t_atts.Build();
    if (!AttNamesUnique(extra.m_atts)) return Fail(pLoad, StartOf(elem), "two attribute texts of the same name");
    // A text node's name is empty, so the name test alone tells elements apart.
    for (; child && NamesEqual(child, "v"); child = child.next_sibling()) {
        t_value.clear();
        if (!ReadSmallElement(child, kDataFields, &t_value, pLoad)) return false;
        t_data.Add(t_value);
    }
    if (child && !IsNodeElement(child)) return RefuseChild(pLoad, child);
    if (pLoad != nullptr) {
        pLoad->m_pLastRead = pElem;
        pLoad->m_pLastFirstNode = child.internal_object();
    }

    // Every block is made before the node changes.
    extra.m_data = t_data.Build();
    if (!arrFields[kDeLibQD].empty() || !arrFields[kDeLibDE].empty()) {
        CTextPack::CBuilder deLib;
        deLib.Add(arrFields[kDeLibQD]);
        deLib.Add(arrFields[kDeLibDE]);
        extra.m_deLib = deLib.Build();
    }
    CXMLBase::CExtra* pExtra = extra.IsEmpty() && rNode.m_pExtra == nullptr ? nullptr : new CXMLBase::CExtra(std::move(extra));
    rNode.AssignNodeIndex(CString(std::move(arrFields[kIndex])));
    rNode.m_strItemName = CString(std::move(arrFields[kItem]));
    rNode.m_strItemVal = CString(std::move(arrFields[kValue]));
    rNode.AssignNodeName(CString(std::move(arrFields[kName])));
    if (pExtra != nullptr) std::swap(rNode.m_pExtra, pExtra);
    delete pExtra;
    return true;
}

CXMLBase* CTrelisIO::CreateForClass(const CString& strClassIndex)
{
    const ClassType* pType = trelis_impl::FindClassType(strClassIndex.View());
    if (pType != nullptr && pType->m_pRuntimeClass != nullptr) {
        CObject* pObject = pType->m_pRuntimeClass->CreateObject();
        CXMLBase* pNode = KindCast<CXMLBase>(pObject);
        if (pNode == nullptr) delete pObject;
        return pNode;
    }
    if (strClassIndex.IsEmpty()) return static_cast<CXMLBase*>(CXMLComposite::CreateObject());
    return CXMLUnknown::Make(strClassIndex);
}

bool CTrelisIO::LoadDeep(CXMLComposite& rTop, pugi::xml_node_struct* pElem, CDomDocument* pDoc)
{
    CLoadDoc* pLoad = CLoadDoc::Active(pDoc);
    if (!ReadOwn(rTop, pElem, pLoad)) return false;
    rTop.DeleteChildren();
    struct CFrame {
        CXMLComposite* m_pParent;
        pugi::xml_node_struct* m_pNext;
    };
    std::vector<CFrame> arrStack{{&rTop, FirstNodeChild(pElem)}};
    unsigned nUntilReport = kNodesPerReport;
    while (!arrStack.empty()) {
        pugi::xml_node elem(arrStack.back().m_pNext);
        if (--nUntilReport == 0 && pLoad != nullptr) {
            nUntilReport = kNodesPerReport;
            ReportAt(*pLoad, elem);
        }
        if (!elem) {
            arrStack.pop_back();
            continue;
        }
        arrStack.back().m_pNext = elem.next_sibling().internal_object();
        CXMLComposite* pParent = arrStack.back().m_pParent;
        if (!IsNodeElement(elem)) return RefuseChild(pLoad, elem);
        CString strClass;
        ReadAttribute(elem.internal_object(), "class", strClass);
        CXMLBase* pChild = CreateForClass(strClass);
        if (pChild == nullptr) return Fail(pLoad, StartOf(elem), "class '" + strClass.Str() + "' makes no node");
        pParent->AddChild(pChild);
        CDomNode pNode(elem.internal_object());
        if (!pChild->Serialize(pNode, pDoc, true, false))
            return Fail(pLoad, StartOf(elem), "a node of class '" + strClass.Str() + "' refused its element");
        pugi::xml_node_struct* pFirst = pLoad != nullptr && pLoad->m_pLastRead == elem.internal_object()
                                             ? pLoad->m_pLastFirstNode
                                             : FirstNodeChild(elem.internal_object());
        if (pFirst == nullptr) continue;
        CXMLComposite* pComposite = dynamic_cast<CXMLComposite*>(pChild);
        if (pComposite == nullptr) return Fail(pLoad, StartOf(elem), "class '" + strClass.Str() + "' has no children");
        if (static_cast<int>(arrStack.size()) + 2 > trelis_impl::kMaxDepth)
            return Fail(pLoad, StartOf(pugi::xml_node(pFirst)),
                        "nodes nested deeper than " + std::to_string(trelis_impl::kMaxDepth) + " levels");
        arrStack.push_back({pComposite, pFirst});
    }
    return true;
}

bool CTrelisIO::WriteOwn(CXMLBase& rNode, CSaveDoc& rSave)
{
    CXMLWriter& writer = rSave.m_writer;
    writer.BeginNode();
    if (&rNode == rSave.m_pRoot) writer.Attribute("format", "1");
    CString strClass = rNode.GetClassIndex();
    writer.Attribute("class", strClass.View());
    writer.Attribute("name", rNode.m_strNodeName.View());
    writer.Attribute("index", rNode.m_strNodeIndex.View());
    writer.Attribute("item", rNode.m_strItemName.View());
    writer.Attribute("value", rNode.m_strItemVal.View());
    const CXMLBase::CExtra* pExtra = rNode.m_pExtra;
    if (pExtra == nullptr) return !writer.Failed();
    if (!pExtra->m_deLib.IsEmpty()) {
        auto it = pExtra->m_deLib.begin();
        writer.Attribute("delib-qd", *it);
        writer.Attribute("delib-de", *++it);
    }
    for (auto it = pExtra->m_atts.begin(); it != pExtra->m_atts.end(); ++it) {
        std::string_view strName = *it;
        writer.AttText(strName, *++it);
    }
    if (!pExtra->m_data.IsEmpty()) {
        writer.BeginData();
        for (std::string_view str : pExtra->m_data) writer.DataValue(str);
        writer.EndData();
    }
    return !writer.Failed();
}

bool CTrelisIO::SaveDeep(CXMLComposite& rTop, CDomDocument* pDoc)
{
    CSaveDoc* pSave = CSaveDoc::Active(pDoc);
    if (pSave == nullptr) return false;
    CXMLWriter& writer = pSave->m_writer;
    if (!WriteOwn(rTop, *pSave)) return false;
    struct CFrame {
        const CXMLComposite* m_pNode;
        int m_nNext;
    };
    std::vector<CFrame> arrStack{{&rTop, 0}};
    while (!arrStack.empty() && !writer.Failed()) {
        CFrame& frame = arrStack.back();
        if (frame.m_nNext >= frame.m_pNode->GetChildCount()) {
            writer.EndNode();
            arrStack.pop_back();
            continue;
        }
        CXMLBase* pChild = frame.m_pNode->GetChildAt(frame.m_nNext++);
        int nOpen = writer.OpenNodes();
        CDomNode pNode;
        if (!pChild->Serialize(pNode, pDoc, false, false) || writer.OpenNodes() != nOpen + 1) {
            pSave->SetError("a node of class '" + pChild->GetClassIndex().Str() + "' could not be written");
            return false;
        }
        const CXMLComposite* pComposite = dynamic_cast<const CXMLComposite*>(pChild);
        if (pComposite == nullptr || pComposite->GetChildCount() == 0) {
            writer.EndNode();
            continue;
        }
        if (static_cast<int>(arrStack.size()) + 2 > trelis_impl::kMaxDepth) {
            pSave->SetError("the tree is deeper than " + std::to_string(trelis_impl::kMaxDepth) +
                            " levels, more than a file may hold");
            return false;
        }
        arrStack.push_back({pComposite, 0});
    }
    return !writer.Failed();
}
