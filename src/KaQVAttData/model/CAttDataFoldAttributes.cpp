// The colour indexes and quota-library codes of a folder, kept as the folder's
// own attribute texts so that the document loads and saves them with the node.
#include "KaQVAttData/model/CAttDataFold.h"
#include "platform/Mbcs.h"

namespace {

constexpr const char kColorIndex[] = "ColorIndex";
constexpr const char kMainColor[] = "MainColor";
constexpr const char kDeLibCodeQD[] = "DeLibCode_QD";
constexpr const char kDeLibCodeDE[] = "DeLibCode_DE";

// An absent attribute reads as the empty text; the read's result is not needed.
CString ReadText(CAttDataFold& fold, const char* pszName)
{
    CString strText;
    fold.GetAttText(pszName, strText);
    return strText;
}

// Decimal by the rules of atoi, so "007" and "7 " read 7 and "x7" reads 0.
int ReadInt(CAttDataFold& fold, const char* pszName)
{
    return platform::ParseInt(ReadText(fold, pszName).View());
}

void WriteInt(CAttDataFold& fold, const char* pszName, int nValue)
{
    CString strText;
    strText.Format("%d", nValue);
    fold.SetAttText(pszName, strText);
}

}  // namespace

int CAttDataFold::GetColorIndex() { return ReadInt(*this, kColorIndex); }

void CAttDataFold::SetColorIndex(int nColor) { WriteInt(*this, kColorIndex, nColor); }

int CAttDataFold::GetMainColorIndex() { return ReadInt(*this, kMainColor); }

void CAttDataFold::SetMainColorIndex(int nColor) { WriteInt(*this, kMainColor, nColor); }

CString CAttDataFold::GetDeLibCode_QD() { return ReadText(*this, kDeLibCodeQD); }

void CAttDataFold::SetDeLibCode_QD(const CString& strCode) { SetAttText(kDeLibCodeQD, strCode); }

CString CAttDataFold::GetDeLibCode_DE() { return ReadText(*this, kDeLibCodeDE); }

void CAttDataFold::SetDeLibCode_DE(const CString& strCode) { SetAttText(kDeLibCodeDE, strCode); }
