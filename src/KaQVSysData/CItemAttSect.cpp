#include <charconv>
#include <system_error>

#include "KaQVSysData/SysNodes.h"

IMPLEMENT_DYNCREATE_NAMED(CItemAttSect, "CItemAttSect", CXMLComposite)

namespace {

// Shortest text that reads back to the same double ("240", "0.1").
CString NumberText(double dValue)
{
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof(buf), dValue);
    return CString(buf, static_cast<int>(result.ptr - buf));
}

// Leading blanks and one '+' are skipped; text that does not start with a
// number reads 0.
double ReadNumber(const CString& strText)
{
    std::string_view text = strText.View();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double dValue = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), dValue);
    return result.ec == std::errc() ? dValue : 0.0;
}

}  // namespace

CItemAttSect::CItemAttSect() = default;

CString CItemAttSect::GetClassIndex() { return kClassIndex; }

CObject* CItemAttSect::CreateNew() const { return CreateObject(); }

CString CItemAttSect::ReadText(const char* pszName)
{
    CString strText;
    if (!GetAttText(pszName, strText)) return CString();
    return strText;
}

void CItemAttSect::GetSectInfo(SectInfoStruct& sectInfo)
{
    sectInfo.m_strShape = ReadText(kAttShape);
    sectInfo.m_dWidth = ReadNumber(ReadText(kAttWidth));
    sectInfo.m_dHeight = ReadNumber(ReadText(kAttHeight));
    sectInfo.m_dThick1 = ReadNumber(ReadText(kAttThick1));
    sectInfo.m_dThick2 = ReadNumber(ReadText(kAttThick2));
    sectInfo.m_strMaterial = ReadText(kAttMaterial);
}

void CItemAttSect::SetSectInfo(const SectInfoStruct& sectInfo)
{
    CStringArray arrNames;
    CStringArray arrTexts;
    for (const char* pszName : {kAttShape, kAttWidth, kAttHeight, kAttThick1, kAttThick2, kAttMaterial})
        arrNames.Add(CString(pszName));
    arrTexts.Add(sectInfo.m_strShape);
    for (double dValue : {sectInfo.m_dWidth, sectInfo.m_dHeight, sectInfo.m_dThick1, sectInfo.m_dThick2})
        arrTexts.Add(NumberText(dValue));
    arrTexts.Add(sectInfo.m_strMaterial);
    // All six or none: a record half written would be no record.
    SetAttTexts(arrNames, arrTexts);
}
