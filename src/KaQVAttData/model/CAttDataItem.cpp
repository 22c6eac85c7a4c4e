#include "KaQVAttData/model/CAttDataItem.h"

#include "KaQVAttData/model/NodeClassImpl.h"
#include "KaQVAttData/model/Texts.h"

namespace KAQV {

// The run-time class name carries no namespace.
KAQV_IMPLEMENT_NODE_CLASS(CAttDataItem, "CAttDataItem", "QV_3_1_4", nullptr)

CAttDataItem::CAttDataItem() { SetItemName(Texts::kItemName); }

CAttDataItem::~CAttDataItem() = default;

}  // namespace KAQV
