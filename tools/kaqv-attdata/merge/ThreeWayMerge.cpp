/*
 * Pairs the nodes of an edited snapshot with those of a common base, then carries theirs' changes
 * into the live tree of ours. CMatcher writes base numbers into m_nBase of the side nodes it can
 * pair; this has to be done for ours and for theirs before MergeInto, because CMerger builds its
 * two CSideViews from those numbers. The merger decides mostly from the snapshots and edits the
 * live nodes behind m_pNode of ours. Where both sides changed the same thing differently, ours
 * stays and a CConflict is recorded. Moves run before the queued deletions, and deletions before
 * additions.
 */
#include "merge/ThreeWayMerge.h"

#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "text/Encoding.h"

namespace kaqvtool {
namespace {

using COptText = std::optional<std::string>;

const CTreeNode& At(const CTreeSnapshot& tree, int n) { return tree.m_arrNodes[static_cast<size_t>(n)]; }
CTreeNode& At(CTreeSnapshot& tree, int n) { return tree.m_arrNodes[static_cast<size_t>(n)]; }

// Matching one side to the common ancestor.
class CMatcher {
public:
    CMatcher(const CTreeSnapshot& base, CTreeSnapshot& side)
        : m_base(base), m_side(side), m_arrSideOf(base.m_arrNodes.size(), -1)
    {
    }

    void Run()
    {
        if (m_side.m_arrNodes.empty() || m_base.m_arrNodes.empty()) return;
        // The roots are paired whatever their names. Moves are looked for last, because only what
        // MatchBelow leaves unpaired counts as gone from base or new in side.
        Link(0, 0);
        MatchBelow(0);
        MatchMoves();
    }

private:
    void Link(int nSide, int nBase)
    {
        // Both directions are set together: m_nBase is the result callers see, m_arrSideOf tells
        // whether a base node is already claimed. Callers link only unclaimed base nodes, which
        // keeps the pairing one to one.
        At(m_side, nSide).m_nBase = nBase;
        m_arrSideOf[static_cast<size_t>(nBase)] = nSide;
    }

    // Every matched node from nTop on in pre-order gets its children matched.
    void MatchBelow(int nTop)
    {
        std::vector<int> arrStack = {nTop};
        while (!arrStack.empty()) {
            int n = arrStack.back();
            arrStack.pop_back();
            // Below an unmatched node there are no base children to compare with; its descendants
            // stay unmatched unless MatchMoves finds them.
            if (At(m_side, n).m_nBase < 0) continue;
            MatchChildren(n);
            const auto& arrChildren = At(m_side, n).m_arrChildren;
            // Pushed in reverse so that the first child is popped first, which gives pre-order.
            arrStack.insert(arrStack.end(), arrChildren.rbegin(), arrChildren.rend());
        }
    }

    // By name (the k-th child of a name is the k-th of that name), then a
    // child left over by node index: the same node renamed.
    void MatchChildren(int nSide)
    {
        const CTreeNode& side = At(m_side, nSide);
        const auto& arrBase = At(m_base, side.m_nBase).m_arrChildren;
        // The views point into names held by the snapshots, which matching does not change. Base
        // children A, A, B against side children A, A, A: the first two A pair up, the third finds
        // nOccurrence 2 not below 2 and goes to arrLeft.
        std::unordered_map<std::string_view, std::vector<int>> mapByName;
        for (int nBase : arrBase) mapByName[At(m_base, nBase).m_strName.View()].push_back(nBase);
        std::unordered_map<std::string_view, size_t> mapSeen;
        std::vector<int> arrLeft;
        for (int nChild : side.m_arrChildren) {
            std::string_view strName = At(m_side, nChild).m_strName.View();
            size_t nOccurrence = mapSeen[strName]++;
            auto it = mapByName.find(strName);
            // A base child can already be claimed when this runs from MatchMoves: an earlier move
            // may have taken it out of the subtree now being matched.
            if (it != mapByName.end() && nOccurrence < it->second.size() &&
                m_arrSideOf[static_cast<size_t>(it->second[nOccurrence])] < 0) {
                Link(nChild, it->second[nOccurrence]);
                continue;
            }
            arrLeft.push_back(nChild);
        }
        for (int nChild : arrLeft) {
            const CTreeNode& child = At(m_side, nChild);
            if (child.m_strIndex.IsEmpty()) continue;
            for (int nBase : arrBase) {
                const CTreeNode& base = At(m_base, nBase);
                // Example: base has Beam with index 7, side has Girder with index 7 and the same
                // kind. If no side child claimed Beam by name, Girder is linked to it as renamed.
                if (m_arrSideOf[static_cast<size_t>(nBase)] >= 0 || base.m_strIndex != child.m_strIndex ||
                    base.m_nKind != child.m_nKind)
                    continue;
                Link(nChild, nBase);
                break;
            }
        }
    }

    // A subtree no longer where it was, and one of the same name, kind and
    // content that is new: moved.
    void MatchMoves()
    {
        std::unordered_map<std::string, std::vector<int>> mapGone;
        for (size_t n = 1; n < m_base.m_arrNodes.size(); ++n) {
            if (m_arrSideOf[n] < 0) mapGone[MoveKey(m_base.m_arrNodes[n])].push_back(static_cast<int>(n));
        }
        if (mapGone.empty()) return;
        // Side nodes go in pre-order, so the top of a moved subtree is met first and MatchBelow
        // pairs its descendants along with it, instead of each looking for a place of its own.
        for (size_t n = 1; n < m_side.m_arrNodes.size(); ++n) {
            const CTreeNode& side = m_side.m_arrNodes[n];
            if (side.m_nBase >= 0) continue;
            auto it = mapGone.find(MoveKey(side));
            if (it == mapGone.end()) continue;
            for (int nBase : it->second) {
                // Links made here and in MatchBelow do not shrink mapGone, so the claim has to be
                // checked again.
                if (m_arrSideOf[static_cast<size_t>(nBase)] >= 0) continue;
                Link(static_cast<int>(n), nBase);
                MatchBelow(static_cast<int>(n));
                break;
            }
        }
    }

    static std::string MoveKey(const CTreeNode& node)
    {
        // m_nHash covers kind, fields and what lies below, but not the node's own name or index.
        // The name is therefore added, while the index is left out since a move may change it.
        // Hash and kind have a fixed length, so the name cannot blur into them.
        std::string strKey(reinterpret_cast<const char*>(&node.m_nHash), sizeof node.m_nHash);
        strKey += static_cast<char>(node.m_nKind);
        strKey += node.m_strName.Str();
        return strKey;
    }

    const CTreeSnapshot& m_base;
    CTreeSnapshot& m_side;
    std::vector<int> m_arrSideOf;
};

// For one side: its node of each base node, and whether anything in the base node's subtree changed there.
struct CSideView {
    const CTreeSnapshot* m_pTree = nullptr;
    std::vector<int> m_arrOf;        // per base node: the side's node, -1 where deleted
    std::vector<bool> m_arrChanged;  // per base node

    // Base number of the side node's parent. -1 has two meanings: the node is the root, or its
    // parent was added on that side.
    int ParentBase(int nSide) const
    {
        int nParent = At(*m_pTree, nSide).m_nParent;
        return nParent < 0 ? -1 : At(*m_pTree, nParent).m_nBase;
    }
};

CSideView ViewOf(const CTreeSnapshot& base, const CTreeSnapshot& side)
{
    CSideView view;
    view.m_pTree = &side;
    view.m_arrOf.assign(base.m_arrNodes.size(), -1);
    view.m_arrChanged.assign(base.m_arrNodes.size(), false);
    for (size_t n = 0; n < side.m_arrNodes.size(); ++n) {
        int nBase = side.m_arrNodes[n].m_nBase;
        if (nBase >= 0) view.m_arrOf[static_cast<size_t>(nBase)] = static_cast<int>(n);
    }
    // Backwards, because in pre-order children stand after their parent and m_arrChanged of the
    // children must be settled before the parent reads it.
    for (size_t b = base.m_arrNodes.size(); b-- > 0;) {
        const CTreeNode& node = base.m_arrNodes[b];
        int nSide = view.m_arrOf[b];
        bool bChanged = nSide < 0;
        if (!bChanged) {
            const CTreeNode& other = At(side, nSide);
            // The node's own parts: name, index, field hash and place. The root has no place to
            // compare. The order of siblings is not looked at.
            bChanged = other.m_strName != node.m_strName || other.m_strIndex != node.m_strIndex ||
                       other.m_nFields != node.m_nFields ||
                       (b > 0 && view.ParentBase(nSide) != node.m_nParent);
            // A child that is new or came from another parent changes this node too. The base
            // children cannot show that; they show deletions and departures, in the loop after
            // this.
            for (int nChild : other.m_arrChildren) {
                int nChildBase = At(side, nChild).m_nBase;
                bChanged =
                    bChanged || nChildBase < 0 || At(base, nChildBase).m_nParent != static_cast<int>(b);
            }
        }
        for (int nChild : node.m_arrChildren)
            bChanged = bChanged || view.m_arrChanged[static_cast<size_t>(nChild)];
        view.m_arrChanged[b] = bChanged;
    }
    return view;
}

// Absent gives nullopt, which differs from a present but empty value; MergeFields relies on that
// to see added and removed fields.
COptText Find(const CFieldList& arrFields, const std::string& strName)
{
    for (const CField& field : arrFields) {
        if (field.m_strName == strName) return field.m_strValue;
    }
    return std::nullopt;
}

CXMLBase* CopyOf(CXMLBase* pSource)
{
    if (auto* pComposite = KindCast<CXMLComposite>(pSource)) return pComposite->Clone();
    // Held by the smart pointer until CopyData is done, so an object of the wrong kind is freed.
    // On success the caller becomes the owner.
    std::unique_ptr<CObject> pObject(pSource->CreateNew());
    auto* pCopy = KindCast<CXMLBase>(pObject.get());
    if (pCopy == nullptr) return nullptr;
    pCopy->CopyData(pSource);
    static_cast<void>(pObject.release());
    return pCopy;
}

class CMerger {
public:
    CMerger(const CTreeSnapshot& base, const CTreeSnapshot& ours, const CTreeSnapshot& theirs)
        : m_base(base), m_ours(ours), m_theirs(theirs), m_o(ViewOf(base, ours)), m_t(ViewOf(base, theirs))
    {
        // Lets SameAddition get from a live node back to its snapshot entry. Nodes added during
        // the merge are not in this map.
        for (size_t n = 0; n < ours.m_arrNodes.size(); ++n)
            m_mapOurs[ours.m_arrNodes[n].m_pNode] = static_cast<int>(n);
    }

    CMergeResult Run()
    {
        MergeHeader();
        // Base order is pre-order, so a parent is handled before its children. Deletions wait in
        // m_arrDelete until the loop ends: if theirs deleted folder A but moved A\B to C, B must
        // leave A before A is removed. Additions come after that, so that a name freed by a
        // deletion can go to an added node.
        for (size_t b = 0; b < m_base.m_arrNodes.size(); ++b) MergeNode(static_cast<int>(b));
        DeleteQueued();
        for (size_t t = 1; t < m_theirs.m_arrNodes.size(); ++t) AddFromTheirs(static_cast<int>(t));
        return std::move(m_result);
    }

private:
    void Conflict(const CString& strPath, const std::string& strField, COptText strBase, COptText strOurs,
                  COptText strTheirs, std::string strNote = {})
    {
        CConflict& c = m_result.m_arrConflicts.emplace_back();
        c.m_strPath = strPath;
        c.m_strField = strField;
        c.m_strBase = std::move(strBase);
        c.m_strOurs = std::move(strOurs);
        c.m_strTheirs = std::move(strTheirs);
        c.m_strNote = std::move(strNote);
    }

    void MergeHeader()
    {
        CFieldList arrMerged;
        std::vector<CFieldChange> arrChanges;
        for (const CField& field : m_theirs.m_arrHeader) {
            COptText strBase = Find(m_base.m_arrHeader, field.m_strName);
            COptText strOurs = Find(m_ours.m_arrHeader, field.m_strName);
            // Theirs equal to base means theirs changed nothing; theirs equal to ours means both
            // made the same change. Base "1", ours "1", theirs "2" is taken; with ours "3" it is a
            // conflict and ours stays.
            if (strBase == field.m_strValue || strOurs == field.m_strValue) continue;
            if (strOurs != strBase) {
                Conflict(CString(), FieldName(field.m_strName), strBase, strOurs, field.m_strValue);
                m_result.m_arrConflicts.back().m_bHeader = true;
                continue;
            }
            arrMerged.push_back(field);
            ++m_result.m_nTaken;
        }
        WriteHeader(arrMerged);
    }

    void MergeNode(int b)
    {
        const CTreeNode& base = At(m_base, b);
        int o = m_o.m_arrOf[static_cast<size_t>(b)];
        int t = m_t.m_arrOf[static_cast<size_t>(b)];
        // When ours lacks the node, a conflict is reported only if its base parent still exists in
        // ours: once at the top of a deleted subtree, not again for the descendants. b == 0 is
        // tested first because the root's parent is -1.
        bool bTopOfGone = b == 0 || m_o.m_arrOf[static_cast<size_t>(base.m_nParent)] >= 0;
        if (o < 0 && t < 0) return;
        if (o < 0) {
            if (m_t.m_arrChanged[static_cast<size_t>(b)] && bTopOfGone)
                Conflict(m_base.PathOf(b), "node", "", std::nullopt, "changed",
                         "ours deleted it; it stays deleted");
            return;
        }
        if (t < 0) {
            if (b > 0 && m_t.m_arrOf[static_cast<size_t>(base.m_nParent)] < 0)
                return;  // gone with its parent
            // m_arrChanged covers the whole subtree, so a change of ours far below also keeps the
            // node. Descendants theirs deleted along with it return at the check above.
            if (m_o.m_arrChanged[static_cast<size_t>(b)]) {
                Conflict(m_base.PathOf(b), "node", "", "changed", std::nullopt,
                         "theirs deleted it; it is kept");
                return;
            }
            m_arrDelete.push_back(At(m_ours, o).m_pNode);
            ++m_result.m_nTaken;
            return;
        }
        if (!m_t.m_arrChanged[static_cast<size_t>(b)]) return;
        // The parent goes last: MergeParent then carries the merged name and index along and
        // checks both against the siblings at the new place.
        MergeFields(b, o, t);
        MergeIndex(b, o, t);
        MergeName(b, o, t);
        if (b > 0) MergeParent(b, o, t);
    }

    void MergeFields(int b, int o, int t)
    {
        const CTreeNode& base = At(m_base, b);
        const CTreeNode& ours = At(m_ours, o);
        const CTreeNode& theirs = At(m_theirs, t);
        // Equal field hashes spare the reading of three field lists. FieldsOf may read the live
        // node, so ours' list is taken before WriteFields changes it.
        if (theirs.m_nFields == base.m_nFields || theirs.m_nFields == ours.m_nFields) return;
        CFieldList arrBase = m_base.FieldsOf(b);
        CFieldList arrOurs = m_ours.FieldsOf(o);
        CFieldList arrTheirs = m_theirs.FieldsOf(t);
        std::vector<std::string> arrNames;
        std::unordered_set<std::string> setNames;
        // Names from theirs and base suffice: a field only ours has was not touched by theirs. One
        // that base has and theirs lacks was removed by theirs and can become a change with
        // m_bPresent false.
        for (const CFieldList* pList : {&arrTheirs, &arrBase}) {
            for (const CField& field : *pList) {
                if (setNames.insert(field.m_strName).second) arrNames.push_back(field.m_strName);
            }
        }
        std::vector<CFieldChange> arrChanges;
        for (const std::string& strName : arrNames) {
            COptText strBase = Find(arrBase, strName);
            COptText strTheirs = Find(arrTheirs, strName);
            COptText strOurs = Find(arrOurs, strName);
            if (strTheirs == strBase || strTheirs == strOurs) continue;
            if (strOurs != strBase) {
                Conflict(m_base.PathOf(b), FieldName(strName), strBase, strOurs, strTheirs);
                continue;
            }
            arrChanges.push_back({strName, strTheirs.has_value(), strTheirs.value_or(std::string())});
        }
        if (arrChanges.empty()) return;
        WriteFields(ours.m_pNode, ours.m_nKind, arrChanges);
        m_result.m_nTaken += static_cast<int>(arrChanges.size());
    }

    void MergeIndex(int b, int o, int t)
    {
        const CString& strBase = At(m_base, b).m_strIndex;
        const CString& strOurs = At(m_ours, o).m_strIndex;
        const CString& strTheirs = At(m_theirs, t).m_strIndex;
        if (strTheirs == strBase || strTheirs == strOurs) return;
        // A move gives a node a new index where its old one is taken there.
        if (m_t.ParentBase(t) != At(m_base, b).m_nParent) return;
        if (strOurs != strBase) {
            Conflict(m_base.PathOf(b), "index", strBase.Str(), strOurs.Str(), strTheirs.Str());
            return;
        }
        CXMLBase* pNode = At(m_ours, o).m_pNode;
        auto* pParent = KindCast<CXMLComposite>(pNode->GetParent());
        // An index taken by a sibling in the live tree is replaced by a unique one without a
        // conflict, unlike a taken name, which MergeName reports.
        bool bTaken = pParent != nullptr && pParent->IsIndexRepeat(strTheirs);
        pNode->SetNodeIndex(bTaken ? pParent->GetUniqueIndex() : strTheirs);
        ++m_result.m_nTaken;
    }

    void MergeName(int b, int o, int t)
    {
        const CString& strBase = At(m_base, b).m_strName;
        const CString& strOurs = At(m_ours, o).m_strName;
        const CString& strTheirs = At(m_theirs, t).m_strName;
        if (strTheirs == strBase || strTheirs == strOurs) return;
        if (strOurs != strBase) {
            Conflict(m_base.PathOf(b), "name", strBase.Str(), strOurs.Str(), strTheirs.Str());
            return;
        }
        CXMLBase* pNode = At(m_ours, o).m_pNode;
        CString strName = FreeName(KindCast<CXMLComposite>(pNode->GetParent()), strTheirs, pNode);
        if (strName != strTheirs) {
            Conflict(m_base.PathOf(b), "name", strBase.Str(), std::nullopt, strTheirs.Str(),
                     "a sibling holds the name; theirs' named " + ShowName(strName.View()));
        }
        pNode->SetNodeName(strName);
        ++m_result.m_nTaken;
    }

    // strName, or a unique form of it when another child of pParent holds it.
    static CString FreeName(CXMLComposite* pParent, const CString& strName, CXMLBase* pSelf)
    {
        if (pParent == nullptr) return strName;
        CXMLBase* pHolder = pParent->FindChildByName(strName);
        return pHolder == nullptr || pHolder == pSelf ? strName : pParent->GetUniqueName(strName, false);
    }

    void MergeParent(int b, int o, int t)
    {
        int nBaseParent = At(m_base, b).m_nParent;
        int nTheirs = m_t.ParentBase(t);
        int nOurs = m_o.ParentBase(o);
        if (nTheirs == nBaseParent || nTheirs == nOurs) return;
        CString strPath = m_base.PathOf(b);
        if (nOurs != nBaseParent) {
            Conflict(strPath, "parent", m_base.PathOf(nBaseParent).Str(), ParentText(m_ours, o),
                     ParentText(m_theirs, t));
            return;
        }
        CXMLBase* pNode = At(m_ours, o).m_pNode;
        if (nTheirs < 0) {
            // Moved into a node theirs added: it arrives with that node's copy.
            if (m_o.m_arrChanged[static_cast<size_t>(b)]) {
                Conflict(strPath, "parent", m_base.PathOf(nBaseParent).Str(), ParentText(m_ours, o),
                         ParentText(m_theirs, t), "ours changed it; it stays where ours has it");
                return;
            }
            // AddFromTheirs brings this node inside the copy of its new parent, so ours' node has
            // to go or it would be there twice. The copy is counted there, hence no m_nTaken here.
            m_arrDelete.push_back(pNode);
            return;
        }
        int nTarget = m_o.m_arrOf[static_cast<size_t>(nTheirs)];
        auto* pTarget = nTarget < 0 ? nullptr : KindCast<CXMLComposite>(At(m_ours, nTarget).m_pNode);
        // Inside walks the live tree, so moves made earlier in this run count. If theirs moved A
        // into B while ours moved B into A, adding A below B would close a loop; the node stays
        // and a conflict tells it.
        if (pTarget == nullptr || Inside(pTarget, pNode)) {
            Conflict(strPath, "parent", m_base.PathOf(nBaseParent).Str(), ParentText(m_ours, o),
                     ParentText(m_theirs, t), "theirs' new parent is not there in ours; it stays");
            return;
        }
        auto* pParent = KindCast<CXMLComposite>(pNode->GetParent());
        // Detached but not deleted, since the same node is added to pTarget below.
        if (pParent == nullptr || !pParent->Remove(pNode, false)) return;
        // As move puts it: the last child of its new parent, its name and index made free there.
        CString strName = FreeName(pTarget, pNode->NodeName(), nullptr);
        if (strName != pNode->NodeName()) {
            Conflict(strPath, "name", pNode->NodeName().Str(), std::nullopt, pNode->NodeName().Str(),
                     "a sibling at the new place holds the name; theirs' named " + ShowName(strName.View()));
            pNode->SetNodeName(strName);
        }
        // Checked before Add, while the node's own index is not yet among those of pTarget's
        // children.
        if (pTarget->IsIndexRepeat(pNode->NodeIndex())) pNode->SetNodeIndex(pTarget->GetUniqueIndex());
        pTarget->Add(pNode);
        ++m_result.m_nTaken;
    }

    static bool Inside(CXMLBase* pNode, CXMLBase* pAncestor)
    {
        for (CXMLBase* p = pNode; p != nullptr; p = p->GetParent()) {
            if (p == pAncestor) return true;
        }
        return false;
    }

    static std::string ParentText(const CTreeSnapshot& tree, int n)
    {
        int nParent = At(tree, n).m_nParent;
        return nParent < 0 ? std::string() : tree.PathOf(nParent).Str();
    }

    // The queued deletions, but for those inside another one.
    void DeleteQueued()
    {
        // MergeNode queues just the top of a deleted subtree, but MergeParent can queue a node
        // below it: theirs deleted A and moved A\B into a node it added. Removing A takes B along,
        // so B must not be touched afterwards.
        std::unordered_set<CXMLBase*> setQueued(m_arrDelete.begin(), m_arrDelete.end());
        std::vector<CXMLBase*> arrTops;
        for (CXMLBase* pNode : m_arrDelete) {
            bool bInside = false;
            for (CXMLBase* p = pNode->GetParent(); p != nullptr && !bInside; p = p->GetParent())
                bInside = setQueued.count(p) != 0;
            if (!bInside) arrTops.push_back(pNode);
        }
        for (CXMLBase* pNode : arrTops) {
            if (auto* pParent = KindCast<CXMLComposite>(pNode->GetParent())) pParent->Remove(pNode, true);
        }
    }

    void AddFromTheirs(int t)
    {
        const CTreeNode& added = At(m_theirs, t);
        // Only the top of an added subtree passes: the node is new and its parent is matched. New
        // nodes below it arrive with its copy. Run starts at 1, so there is a parent to look at.
        if (added.m_nBase >= 0 || At(m_theirs, added.m_nParent).m_nBase < 0) return;
        int nParentBase = At(m_theirs, added.m_nParent).m_nBase;
        int nTarget = m_o.m_arrOf[static_cast<size_t>(nParentBase)];
        CString strPath = m_theirs.PathOf(t);
        auto* pTarget = nTarget < 0 ? nullptr : KindCast<CXMLComposite>(At(m_ours, nTarget).m_pNode);
        // Below a node ours deleted: the conflict on that node tells it.
        if (pTarget == nullptr) return;
        CXMLBase* pHolder = pTarget->FindChildByName(added.m_strName);
        if (pHolder != nullptr && SameAddition(pHolder, added)) return;
        std::unique_ptr<CXMLBase> pCopy(CopyOf(added.m_pNode));
        if (pCopy == nullptr) throw std::bad_alloc();
        if (pHolder != nullptr) {
            CString strName = pTarget->GetUniqueName(added.m_strName, false);
            Conflict(strPath, "name", std::nullopt, added.m_strName.Str(), added.m_strName.Str(),
                     "both hold a node of this name; theirs' named " + ShowName(strName.View()));
            pCopy->SetNodeName(strName);
        }
        if (pTarget->IsIndexRepeat(pCopy->NodeIndex())) pCopy->SetNodeIndex(pTarget->GetUniqueIndex());
        // pCopy owns the copy until Add accepts it, so a refused copy is freed; after that the
        // tree owns it.
        if (!pTarget->Add(pCopy.get())) return;
        static_cast<void>(pCopy.release());
        ++m_result.m_nTaken;
    }

    // Whether ours added the same node theirs added (same kind and content).
    bool SameAddition(CXMLBase* pHolder, const CTreeNode& added) const
    {
        auto it = m_mapOurs.find(pHolder);
        // A holder the snapshot of ours does not know, such as a copy added earlier in this run,
        // is no addition of ours.
        if (it == m_mapOurs.end()) return false;
        const CTreeNode& ours = At(m_ours, it->second);
        // The lookup in AddFromTheirs already made the names equal. m_nHash leaves out the node's
        // own index, so two additions that differ only there count as the same.
        return ours.m_nBase < 0 && ours.m_nKind == added.m_nKind && ours.m_nHash == added.m_nHash;
    }

    const CTreeSnapshot& m_base;
    const CTreeSnapshot& m_ours;
    const CTreeSnapshot& m_theirs;
    CSideView m_o;
    CSideView m_t;
    std::unordered_map<CXMLBase*, int> m_mapOurs;
    std::vector<CXMLBase*> m_arrDelete;
    CMergeResult m_result;
};

}  // namespace

void MatchToBase(const CTreeSnapshot& base, CTreeSnapshot& side) { CMatcher(base, side).Run(); }

CMergeResult MergeInto(const CTreeSnapshot& base, const CTreeSnapshot& ours, const CTreeSnapshot& theirs)
{
    return CMerger(base, ours, theirs).Run();
}

}  // namespace kaqvtool
