// The document's salvage of a damaged file: what can be read of it goes into
// the tree; the file itself is only read.
#include <string>

#include "Trelis/CSalvageReader.h"
#include "Trelis/CTopXML.h"
#include "Trelis/Failure.h"
#include "Trelis/XmlText.h"
#include "platform/FileBytes.h"

bool CTopXML::SalvageXMLData(const CString& strPath, Trelis::CSalvageReport& report,
                             Trelis::PFN_MAY_HOLD pfnMayHold)
{
    report = Trelis::CSalvageReport();
    std::string strError;
    std::string strBytes;
    std::string strWhy;
    const std::string& strFile = strPath.Str();
    bool bRead = false;
    if (m_pTop == nullptr) {
        strError = "the document has no top node";
    } else if (strFile.empty()) {
        strError = "no file name";
    } else if (!platform::ReadFileBytes(strFile, strBytes, strWhy)) {
        strError = strFile + ": cannot be read: " + strWhy;
    } else if (!(strWhy = Trelis::GbkUnavailableWhy()).empty()) {
        // Without the converter every GBK text would count as lost: the system's failure, told as one.
        strError = strFile + ": " + strWhy;
    } else {
        bRead = Trelis::SalvageTree(*m_pTop, std::move(strBytes), strFile, pfnMayHold, report, strError);
    }
    if (!bRead) {
        m_strLastError = CString(std::move(strError));
        return false;
    }
    // The salvaged tree belongs to no file until it is saved.
    m_strFileName.Empty();
    m_strLastError.Empty();
    return true;
}
