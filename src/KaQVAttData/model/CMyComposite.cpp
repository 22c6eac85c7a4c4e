#include "KaQVAttData/model/CMyComposite.h"

#include <string>

#include "KaQVAttData/model/CAttDataItem.h"
#include "KaQVAttData/model/NodeClassImpl.h"

KAQV_IMPLEMENT_NODE_CLASS(CMyComposite, "CMyComposite", "", nullptr)

CMyComposite::CMyComposite() = default;

CMyComposite::~CMyComposite() = default;

// Depth first and in child order, each sub-folder completely before the next
// sibling; nothing below an item or a node of another kind is looked at, so
// every node whose children are walked is a folder. The one path buffer grows
// by a folder's name when the folder is entered and loses it when the folder
// is left (a copy per level would cost the square of the depth).
void CMyComposite::CollectItemPaths(CString strFolderPath, CStringArray& arrItems)
{
    std::string& strPath = strFolderPath.Str();
    int nFolderDepth = 0;  // of the deepest folder whose name ends the buffer
    for (CTreeWalk walk(*this); walk.Next();) {
        if (walk.Depth() == 0) continue;
        CXMLBase& node = walk.Current();
        if (!walk.IsEnter()) {
            if (walk.Depth() == nFolderDepth) {
                strPath.resize(strPath.size() - node.NodeName().Str().size() - 1);
                --nFolderDepth;
            }
            continue;
        }
        if (KindCast<KAQV::CAttDataItem>(&node) != nullptr) {
            arrItems.Add(strFolderPath + "\\" + node.GetNodeName());
            walk.SkipChildren();
            continue;
        }
        if (KindCast<CMyComposite>(&node) == nullptr) {
            walk.SkipChildren();
            continue;
        }
        strPath += '\\';
        strPath += node.NodeName().Str();
        nFolderDepth = walk.Depth();
    }
}
