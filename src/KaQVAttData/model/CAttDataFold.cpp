#include "KaQVAttData/model/CAttDataFold.h"

#include "KaQVAttData/model/NodeClassImpl.h"

// The base lives in this library, so the base-class query is fixed from the start.
KAQV_IMPLEMENT_NODE_CLASS(CAttDataFold, "CAttDataFold", "QV_3_1_1", &CMyComposite::GetThisClass)

CAttDataFold::CAttDataFold() = default;

CAttDataFold::~CAttDataFold() = default;
