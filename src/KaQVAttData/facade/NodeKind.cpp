/*
 * Tells a node's kind by trying casts in turn, the first success deciding.
 */
#include "KaQVAttData/facade/NodeKind.h"

#include "KaQVAttData/model/CAttDataFold.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace KAQV {

EModelKind ModelKindOf(const CXMLBase* pNode)
{
    if (KindCast<const CAttDataNode>(pNode) != nullptr) return EModelKind::DataNode;
    if (KindCast<const CAttDataFold>(pNode) != nullptr) return EModelKind::Folder;
    // Tested last, so a data node or folder also passing this cast keeps its own kind.
    if (KindCast<const CMyComposite>(pNode) != nullptr) return EModelKind::Composite;
    return EModelKind::Other;
}

}  // namespace KAQV
