#include "KaQVAttData/model/CAttDataRoot.h"

#include <algorithm>
#include <cfloat>
#include <utility>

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
    return static_cast<float>(
        std::clamp(dValue, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

CString FormatElevation(double dValue)
{
    CString str;
    str.Format("%.3f", dValue);
    return str;
}

// The texts of a header attribute, empty when the root has none.
CString HeaderText(CXMLBase& root, const char* pszName)
{
    CString strText;
    root.GetAttText(pszName, strText);
    return strText;
}

// Each step builds the new state aside and puts it in place only once it is
// complete, so that a lack of memory leaves parameters and texts as they were.
void ReadHeader(CXMLBase& root)
{
    ISglComPar par = *ISglComPar::Instance();
    par.SetArea(HeaderText(root, KAQV::Texts::kHeaderArea));
    par.SetQDFileName_QD(HeaderText(root, KAQV::Texts::kHeaderQDFile));
    par.SetQDCode_QD(HeaderText(root, KAQV::Texts::kHeaderQDCode));
    par.SetQdDeMode(platform::ParseInt(HeaderText(root, kQdDeMode).View()));
    par.SetCreateVersion(HeaderText(root, kCreateVer));
    par.SetUnit(platform::ParseInt(HeaderText(root, kUnit).View()));
    par.SetElevation(NarrowToFloat(platform::ParseDouble(HeaderText(root, kElevation).View())));
    *ISglComPar::Instance() = std::move(par);
}

void WriteHeader(CXMLBase& root)
{
    ISglComPar par = *ISglComPar::Instance();
    // Whatever version the file was made with, it is now saved by this one.
    par.SetCreateVersion(KAQV::CISysdata::GetUpVersion());
    CStringArray arrNames;
    CStringArray arrTexts;
    for (const char* pszName : {KAQV::Texts::kHeaderArea, KAQV::Texts::kHeaderQDFile,
                                KAQV::Texts::kHeaderQDCode, kQdDeMode, kCreateVer, kUnit, kElevation})
        arrNames.Add(CString(pszName));
    arrTexts.Add(par.GetArea());
    arrTexts.Add(par.GetQDFileName_QD());
    arrTexts.Add(par.GetQDCode_QD());
    arrTexts.Add(FormatLong(par.GetQdDeMode()));
    arrTexts.Add(par.GetCreateVersion());
    arrTexts.Add(FormatLong(par.GetUnit()));
    arrTexts.Add(FormatElevation(par.GetElevation()));
    root.SetAttTexts(arrNames, arrTexts);
    *ISglComPar::Instance() = std::move(par);
}

}  // namespace

// The header lives in the common parameters, not in the tree: after the base
// has read the root, its attribute texts become the common parameters; before
// the base writes it, the common parameters become its attribute texts. The
// common parameters are set even when reading failed, and the header steps
// never change the result. Only the document's top node (the one without a
// parent) carries the header: a node of this class further down keeps its
// own texts, in both directions.
bool CAttDataRoot::Serialize(IXMLDOMNodePtr& pNode, IXMLDOMDocument* pDoc, bool bLoad, bool bDeep)
{
    const bool bTop = GetParent() == nullptr;
    if (bLoad) {
        const bool bResult = CXMLComposite::Serialize(pNode, pDoc, bLoad, bDeep);
        if (bTop) ReadHeader(*this);
        return bResult;
    }
    if (bTop) WriteHeader(*this);
    return CXMLComposite::Serialize(pNode, pDoc, false, bDeep);
}
