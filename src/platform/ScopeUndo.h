// Undoes a step when the scope is left by an exception (no memory), so that an
// operation either completes or leaves everything as it was. The library
// catches nothing: the undo runs while the exception passes. The undo itself
// must neither allocate nor throw.
#pragma once

#include <utility>

namespace platform {

template <class Undo>
class CScopeUndo {
public:
    explicit CScopeUndo(Undo undo) : m_undo(std::move(undo)) {}
    ~CScopeUndo()
    {
        if (m_bArmed) m_undo();
    }
    CScopeUndo(const CScopeUndo&) = delete;
    CScopeUndo& operator=(const CScopeUndo&) = delete;

    // The step stands: nothing is undone.
    void Keep() { m_bArmed = false; }

private:
    Undo m_undo;
    bool m_bArmed = true;
};

}  // namespace platform
