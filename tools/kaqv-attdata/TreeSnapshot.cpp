#include "TreeSnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "KaQVSysData/SysData.h"
#include "NodeFacts.h"
#include "NodeWalk.h"

namespace kaqvtool {
namespace {

// A node's own texts, under the names the listing shows.
struct CAttField {
    const char* m_pszAtt;
    const char* m_pszField;
};
constexpr CAttField kFolderFields[] = {{"ColorIndex", "colour"},
                                       {"MainColor", "main colour"},
                                       {"DeLibCode_QD", "QD code"},
                                       {"DeLibCode_DE", "DE code"}};
constexpr CAttField kSectFields[] = {
    {CItemAttSect::kAttShape, "section shape"},   {CItemAttSect::kAttWidth, "section width"},
    {CItemAttSect::kAttHeight, "section height"}, {CItemAttSect::kAttThick1, "section thick1"},
    {CItemAttSect::kAttThick2, "section thick2"}, {CItemAttSect::kAttMaterial, "section material"}};
constexpr CAttField kDeLibFields[] = {{KAQV::CItemDefDeLib::kAttCodeQD, "default QD code"},
                                      {KAQV::CItemDefDeLib::kAttCodeDE, "default DE code"}};
constexpr const char* kItemName = "item name";
constexpr const char* kItemValue = "item value";
constexpr const char* kDataList = "data list";
constexpr char kListSeparator = '\x1f';

// An attribute record's three fields are named by its key: the value "KEY",
// "KEY name" and "KEY flag". The first byte of a packed name tells which, so
// that no key can be taken for another field.
constexpr char kTagValue = 'v';
constexpr char kTagName = 'n';
constexpr char kTagFlag = 'f';
constexpr char kTagOther = 'o';

void AddAtts(CXMLBase* pNode, const CAttField* pFields, size_t nCount, CFieldList& arrFields)
{
    for (size_t i = 0; i < nCount; ++i) {
        CString strText;
        if (pNode->GetAttText(pFields[i].m_pszAtt, strText))
            arrFields.push_back({std::string(1, kTagOther) + pFields[i].m_pszField, strText.Str()});
    }
}

void AddOther(const char* pszName, const CString& strValue, CFieldList& arrFields)
{
    if (!strValue.IsEmpty()) arrFields.push_back({std::string(1, kTagOther) + pszName, strValue.Str()});
}

void AddRecords(const CStringArray& arrAtt, CFieldList& arrFields)
{
    std::vector<std::string_view> arrSeen;
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        const std::string& strKey = arrAtt[i + 3].Str();
        // The first record of a key is the one the library reads.
        bool bSeen = false;
        for (std::string_view str : arrSeen) bSeen = bSeen || str == strKey;
        if (bSeen) continue;
        arrSeen.push_back(strKey);
        arrFields.push_back({kTagValue + strKey, arrAtt[i + 2].Str()});
        arrFields.push_back({kTagName + strKey, arrAtt[i + 1].Str()});
        arrFields.push_back({kTagFlag + strKey, arrAtt[i].Str()});
    }
}

std::string JoinList(const CStringArray& arr)
{
    std::string str;
    for (int i = 0; i < arr.GetSize(); ++i) {
        if (i > 0) str += kListSeparator;
        str += arr[i].Str();
    }
    return str;
}

CStringArray SplitList(const std::string& str)
{
    CStringArray arr;
    if (str.empty()) return arr;
    size_t nAt = 0;
    while (true) {
        size_t nSep = str.find(kListSeparator, nAt);
        arr.Add(CString(str.substr(nAt, nSep == std::string::npos ? std::string::npos : nSep - nAt)));
        if (nSep == std::string::npos) return arr;
        nAt = nSep + 1;
    }
}

void HashBytes(std::uint64_t& nHash, std::string_view str)
{
    for (char ch : str) {
        nHash ^= static_cast<unsigned char>(ch);
        nHash *= 0x100000001b3ULL;
    }
    nHash ^= 0xff;
    nHash *= 0x100000001b3ULL;
}

class CSnapshotReader : public CNodeVisitor {
public:
    explicit CSnapshotReader(CTreeSnapshot& snapshot) : m_snapshot(snapshot) {}

    bool Enter(const CWalkNode& node) override
    {
        auto& arrNodes = m_snapshot.m_arrNodes;
        int n = static_cast<int>(arrNodes.size());
        CTreeNode& added = arrNodes.emplace_back();
        added.m_nDepth = node.m_nDepth;
        added.m_nParent = m_arrOpen.empty() ? -1 : m_arrOpen.back();
        added.m_strName = node.m_pNode->NodeName();
        added.m_strIndex = node.m_pNode->NodeIndex();
        added.m_nKind = node.m_nKind;
        added.m_pNode = node.m_pNode;
        added.m_strFields = PackFields(ReadFields(node.m_pNode, node.m_nKind));
        if (added.m_nParent >= 0) arrNodes[static_cast<size_t>(added.m_nParent)].m_arrChildren.push_back(n);
        m_arrOpen.push_back(n);
        return true;
    }
    void Leave() override { m_arrOpen.pop_back(); }

private:
    CTreeSnapshot& m_snapshot;
    std::vector<int> m_arrOpen;  // the nodes entered and not yet left
};

// Bottom-up: a node's children come after it in pre-order.
void HashSubtrees(std::vector<CTreeNode>& arrNodes)
{
    for (size_t i = arrNodes.size(); i-- > 0;) {
        CTreeNode& node = arrNodes[i];
        std::uint64_t nHash = 0xcbf29ce484222325ULL;
        HashBytes(nHash, KindName(node.m_nKind));
        HashBytes(nHash, node.m_strFields);
        for (int nChild : node.m_arrChildren) {
            const CTreeNode& child = arrNodes[static_cast<size_t>(nChild)];
            HashBytes(nHash, child.m_strName.View());
            HashBytes(nHash, child.m_strIndex.View());
            HashBytes(nHash,
                      std::string_view(reinterpret_cast<const char*>(&child.m_nHash), sizeof child.m_nHash));
        }
        node.m_nHash = nHash;
    }
}

std::string FormatElevation(float f)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(f));
    return buf;
}

int FindRecord(const CStringArray& arrAtt, const std::string& strKey)
{
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        if (arrAtt[i + 3].Str() == strKey) return i;
    }
    return -1;
}

// One change of an attribute record's field in arrAtt; answers whether it changed the list.
bool ChangeRecord(CStringArray& arrAtt, const CFieldChange& change)
{
    std::string strKey = change.m_strName.substr(1);
    int nAt = FindRecord(arrAtt, strKey);
    if (!change.m_bPresent) {
        if (change.m_strName[0] != kTagValue || nAt < 0) return false;
        for (int j = 0; j < 4; ++j) arrAtt.RemoveAt(nAt);
        return true;
    }
    if (nAt < 0) {
        nAt = arrAtt.GetSize();
        for (const char* psz : {"0", "", "", ""}) arrAtt.Add(CString(psz));
        arrAtt[nAt + 3] = CString(strKey);
    }
    int nField = change.m_strName[0] == kTagValue ? 2 : change.m_strName[0] == kTagName ? 1 : 0;
    if (arrAtt[nAt + nField].Str() == change.m_strValue) return false;
    arrAtt[nAt + nField] = CString(change.m_strValue);
    return true;
}

// Sets the att text of a node's own fields (folders, section, default codes) named strField.
bool ChangeAtt(CXMLBase* pNode, const CAttField* pFields, size_t nCount, const CFieldChange& change)
{
    if (pNode == nullptr) return false;
    for (size_t i = 0; i < nCount; ++i) {
        if (change.m_strName.compare(1, std::string::npos, pFields[i].m_pszField) != 0) continue;
        pNode->SetAttText(pFields[i].m_pszAtt,
                          CString(change.m_bPresent ? change.m_strValue : std::string()));
        return true;
    }
    return false;
}

bool ChangeOther(CXMLBase* pNode, const CFieldChange& change)
{
    std::string_view strName = std::string_view(change.m_strName).substr(1);
    CString strValue(change.m_bPresent ? change.m_strValue : std::string());
    if (strName == kItemName) {
        pNode->SetItemName(strValue);
        return true;
    }
    if (strName == kItemValue) {
        pNode->SetItemVal(strValue);
        return true;
    }
    if (strName == kDataList) return pNode->SetDataList(SplitList(strValue.Str()));
    if (ChangeAtt(pNode, kFolderFields, std::size(kFolderFields), change)) return true;
    if (ChangeAtt(FirstChildOf<CItemAttSect>(pNode), kSectFields, std::size(kSectFields), change))
        return true;
    return ChangeAtt(FirstChildOf<KAQV::CItemDefDeLib>(pNode), kDeLibFields, std::size(kDeLibFields), change);
}

}  // namespace

CString CTreeSnapshot::PathOf(int n) const
{
    std::vector<int> arrChain;
    for (int i = n; i > 0; i = m_arrNodes[static_cast<size_t>(i)].m_nParent) arrChain.push_back(i);
    CString strPath;
    for (auto it = arrChain.rbegin(); it != arrChain.rend(); ++it) {
        if (!strPath.IsEmpty() || it != arrChain.rbegin()) strPath.Str() += '\\';
        strPath.Str() += m_arrNodes[static_cast<size_t>(*it)].m_strName.Str();
    }
    return strPath;
}

CFieldList ReadFields(CXMLBase* pNode, ENodeKind nKind)
{
    CFieldList arrFields;
    AddOther(kItemName, pNode->GetItemName(), arrFields);
    AddOther(kItemValue, pNode->GetItemVal(), arrFields);
    if (nKind == ENodeKind::Folder) AddAtts(pNode, kFolderFields, std::size(kFolderFields), arrFields);
    if (nKind != ENodeKind::Item) {
        CStringArray arrData;
        pNode->GetDataList(arrData);
        if (arrData.GetSize() > 0)
            arrFields.push_back({std::string(1, kTagOther) + kDataList, JoinList(arrData)});
        return arrFields;
    }
    CStringArray arrAtt;
    if (ReadAttList(pNode, arrAtt)) AddRecords(arrAtt, arrFields);
    if (auto* pSect = FirstChildOf<CItemAttSect>(pNode))
        AddAtts(pSect, kSectFields, std::size(kSectFields), arrFields);
    if (auto* pDeLib = FirstChildOf<KAQV::CItemDefDeLib>(pNode))
        AddAtts(pDeLib, kDeLibFields, std::size(kDeLibFields), arrFields);
    return arrFields;
}

CFieldList ReadHeader()
{
    const ISglComPar* pPar = ISglComPar::Instance();
    return {
        {"oarea", pPar->GetArea().Str()},           {"oqdFileName", pPar->GetQDFileName_QD().Str()},
        {"oqdCode", pPar->GetQDCode_QD().Str()},    {"oqdDeMode", std::to_string(pPar->GetQdDeMode())},
        {"ounit", std::to_string(pPar->GetUnit())}, {"oelevation", FormatElevation(pPar->GetElevation())}};
}

void WriteHeader(const CFieldList& arrFields)
{
    ISglComPar* pPar = ISglComPar::Instance();
    for (const CField& field : arrFields) {
        std::string_view strName = std::string_view(field.m_strName).substr(1);
        CString strValue(field.m_strValue);
        if (strName == "area") pPar->SetArea(strValue);
        if (strName == "qdFileName") pPar->SetQDFileName_QD(strValue);
        if (strName == "qdCode") pPar->SetQDCode_QD(strValue);
        if (strName == "qdDeMode") pPar->SetQdDeMode(std::atoi(field.m_strValue.c_str()));
        if (strName == "unit") pPar->SetUnit(std::atoi(field.m_strValue.c_str()));
        if (strName == "elevation") pPar->SetElevation(std::strtof(field.m_strValue.c_str(), nullptr));
    }
}

CTreeSnapshot ReadSnapshot(CXMLBase* pData)
{
    CTreeSnapshot snapshot;
    snapshot.m_arrHeader = ReadHeader();
    if (pData == nullptr) return snapshot;
    CSnapshotReader reader(snapshot);
    CWalkOptions options;
    options.m_bShownOrder = false;
    WalkNodes(pData, CString(), std::string(), options, reader);
    HashSubtrees(snapshot.m_arrNodes);
    return snapshot;
}

std::string PackFields(const CFieldList& arrFields)
{
    std::string str;
    for (const CField& field : arrFields) {
        for (const std::string* p : {&field.m_strName, &field.m_strValue}) {
            auto nSize = static_cast<std::uint32_t>(p->size());
            str.append(reinterpret_cast<const char*>(&nSize), sizeof nSize);
            str += *p;
        }
    }
    return str;
}

CFieldList UnpackFields(std::string_view strPacked)
{
    CFieldList arrFields;
    auto Take = [&strPacked]() {
        std::uint32_t nSize = 0;
        std::memcpy(&nSize, strPacked.data(), sizeof nSize);
        std::string str(strPacked.substr(sizeof nSize, nSize));
        strPacked.remove_prefix(sizeof nSize + nSize);
        return str;
    };
    while (!strPacked.empty()) {
        CField& field = arrFields.emplace_back();
        field.m_strName = Take();
        field.m_strValue = Take();
    }
    return arrFields;
}

std::string FieldName(const std::string& strPacked)
{
    if (strPacked.empty()) return strPacked;
    std::string strName = strPacked.substr(1);
    if (strPacked[0] == kTagName) return strName + " name";
    if (strPacked[0] == kTagFlag) return strName + " flag";
    return strName;
}

std::string FieldText(const std::string& strPackedName, const std::string& strValue)
{
    if (strPackedName.compare(1, std::string::npos, kDataList) != 0) return strValue;
    std::string str = strValue;
    for (char& ch : str) {
        if (ch == kListSeparator) ch = '|';
    }
    return str;
}

bool WriteFields(CXMLBase* pNode, ENodeKind nKind, const std::vector<CFieldChange>& arrChanges)
{
    bool bChanged = false;
    CStringArray arrAtt;
    auto* pDesc = nKind == ENodeKind::Item ? FirstChildOf<CItemAttDesc>(pNode) : nullptr;
    if (pDesc != nullptr) pDesc->GetAttList(arrAtt);
    bool bListChanged = false;
    for (const CFieldChange& change : arrChanges) {
        if (change.m_strName.empty()) continue;
        if (change.m_strName[0] != kTagOther) {
            bListChanged = (pDesc != nullptr && ChangeRecord(arrAtt, change)) || bListChanged;
            continue;
        }
        bChanged = ChangeOther(pNode, change) || bChanged;
    }
    if (bListChanged) pDesc->SetAttList(arrAtt);
    return bChanged || bListChanged;
}

}  // namespace kaqvtool
