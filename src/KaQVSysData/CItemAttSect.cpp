/*
 * Converts between a section record and the attribute texts of a node. Shape and material pass
 * through as text, while width, height and the two thicknesses are written as number text and
 * parsed back. An attribute that is missing reads as empty text.
 */
#include <charconv>
#include <system_error>

#include "KaQVSysData/SysNodes.h"
#include "platform/Mbcs.h"

IMPLEMENT_DYNCREATE_NAMED(CItemAttSect, "CItemAttSect", CXMLComposite)

namespace {

// Shortest text that reads back to the same double ("240", "0.1").
CString NumberText(double dValue)
{
    char buf[64];
    // Without a format or precision to_chars gives the shortest round-trip text, whatever the
    // locale, and no double needs as many as 64 characters. It writes no terminating zero, so the
    // length has to come from result.ptr.
    const auto result = std::to_chars(buf, buf + sizeof(buf), dValue);
    return CString(buf, static_cast<int>(result.ptr - buf));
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
    sectInfo.m_dWidth = platform::ParseDouble(ReadText(kAttWidth).View());
    sectInfo.m_dHeight = platform::ParseDouble(ReadText(kAttHeight).View());
    sectInfo.m_dThick1 = platform::ParseDouble(ReadText(kAttThick1).View());
    sectInfo.m_dThick2 = platform::ParseDouble(ReadText(kAttThick2).View());
    sectInfo.m_strMaterial = ReadText(kAttMaterial);
}

void CItemAttSect::SetSectInfo(const SectInfoStruct& sectInfo)
{
    SetAttText(kAttShape, sectInfo.m_strShape);
    SetAttText(kAttWidth, NumberText(sectInfo.m_dWidth));
    SetAttText(kAttHeight, NumberText(sectInfo.m_dHeight));
    SetAttText(kAttThick1, NumberText(sectInfo.m_dThick1));
    SetAttText(kAttThick2, NumberText(sectInfo.m_dThick2));
    SetAttText(kAttMaterial, sectInfo.m_strMaterial);
}
