// A node read for a class index that nothing registered (private to Trelis):
// a plain composite that keeps the index and writes it back unchanged.
#pragma once

#include "Trelis/CXMLComposite.h"

class CXMLUnknown : public CXMLComposite {
public:
    // A new node for strClassIndex, or null when no memory is obtained.
    static CXMLUnknown* Make(const CString& strClassIndex);

    CString GetClassIndex() override { return m_strClassIndex; }
    // A new, empty node for the same class index.
    CObject* CreateNew() const override { return Make(m_strClassIndex); }

    DECLARE_DYNAMIC(CXMLUnknown)

private:
    CXMLUnknown() = default;
    CString m_strClassIndex;
};
