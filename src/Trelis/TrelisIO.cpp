/*
 * Moves node content between the tree and its file form for the readers and the writer. On
 * loading, attribute names are looked up in the rule tables, CreateForClass makes a node for a
 * class index, and StoreOwn puts the collected texts into it. On saving, SaveDeep writes the top
 * node with WriteOwn and then walks the tree in a loop, calling Serialize on each node below and
 * closing its element when the walk leaves it. Loading and saving work on the load or save active
 * for the document and answer false when there is none.
 */
#include "Trelis/TrelisIO.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#include "Trelis/CTreeWalk.h"
#include "Trelis/CXMLUnknown.h"
#include "Trelis/ClassLookup.h"
#include "Trelis/DocContext.h"
#include "Trelis/NodeState.h"

using trelis_impl::CLoadDoc;
using trelis_impl::CSaveDoc;

namespace {

using CFieldRule = CTrelisIO::CFieldRule;

// A plain name and its "-hex" twin fill the same field and differ only in the flag, so a reader
// handles both in one place.
constexpr CFieldRule kNodeFields[] = {
    {"class", CTrelisIO::kClass, false},         {"name", CTrelisIO::kName, false},
    {"index", CTrelisIO::kIndex, false},         {"item", CTrelisIO::kItem, false},
    {"value", CTrelisIO::kValue, false},         {"delib-qd", CTrelisIO::kDeLibQD, false},
    {"delib-de", CTrelisIO::kDeLibDE, false},    {"class-hex", CTrelisIO::kClass, true},
    {"name-hex", CTrelisIO::kName, true},        {"index-hex", CTrelisIO::kIndex, true},
    {"item-hex", CTrelisIO::kItem, true},        {"value-hex", CTrelisIO::kValue, true},
    {"delib-qd-hex", CTrelisIO::kDeLibQD, true}, {"delib-de-hex", CTrelisIO::kDeLibDE, true},
    {"format", CTrelisIO::kFormat, false}};

constexpr CFieldRule kAttFields[] = {
    {"name", 0, false}, {"value", 1, false}, {"name-hex", 0, true}, {"value-hex", 1, true}};
constexpr CFieldRule kDataFields[] = {{"value", 0, false}, {"value-hex", 0, true}};

template <size_t N>
const CFieldRule* FindRule(const CFieldRule (&arrRules)[N], std::string_view name)
{
    // The first letters are compared before the whole names, which spares most of the string
    // comparisons. The test for an empty name must come first, as name[0] would otherwise read
    // outside the view. The answer points into a constant table and stays valid.
    for (const CFieldRule& rule : arrRules)
        if (!name.empty() && rule.m_pszName[0] == name[0] && name == rule.m_pszName) return &rule;
    return nullptr;
}

// Whether no two of arrNames are equal, in time linear in their number: the
// names are dealt by their hash into parts small enough that each part's
// table of open addressing (at most half full, each slot a name's index and
// more bits of its hash) stays in the cache; another name is looked at only
// when those bits match too.
bool NoRepeats(const std::vector<std::string_view>& arrNames)
{
    struct CHashed {
        std::size_t m_nHash;
        std::uint32_t m_nIndex;
    };
    // Equal names have equal hashes, so they land in the same part and each part can be checked
    // alone. 10000 names give 4 parts of about 2500 names each.
    const std::size_t nNames = arrNames.size();
    std::size_t nParts = 1;
    while (nParts * 4096 < nNames) nParts *= 2;
    constexpr int kPartShift = 20;  // above every bit a part's slot takes
    const std::hash<std::string_view> hash;
    std::vector<std::size_t> arrHashes(nNames);
    // Each part's count is kept one place further on, so that the running sum turns counts into
    // starts: with 3 and 5 names in two parts, {0, 3, 5} becomes {0, 3, 8}. Part n then runs from
    // arrStart[n] up to arrStart[n + 1].
    std::vector<std::size_t> arrStart(nParts + 1, 0);
    for (std::size_t i = 0; i < nNames; ++i) {
        arrHashes[i] = hash(arrNames[i]);
        ++arrStart[((arrHashes[i] >> kPartShift) & (nParts - 1)) + 1];
    }
    for (std::size_t n = 0; n < nParts; ++n) arrStart[n + 1] += arrStart[n];
    std::vector<CHashed> arrDealt(nNames);
    // A copy that moves on as names are dealt; arrStart itself must stay as it is, since the check
    // of the parts reads its bounds.
    std::vector<std::size_t> arrNext(arrStart.begin(), arrStart.end() - 1);
    for (std::size_t i = 0; i < nNames; ++i)
        arrDealt[arrNext[(arrHashes[i] >> kPartShift) & (nParts - 1)]++] = {arrHashes[i],
                                                                            static_cast<std::uint32_t>(i)};
    std::vector<std::uint64_t> arrSlots;  // (hash bits << 32) | (index + 1); 0 for free
    for (std::size_t nPart = 0; nPart < nParts; ++nPart) {
        const std::size_t nCount = arrStart[nPart + 1] - arrStart[nPart];
        // With at least twice as many slots as names a free slot is always left, which is what
        // ends the probing below. The number is a power of two so that a mask can replace the
        // remainder: 2500 names get 8192 slots.
        std::size_t nSlots = 64;
        while (nSlots < 2 * nCount) nSlots *= 2;
        // Clears the table of the part before; an index left over from it would be compared as if
        // it belonged here.
        arrSlots.assign(nSlots, 0);
        for (std::size_t k = arrStart[nPart]; k < arrStart[nPart + 1]; ++k) {
            const CHashed& entry = arrDealt[k];
            // The bits that the slot and the part did not take.
            const std::uint64_t nHash = entry.m_nHash;
            const std::uint64_t nTag = sizeof(std::size_t) > 4 ? nHash & 0xFFFFFFFF00000000ull : nHash << 32;
            std::size_t nSlot = entry.m_nHash & (nSlots - 1);
            for (; arrSlots[nSlot] != 0; nSlot = (nSlot + 1) & (nSlots - 1)) {
                const std::uint64_t nSlotValue = arrSlots[nSlot];
                // Different names can share these hash bits, so only the comparison of the texts
                // proves a repeat.
                if ((nSlotValue & 0xFFFFFFFF00000000ull) == nTag &&
                    arrNames[static_cast<std::uint32_t>(nSlotValue) - 1] == arrNames[entry.m_nIndex])
                    return false;
            }
            // The index is stored plus one, so that a taken slot is never 0, even for the first
            // name with all its upper hash bits zero.
            arrSlots[nSlot] = nTag | (static_cast<std::uint64_t>(entry.m_nIndex) + 1);
        }
    }
    return true;
}

}  // namespace

// The same name can be known in one element and not in another: "index" is found for Node and
// gives null for Att. Case matters.
const CTrelisIO::CFieldRule* CTrelisIO::FindField(EElement eElement, std::string_view name)
{
    switch (eElement) {
        case EElement::Node:
            return FindRule(kNodeFields, name);
        case EElement::Att:
            return FindRule(kAttFields, name);
        case EElement::Data:
            return FindRule(kDataFields, name);
    }
    return nullptr;
}

// Names sit at the even places of the pack.
bool CTrelisIO::AttNamesUnique(const CTextPack& atts)
{
    // The views point into atts, which has to outlive them. The loop steps by two, so the pack
    // must hold an even number of texts.
    std::vector<std::string_view> arrNames;
    arrNames.reserve(atts.Count() / 2);
    for (auto it = atts.begin(); it != atts.end(); ++it, ++it) arrNames.push_back(*it);
    // For 16 names comparing all pairs takes at most 120 comparisons and needs none of the tables
    // of NoRepeats.
    if (arrNames.size() <= 16) {
        for (size_t i = 0; i < arrNames.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (arrNames[i] == arrNames[j]) return false;
        return true;
    }
    return NoRepeats(arrNames);
}

// Replaces all that the node itself holds, and leaves its children alone. The texts are moved out
// of arrFields and the two packs, so the caller must not count on their content afterwards.
void CTrelisIO::StoreOwn(CXMLBase& rNode, std::string (&arrFields)[kFieldCount], CTextPack&& atts,
                         CTextPack&& data)
{
    // Every block is made before the node changes.
    CXMLBase::CExtra extra;
    extra.m_atts = std::move(atts);
    extra.m_data = std::move(data);
    // Both texts are stored as soon as one is set, an empty one included, because WriteOwn reads
    // the pack as exactly two entries.
    if (!arrFields[kDeLibQD].empty() || !arrFields[kDeLibDE].empty()) {
        CTextPack::CBuilder deLib;
        deLib.Add(arrFields[kDeLibQD]);
        deLib.Add(arrFields[kDeLibDE]);
        extra.m_deLib = deLib.Build();
    }
    std::unique_ptr<CXMLBase::CExtra> pExtra;
    // A node that already has a CExtra gets a new one even when there is nothing to store;
    // otherwise its old attributes and data would survive the load.
    if (!extra.IsEmpty() || rNode.m_pExtra != nullptr)
        pExtra = std::make_unique<CXMLBase::CExtra>(std::move(extra));
    rNode.AssignNodeName(CString(std::move(arrFields[kName])));
    rNode.AssignNodeIndex(CString(std::move(arrFields[kIndex])));
    rNode.m_strItemName = CString(std::move(arrFields[kItem]));
    rNode.m_strItemVal = CString(std::move(arrFields[kValue]));
    // Null here means that the node had no CExtra before and needs none now.
    if (pExtra == nullptr) return;
    CXMLBase::CExtra* pOld = rNode.m_pExtra;
    rNode.m_pExtra = pExtra.release();
    delete pOld;
}

void CTrelisIO::ClearChildren(CXMLComposite& rNode) { rNode.DeleteChildren(); }

void CTrelisIO::AppendChild(CXMLComposite& rParent, CXMLBase* pChild) { rParent.AddChild(pChild); }

void CTrelisIO::SwapContent(CXMLComposite& rInto, CXMLComposite& rFrom) { rInto.SwapContent(&rFrom); }

bool CTrelisIO::ReadOwn(CXMLBase& rNode, void* pElem, CLoadDoc* pLoad)
{
    return pLoad != nullptr && pLoad->ReadOwn(rNode, pElem);
}

// Fills rTop from the element pElem through the load active for pDoc.
bool CTrelisIO::LoadDeep(CXMLComposite& rTop, void* pElem, CDomDocument* pDoc)
{
    CLoadDoc* pLoad = CLoadDoc::Active(pDoc);
    return pLoad != nullptr && pLoad->LoadDeep(rTop, pElem);
}

namespace {

// The node factories answer null when there is no memory: an open must then
// fail as out of memory, not as a file whose class makes no node.
CXMLBase* MadeOrThrow(CXMLBase* pNode)
{
    if (pNode == nullptr) throw std::bad_alloc();
    return pNode;
}

}  // namespace

// A registered class makes its own object, an empty class index a plain composite, and any other
// index a CXMLUnknown made with that index. Null means that the class is registered but gives no
// node; lack of memory is thrown as std::bad_alloc instead.
CXMLBase* CTrelisIO::CreateForClass(const CString& strClassIndex)
{
    const ClassType* pType = trelis_impl::FindClassType(strClassIndex.View());
    if (pType != nullptr && pType->m_pRuntimeClass != nullptr) {
        const CRuntimeClass* pClass = pType->m_pRuntimeClass;
        // Asked before the call, so that a null from CreateObject can be taken for lack of memory
        // and not for a class that cannot be created.
        if (pClass->m_pfnCreateObject == nullptr) return nullptr;
        CObject* pObject = pClass->CreateObject();
        if (pObject == nullptr) throw std::bad_alloc();
        CXMLBase* pNode = KindCast<CXMLBase>(pObject);
        // The object is of a class that is no node. Nothing else holds it yet, so it is deleted
        // here.
        if (pNode == nullptr) delete pObject;
        return pNode;
    }
    if (strClassIndex.IsEmpty()) return MadeOrThrow(static_cast<CXMLBase*>(CXMLComposite::CreateObject()));
    return MadeOrThrow(CXMLUnknown::Make(strClassIndex));
}

// Begins the node's element and writes what the node itself holds, but does not end the element:
// the children go inside it, and SaveDeep calls EndNode when the walk leaves the node.
bool CTrelisIO::WriteOwn(CXMLBase& rNode, CSaveDoc& rSave)
{
    CXMLWriter& writer = rSave.m_writer;
    writer.BeginNode();
    // Only the root of the save carries the format mark.
    if (&rNode == rSave.m_pRoot) writer.Attribute("format", "1");
    CString strClass = rNode.GetClassIndex();
    writer.Attribute("class", strClass.View());
    writer.Attribute("name", rNode.m_strNodeName.View());
    writer.Attribute("index", rNode.m_strNodeIndex.View());
    writer.Attribute("item", rNode.m_strItemName.View());
    writer.Attribute("value", rNode.m_strItemVal.View());
    const CXMLBase::CExtra* pExtra = rNode.m_pExtra;
    if (pExtra == nullptr) return !writer.Failed();
    // These two are attributes of the node's own element, so they come before the attribute texts
    // and the data list.
    if (!pExtra->m_deLib.IsEmpty()) {
        auto it = pExtra->m_deLib.begin();
        writer.Attribute("delib-qd", *it);
        writer.Attribute("delib-de", *++it);
    }
    // Name and text alternate in the pack; the iterator moves once inside the body and once in the
    // loop's head.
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

// Uses a walk instead of recursion, so the depth of the tree does not use up the call stack. False
// means that there is no active save, that a node could not be written, that the tree is too deep
// or that the writer failed.
bool CTrelisIO::SaveDeep(CXMLComposite& rTop, CDomDocument* pDoc)
{
    CSaveDoc* pSave = CSaveDoc::Active(pDoc);
    if (pSave == nullptr) return false;
    CXMLWriter& writer = pSave->m_writer;
    if (!WriteOwn(rTop, *pSave)) return false;
    for (CTreeWalk walk(rTop); !writer.Failed() && walk.Next();) {
        if (!walk.IsEnter()) {
            writer.EndNode();
            continue;
        }
        // The top node was written before the loop, so entering it writes nothing more.
        if (walk.Depth() == 0) continue;
        CXMLBase& node = walk.Current();
        // Serialize has to leave exactly one more element open than before: with 3 open, 4 must be
        // open after it. Any other number would make the later EndNode calls close the wrong
        // elements.
        int nOpen = writer.OpenNodes();
        CDomNode pNode;
        if (!node.Serialize(pNode, pDoc, false, false) || writer.OpenNodes() != nOpen + 1) {
            pSave->SetError("a node of class '" + node.GetClassIndex().Str() + "' could not be written");
            return false;
        }
        // The top has depth 0 and is level 1, so the children of a node at depth d are on level d
        // + 2. With a limit of 10000, a node at depth 9998 may have children and one at 9999 may
        // not. The test is made at the parent, before any child that is too deep is written.
        const CXMLComposite* pComposite = KindCast<CXMLComposite>(&node);
        if (pComposite != nullptr && pComposite->GetChildCount() > 0 &&
            walk.Depth() + 2 > trelis_impl::kMaxDepth) {
            pSave->SetError("the tree is deeper than " + std::to_string(trelis_impl::kMaxDepth) +
                            " levels, more than a file may hold");
            return false;
        }
    }
    // The loop also stops when the writer fails, so its end alone does not mean that the whole
    // tree was written.
    return !writer.Failed();
}
