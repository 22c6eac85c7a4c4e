// The members every node class of the attribute tree carries: its run-time
// class record, its registry entry and fold type, and dynamic creation.
#pragma once

#include "KaQVAttData/hostlibs/HostLibs.h"

#define KAQV_DECLARE_NODE_CLASS(class_name)                    \
    DECLARE_DYNCREATE(class_name)                              \
    static ClassType* GetClassType() { return &m_pClassType; } \
    CString GetClassIndex() override;                          \
    int GetFoldType() override;                                \
    CObject* CreateNew() const override;                       \
                                                               \
private:                                                       \
    static int m_FoldType;                                     \
    static ClassType m_pClassType;                             \
                                                               \
public:
