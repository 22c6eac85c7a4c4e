// Run-time class records, the kind test and dynamic creation.
//
// A CRuntimeClass record has the seven fields of the host platform's record, in
// the same order. The base-class query is a function so that a record can name
// a base that lives in another shared library.
#pragma once

#include <new>

#include "platform/PlatformExport.h"

class CObject;
class CArchive;      // archive serialization is not used; declared for the vtable
class CDumpContext;  // likewise for the diagnostic dump

struct KAQVPLATFORM_API CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    unsigned int m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();
    CRuntimeClass* m_pNextClass;
    const void* m_pClassInit;

    // New object of the class, or null when the class is not creatable or no
    // memory is obtained.
    CObject* CreateObject() const;
    // True for this class and every class derived from pBase.
    bool IsDerivedFrom(const CRuntimeClass* pBase) const;
};

class KAQVPLATFORM_API CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;
    virtual void Dump(CDumpContext& dc) const;

    // True when the object's class is pClass or derives from it.
    bool IsKindOf(const CRuntimeClass* pClass) const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass() { return &classCObject; }

protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// Kind test, then cast: null when p is null or not of kind T.
template <class T, class U>
T* KindCast(U* p)
{
    return (p != nullptr && p->IsKindOf(T::GetThisClass())) ? static_cast<T*>(p) : nullptr;
}

// The one way a class gets its run-time record: DECLARE_DYNAMIC, or
// DECLARE_DYNCREATE for a class that can be created from its record, in the
// class (they leave the class in its public part); in its source the matching
// IMPLEMENT_ form, all of which come down to IMPLEMENT_RUNTIMECLASS.
#define DECLARE_DYNAMIC(class_name)                                     \
public:                                                                 \
    static CRuntimeClass class##class_name;                             \
    static CRuntimeClass* GetThisClass() { return &class##class_name; } \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The record and GetRuntimeClass. pfnCreate is null for a class that is not
// creatable; pfnBase is the base-class query, or null when it is filled in
// while the library loads (a base whose record lives in another library).
#define IMPLEMENT_RUNTIMECLASS(class_name, name_text, pfnCreate, pfnBase)        \
    CRuntimeClass class_name::class##class_name = {                              \
        name_text, sizeof(class_name), 1, pfnCreate, pfnBase, nullptr, nullptr}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class##class_name; }

// The base-class query of class_name, in the source that defines its record.
#define KAQV_BASE_CLASS_QUERY(class_name, base_class_name) \
    static CRuntimeClass* KaqvBaseClassOf_##class_name() { return base_class_name::GetThisClass(); }

// A class that is not creatable from its record.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    KAQV_BASE_CLASS_QUERY(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, #class_name, nullptr, &KaqvBaseClassOf_##class_name)

// A creatable class; name_text is the run-time class name.
#define IMPLEMENT_DYNCREATE_NAMED(class_name, name_text, base_class_name)         \
    CObject* class_name::CreateObject() { return new (std::nothrow) class_name; } \
    KAQV_BASE_CLASS_QUERY(class_name, base_class_name)                            \
    IMPLEMENT_RUNTIMECLASS(class_name, name_text, &class_name::CreateObject, &KaqvBaseClassOf_##class_name)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    IMPLEMENT_DYNCREATE_NAMED(class_name, #class_name, base_class_name)
