#include "KaQVAttData/model/CMyComposite.h"

#include <string>

#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/NodeClassImpl.h"

KAQV_IMPLEMENT_NODE_CLASS(CMyComposite, "CMyComposite", "", nullptr)

CMyComposite::CMyComposite() = default;

CMyComposite::~CMyComposite() = default;

// Depth first and in child order, each sub-folder completely before the next
// sibling; nothing below an item or a node of another kind is looked at. The
// one path buffer grows by a folder's name when the folder is entered and
// loses it when the folder is left (a copy per level would cost the square of
// the depth).
void CMyComposite::CollectItemPaths(CString strFolderPath, CStringArray& arrItems)
{
    std::string& strPath = strFolderPath.Str();
    for (CTreeWalk walk(*this); walk.Next();) {
        if (walk.Depth() == 0) continue;
        CXMLBase& node = walk.Current();
        CMyComposite* pFolder = KindCast<CMyComposite>(&node);
        if (!walk.IsEnter()) {
            if (pFolder != nullptr) strPath.resize(strPath.size() - pFolder->NodeName().Str().size() - 1);
            continue;
        }
        if (pFolder == nullptr) {
            if (KindCast<KAQV::CAttDataItem>(&node) != nullptr)
                arrItems.Add(strFolderPath + "\\" + node.GetNodeName());
            walk.SkipChildren();
            continue;
        }
        strPath += '\\';
        strPath += pFolder->NodeName().Str();
    }
}
