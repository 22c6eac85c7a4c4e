// Pre-order walk of a subtree without recursion: every node is entered before
// its children and left after them. The one stack holds a frame per open level
// and grows geometrically, so a walk asks for memory only when a subtree is
// deeper than any before; a chain of any depth walks without using the call
// stack.
//
//     for (CTreeWalk walk(top); walk.Next();)
//         if (walk.IsEnter()) ... walk.Current(), walk.Depth() ...
//
// The tree must not change while it is walked, except below a node that is
// entered and whose children are then passed over with SkipChildren. The walk
// allocates, so it is not for code that must not fail (clean-up, destructors).
#pragma once

#include <type_traits>
#include <vector>

#include "Trelis/CXMLComposite.h"

// How a walk reaches the children of a node, here in child order through
// GetChildCount and GetChildAt. Another order is a class with the same three
// members: Level (default-constructible, moves without throwing), Open, which
// readies a node's level when its children are first asked for, and Next,
// which hands out the next child or null.
template <class Node>
class CChildOrder {
public:
    using Composite =
        typename std::conditional<std::is_const<Node>::value, const CXMLComposite, CXMLComposite>::type;
    struct Level {
        Composite* m_pComposite = nullptr;  // null for a node without children
        int m_nNext = 0;
    };

    void Open(Node& node, Level& level) const { level.m_pComposite = node.AsComposite(); }
    Node* Next(Level& level) const
    {
        if (level.m_pComposite == nullptr || level.m_nNext >= level.m_pComposite->GetChildCount())
            return nullptr;
        return level.m_pComposite->GetChildAt(level.m_nNext++);
    }
};

// Node is CXMLBase (a tree that may be changed through the nodes walked) or
// const CXMLBase.
template <class Node, class Order = CChildOrder<Node>>
class CTreeWalkOf {
public:
    using Level = typename Order::Level;

    // A walk of top and everything below it; the first Next enters top at depth 0.
    explicit CTreeWalkOf(Node& top, Order order = Order()) : m_pTop(&top), m_order(order) {}

    // Moves to the next event; false once top has been left. When no memory
    // is obtained (std::bad_alloc, also from the order's Open) the walk stays
    // where it was.
    bool Next()
    {
        if (m_pTop != nullptr) {
            MakeRoom();
            Push(*m_pTop);
            m_pTop = nullptr;
            return true;
        }
        if (m_arrStack.empty()) return false;
        MakeRoom();
        if (!m_bEnter) {
            m_arrStack.pop_back();
            if (m_arrStack.empty()) return false;
        }
        CFrame& frame = m_arrStack.back();
        if (!frame.m_bSkip) {
            if (!frame.m_bOpen) {
                m_order.Open(*frame.m_pNode, frame.m_level);
                frame.m_bOpen = true;
            }
            if (Node* pChild = m_order.Next(frame.m_level)) {
                Push(*pChild);
                return true;
            }
        }
        m_bEnter = false;
        return true;
    }

    // True when the current event enters Current(), false when it leaves it.
    bool IsEnter() const { return m_bEnter; }
    // The node of the current event.
    Node& Current() const { return *m_arrStack.back().m_pNode; }
    // Levels below top of Current(): 0 for top, 1 for its children.
    int Depth() const { return static_cast<int>(m_arrStack.size()) - 1; }
    // After an enter: the children of Current() are passed over, its leave comes next.
    void SkipChildren() { m_arrStack.back().m_bSkip = true; }
    // The level of Current()'s parent, which handed Current() out; null for top.
    const Level* ParentLevel() const
    {
        return m_arrStack.size() < 2 ? nullptr : &m_arrStack[m_arrStack.size() - 2].m_level;
    }

private:
    struct CFrame {
        explicit CFrame(Node& node) : m_pNode(&node) {}
        Node* m_pNode;
        Level m_level;
        bool m_bOpen = false;
        bool m_bSkip = false;
    };

    // Room for one more frame before anything changes, so that the push
    // itself cannot fail.
    void MakeRoom()
    {
        if (m_arrStack.size() == m_arrStack.capacity()) m_arrStack.reserve(m_arrStack.size() * 2 + 16);
    }
    void Push(Node& node)
    {
        m_arrStack.emplace_back(node);
        m_bEnter = true;
    }

    Node* m_pTop;
    Order m_order;
    std::vector<CFrame> m_arrStack;
    bool m_bEnter = true;
};

using CTreeWalk = CTreeWalkOf<CXMLBase>;
using CConstTreeWalk = CTreeWalkOf<const CXMLBase>;
