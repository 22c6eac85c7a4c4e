// Reading a system-definition file (see docs/system-definitions.md).
#pragma once

#include "KaQVSysData/CSysDefTree.h"
#include "Trelis/CXMLComposite.h"
#include "platform/CString.h"

namespace KAQV {

class CSysDefReader {
public:
    // Attribute texts of the file's top and folders.
    static constexpr const char* kAttFormat = "SysDefFormat";
    static constexpr const char* kAttDefName = "DefName";
    static constexpr const char* kAttDefColor = "DefColor";
    static constexpr const char* kAttMainColor = "MainColor";

    // Reads the file at strPath into tree, which should be fresh. False, with
    // what went wrong (and where) from GetError, on any fault; tree is then
    // partly filled and should be dropped.
    bool Read(const CString& strPath, CSysDefTree& tree);
    const CString& GetError() const { return m_strError; }

private:
    bool ReadTop(CXMLComposite& top, CSysDefTree& tree);
    bool ReadChildren(CXMLComposite& node, CSysDefNode& target, int nDepth, const CString& strPath);
    bool ReadFolder(CXMLComposite& node, CSysDefNode& parent, int nParentDepth, const CString& strParentPath);
    bool TakeTemplate(CXMLBase& node, CSysDefNode& target, const CString& strPath);
    bool ReadColor(CXMLBase& node, const char* pszName, int& nColor, const CString& strPath);
    bool Fail(const CString& strPath, const CString& strWhat);

    CString m_strFile;
    CString m_strError;
};

}  // namespace KAQV
