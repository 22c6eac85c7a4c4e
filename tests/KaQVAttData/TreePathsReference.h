// The short tree paths as first written, step for step: every index record
// asks its node for the whole directory path and reduces it with string
// copies. The reference that the library's operation must match.
#pragma once

#include <memory>

#include "KaQVAttData/KaQVAttData.h"
#include "KaQVAttData/manager/CAttDataMng.h"
#include "KaQVAttData/manager/FullPath.h"
#include "KaQVAttData/model/CAttDataNode.h"

namespace attdatatest {

namespace treepathsref {

// Builds the expected list of short tree paths, so that a test can compare the library's answer
// with it. ReferenceComTreePaths looks up the start node below the data node, has it create an
// index array and sends each composite's directory path through ReduceDir, which skips up to three
// leading names and keeps at most two. FindSeparator ignores a separator at position 0, so a path
// that begins with one counts as a single name.
inline int FindSeparator(const CString& strDir, int nStart = 0)
{
    const int nPos = strDir.Find('\\', nStart);
    return nPos > 0 ? nPos : -1;
}

inline bool ReduceDir(CString strDir, CString& strEntry)
{
    int nPos = FindSeparator(strDir);
    if (nPos < 0) {
        strEntry = strDir;
        return true;
    }
    strDir = strDir.Mid(nPos + 1);
    nPos = FindSeparator(strDir);
    if (nPos < 0) {
        strEntry = strDir;
        return true;
    }
    strDir = strDir.Mid(nPos + 1);
    nPos = FindSeparator(strDir);
    if (nPos < 0) return false;
    strDir = strDir.Mid(nPos + 1);
    const int nFourthEnd = FindSeparator(strDir);
    if (nFourthEnd < 0) {
        strEntry = strDir;
        return true;
    }
    const int nFifthEnd = FindSeparator(strDir, nFourthEnd + 1);
    strEntry = nFifthEnd < 0 ? strDir : strDir.Left(nFifthEnd);
    return true;
}

inline void DestroyIndexArray(CCpsIndexAry* pAry)
{
    for (int i = pAry->GetSize() - 1; i >= 0; --i) delete pAry->GetAt(i);
    pAry->RemoveAll();
    delete pAry;
}

}  // namespace treepathsref

inline bool ReferenceComTreePaths(CStringArray& arrPaths, CString strPath)
{
    using namespace treepathsref;
    arrPaths.RemoveAll();
    CAttDataMng* pMng = CAttDataMng::instance();
    if (pMng == nullptr) return false;
    CAttDataNode* pData = pMng->GetDataNode();
    if (pData == nullptr) return false;
    const CString strFullPath = KAQV::Paths::MakeFullPath(*pData, strPath);
    CTopXML* pTopXML = pMng->GetTopXML();
    if (pTopXML == nullptr) return false;
    CXMLComposite* pStart = KindCast<CXMLComposite>(pTopXML->GetNodeItem(strFullPath, true));
    if (pStart == nullptr) return false;
    // The array does not free its records when merely deleted through the default deleter's path,
    // hence DestroyIndexArray; unique_ptr skips the deleter for a null pointer.
    std::unique_ptr<CCpsIndexAry, void (*)(CCpsIndexAry*)> pAry(pStart->CreateIndexAry(), &DestroyIndexArray);
    if (pAry == nullptr) return false;

    CString strEntry;
    for (int i = 0; i < pAry->GetSize(); ++i) {
        const CCpsIndex* pRecord = pAry->GetAt(i);
        if (pRecord == nullptr) continue;
        CXMLComposite* pNode = KindCast<CXMLComposite>(pRecord->m_pNode);
        if (pNode == nullptr) continue;
        if (ReduceDir(pNode->GetDir(""), strEntry)) arrPaths.Add(strEntry);
    }
    pAry.reset();
    return true;
}

}  // namespace attdatatest
