#include "Trelis/NodeState.h"

namespace Trelis {

bool FindAtt(const CTextPack& rAtts, std::string_view strName, std::string_view& strText)
{
    for (auto it = rAtts.begin(); it != rAtts.end(); ++it) {
        std::string_view strKey = *it;
        ++it;
        if (strKey == strName) {
            strText = *it;
            return true;
        }
    }
    return false;
}

CTextPack WithAtt(const CTextPack& rAtts, std::string_view strName, std::string_view strText)
{
    CTextPack::CBuilder builder;
    bool bReplaced = false;
    for (auto it = rAtts.begin(); it != rAtts.end(); ++it) {
        std::string_view strKey = *it;
        ++it;
        bool bThis = !bReplaced && strKey == strName;
        builder.Add(strKey);
        builder.Add(bThis ? strText : *it);
        bReplaced = bReplaced || bThis;
    }
    if (!bReplaced) {
        builder.Add(strName);
        builder.Add(strText);
    }
    return builder.Build();
}

CStringArray Unpack(const CTextPack& rPack)
{
    CStringArray arrTexts;
    arrTexts.Reserve(static_cast<int>(rPack.Count()));
    for (std::string_view str : rPack) arrTexts.Add(CString(str));
    return arrTexts;
}

CTextPack PackOf(const CStringArray& arrTexts)
{
    CTextPack::CBuilder builder;
    for (const CString& str : arrTexts) builder.Add(str.View());
    return builder.Build();
}

}  // namespace Trelis
