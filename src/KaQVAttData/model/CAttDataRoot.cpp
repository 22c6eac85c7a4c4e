#include "KaQVAttData/model/CAttDataRoot.h"

#include <algorithm>
#include <cfloat>

#include "KaQVAttData/model/NodeClassImpl.h"
#include "KaQVAttData/model/Texts.h"
#include "platform/Mbcs.h"

KAQV_IMPLEMENT_NODE_CLASS(CAttDataRoot, "CAttDataRoot", "QV_3_0", nullptr)

CAttDataRoot::CAttDataRoot() = default;

CAttDataRoot::~CAttDataRoot() = default;

namespace {

// The header attributes, in the order they are read and written.
constexpr const char* kQdDeMode = "QdDeMode";
constexpr const char* kCreateVer = "CreateVer";
constexpr const char* kUnit = "unit";
constexpr const char* kElevation = "elevation";

CString FormatLong(long nValue)
{
    CString str;
    str.Format("%ld", nValue);
    return str;
}

// An elevation beyond the float range keeps the largest float of its sign
// (narrowing it as it is would be undefined).
float NarrowToFloat(double dValue)
{
    return static_cast<float>(std::clamp(dValue, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

CString FormatElevation(double dValue)
{
    CString str;
    str.Format("%.3f", dValue);
    return str;
}

}  // namespace

// The header lives in the common parameters, not in the tree: after the base
// has read the root, its attribute texts become the common parameters; before
// the base writes it, the common parameters become its attribute texts. The
// common parameters are set even when reading failed, and the header steps
// never change the result.
bool CAttDataRoot::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep)
{
    if (bLoad) {
        const bool bResult = CXMLComposite::Serialize(pNode, pDoc, bLoad, bDeep);
        // One value string for all seven: a missing attribute reads as what
        // GetAttText leaves in it (empty).
        CString strValue;
        GetAttText(KAQV::Texts::kHeaderArea, strValue);
        ISglComPar::Instance()->SetArea(strValue);
        GetAttText(KAQV::Texts::kHeaderQDFile, strValue);
        ISglComPar::Instance()->SetQDFileName_QD(strValue);
        GetAttText(KAQV::Texts::kHeaderQDCode, strValue);
        ISglComPar::Instance()->SetQDCode_QD(strValue);
        GetAttText(kQdDeMode, strValue);
        ISglComPar::Instance()->SetQdDeMode(platform::ParseInt(strValue.View()));
        GetAttText(kCreateVer, strValue);
        ISglComPar::Instance()->SetCreateVersion(strValue);
        GetAttText(kUnit, strValue);
        ISglComPar::Instance()->SetUnit(platform::ParseInt(strValue.View()));
        GetAttText(kElevation, strValue);
        ISglComPar::Instance()->SetElevation(NarrowToFloat(platform::ParseDouble(strValue.View())));
        return bResult;
    }

    // Whatever version the file was made with, it is now saved by this one.
    ISglComPar::Instance()->SetCreateVersion(KAQV::CISysdata::GetUpVersion());
    SetAttText(KAQV::Texts::kHeaderArea, ISglComPar::Instance()->GetArea());
    SetAttText(KAQV::Texts::kHeaderQDFile, ISglComPar::Instance()->GetQDFileName_QD());
    SetAttText(KAQV::Texts::kHeaderQDCode, ISglComPar::Instance()->GetQDCode_QD());
    SetAttText(kQdDeMode, FormatLong(ISglComPar::Instance()->GetQdDeMode()));
    SetAttText(kCreateVer, ISglComPar::Instance()->GetCreateVersion());
    SetAttText(kUnit, FormatLong(ISglComPar::Instance()->GetUnit()));
    SetAttText(kElevation, FormatElevation(ISglComPar::Instance()->GetElevation()));
    return CXMLComposite::Serialize(pNode, pDoc, false, bDeep);
}
