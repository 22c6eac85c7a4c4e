// The class registry: class index -> run-time class.
//
// A class registers itself by constructing a ClassTypeInit with the address of
// its ClassType record, normally from a static object during the load of its
// library. Reading a file creates each node through the record registered for
// its class index.
#pragma once

#include "Trelis/TrelisExport.h"
#include "platform/CObject.h"

struct ClassType {
    const char* m_lpszClassIndex;    // class index, as written in the file
    CRuntimeClass* m_pRuntimeClass;  // creatable run-time class
    void* m_pReserved;               // zero; not used by the registry
};

class TRELIS_API ClassTypeInit {
public:
    // Registers *pType (kept by address; it must outlive the registry's use).
    // A later registration of the same class index replaces the earlier one.
    explicit ClassTypeInit(ClassType* pType);
};

namespace Trelis {
// The record registered for strClassIndex, or null when none is.
TRELIS_API const ClassType* FindClassType(const char* pszClassIndex);
}  // namespace Trelis
