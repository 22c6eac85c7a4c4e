/*
 * Turns a live node tree into a flat snapshot, turns snapshots into bytes and back, and writes
 * changed fields to live nodes. ReadSnapshot lets CSnapshotReader number the nodes in pre-order
 * and pass their fields through VisitFields to a CFieldSink; HashSubtrees then adds the subtree
 * hashes. A packed snapshot keeps the field texts in itself; otherwise FieldsOf reads the live
 * node again, so its tree must still be open. Field names carry a leading tag byte, by which
 * WriteFields sends a change back to where VisitFields read it. A parent must have a lower number
 * than its children.
 */
#include "merge/TreeSnapshot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>

#include "KaQVSysData/SysData.h"
#include "cli/ToolError.h"
#include "nodes/NodeFacts.h"
#include "nodes/NodeWalk.h"

namespace kaqvtool {
namespace {

// A node's own texts, under the names the listing shows.
struct CAttField {
    const char* m_pszAtt;
    const char* m_pszField;
};
// VisitFields reads and ChangeOther writes through the same tables. ChangeOther searches them by
// shown name without looking at the kind, so a shown name must occur in one table only.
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
// Joins the data list into one field value, so the merge treats the list as a whole. FieldText
// shows it as '|'.
constexpr char kListSeparator = '\x1f';

// An attribute record's three fields are named by its key: the value "KEY",
// "KEY name" and "KEY flag". The first byte of a packed name tells which, so
// that no key can be taken for another field.
constexpr char kTagValue = 'v';
constexpr char kTagName = 'n';
constexpr char kTagFlag = 'f';
constexpr char kTagOther = 'o';

// Where a node's fields go as they are read: a list, a hash or a packed text.
class CFieldSink {
public:
    virtual ~CFieldSink() = default;
    // The views are good only during the call: AddAtts reuses one string for the next attribute. A
    // sink that keeps a text must copy it.
    virtual void Field(char chTag, std::string_view strName, std::string_view strValue) = 0;
};

class CListSink : public CFieldSink {
public:
    CFieldList m_arrFields;
    void Field(char chTag, std::string_view strName, std::string_view strValue) override
    {
        CField& field = m_arrFields.emplace_back();
        field.m_strName.reserve(strName.size() + 1);
        field.m_strName += chTag;
        field.m_strName += strName;
        field.m_strValue = strValue;
    }
};

void HashBytes(std::uint64_t& nHash, std::string_view str);

class CHashSink : public CFieldSink {
public:
    std::uint64_t m_nHash = 0xcbf29ce484222325ULL;
    void Field(char chTag, std::string_view strName, std::string_view strValue) override
    {
        // Fields are mixed in the order they arrive, so the same fields in another order give
        // another hash. MergeFields then compares them by name and finds nothing to take.
        m_nHash = (m_nHash ^ static_cast<unsigned char>(chTag)) * 0x100000001b3ULL;
        HashBytes(m_nHash, strName);
        HashBytes(m_nHash, strValue);
    }
};

void PackText(std::string& str, std::string_view strText)
{
    auto nSize = static_cast<std::uint32_t>(strText.size());
    str.append(reinterpret_cast<const char*>(&nSize), sizeof nSize);
    str += strText;
}

class CPackSink : public CFieldSink {
public:
    explicit CPackSink(std::string& str) : m_str(str) {}
    void Field(char chTag, std::string_view strName, std::string_view strValue) override
    {
        // Tag and name are stored as one text, the layout PackFields writes and UnpackFields
        // reads. Tag 'v', name "AB" and value "7" become the length 3, "vAB", the length 1 and
        // "7": 4 + 3 + 4 + 1 = 12 bytes.
        auto nSize = static_cast<std::uint32_t>(strName.size() + 1);
        m_str.append(reinterpret_cast<const char*>(&nSize), sizeof nSize);
        m_str += chTag;
        m_str += strName;
        PackText(m_str, strValue);
    }

private:
    std::string& m_str;
};

// Both at once, for a snapshot that keeps its fields.
class CTwoSinks : public CFieldSink {
public:
    CTwoSinks(CFieldSink& a, CFieldSink& b) : m_a(a), m_b(b) {}
    void Field(char chTag, std::string_view strName, std::string_view strValue) override
    {
        m_a.Field(chTag, strName, strValue);
        m_b.Field(chTag, strName, strValue);
    }

private:
    CFieldSink& m_a;
    CFieldSink& m_b;
};

void AddAtts(CXMLBase* pNode, const CAttField* pFields, size_t nCount, CFieldSink& sink)
{
    CString strText;
    for (size_t i = 0; i < nCount; ++i) {
        // When GetAttText answers false the field is left out, while a text that is there but
        // empty is passed on. AddOther drops empty texts instead.
        if (pNode->GetAttText(pFields[i].m_pszAtt, strText))
            sink.Field(kTagOther, pFields[i].m_pszField, strText.View());
    }
}

void AddOther(const char* pszName, const CString& strValue, CFieldSink& sink)
{
    if (!strValue.IsEmpty()) sink.Field(kTagOther, pszName, strValue.View());
}

void AddRecords(const CStringArray& arrAtt, CFieldSink& sink)
{
    std::vector<std::string_view> arrSeen;
    // A record is four strings: flag, name, value, key. The bound drops an incomplete record at
    // the end: of 10 strings, the records at 0 and 4 are read and the last two strings ignored.
    for (int i = 0; i + 3 < arrAtt.GetSize(); i += 4) {
        const std::string& strKey = arrAtt[i + 3].Str();
        // The first record of a key is the one the library reads.
        bool bSeen = false;
        for (std::string_view str : arrSeen) bSeen = bSeen || str == strKey;
        if (bSeen) continue;
        arrSeen.push_back(strKey);
        sink.Field(kTagValue, strKey, arrAtt[i + 2].View());
        sink.Field(kTagName, strKey, arrAtt[i + 1].View());
        sink.Field(kTagFlag, strKey, arrAtt[i].View());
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
    // Empty text is an empty list, not a list of one empty entry. Empty entries between others
    // survive: "a", two separators and "b" give a, an empty entry and b.
    if (str.empty()) return arr;
    size_t nAt = 0;
    while (true) {
        size_t nSep = str.find(kListSeparator, nAt);
        arr.Add(CString(str.substr(nAt, nSep == std::string::npos ? std::string::npos : nSep - nAt)));
        if (nSep == std::string::npos) return arr;
        nAt = nSep + 1;
    }
}

// Mixes the text (and its length, so that two texts never run together) into nHash.
void HashBytes(std::uint64_t& nHash, std::string_view str)
{
    nHash = (nHash ^ std::hash<std::string_view>()(str)) * 0x9E3779B97F4A7C15ULL;
    nHash ^= (nHash >> 29) ^ str.size();
}

void VisitFields(CXMLBase* pNode, ENodeKind nKind, CFieldSink& sink);

class CSnapshotReader : public CNodeVisitor {
public:
    CSnapshotReader(CTreeSnapshot& snapshot, bool bPack) : m_snapshot(snapshot), m_bPack(bPack) {}

    bool Enter(const CWalkNode& node) override
    {
        auto& arrNodes = m_snapshot.m_arrNodes;
        int n = static_cast<int>(arrNodes.size());
        CTreeNode& added = arrNodes.emplace_back();
        added.m_nDepth = node.m_nDepth;
        // m_arrOpen is the chain from the root to the current node, so its last entry is the
        // parent. This needs one Leave for each Enter. Entering A and B, leaving B and entering C
        // gives both B and C the parent A.
        added.m_nParent = m_arrOpen.empty() ? -1 : m_arrOpen.back();
        added.m_strName = node.m_pNode->NodeName();
        added.m_strIndex = node.m_pNode->NodeIndex();
        added.m_nKind = node.m_nKind;
        added.m_pNode = node.m_pNode;
        CHashSink hash;
        // With m_bPack the field texts are kept and can be read without the tree; without it only
        // the hash stays and FieldsOf goes back to m_pNode.
        if (m_bPack) {
            CPackSink pack(added.m_strFields);
            CTwoSinks both(hash, pack);
            VisitFields(node.m_pNode, node.m_nKind, both);
        } else {
            VisitFields(node.m_pNode, node.m_nKind, hash);
        }
        added.m_nFields = hash.m_nHash;
        if (added.m_nParent >= 0) arrNodes[static_cast<size_t>(added.m_nParent)].m_arrChildren.push_back(n);
        m_arrOpen.push_back(n);
        return true;
    }
    void Leave() override { m_arrOpen.pop_back(); }

private:
    CTreeSnapshot& m_snapshot;
    bool m_bPack;
    std::vector<int> m_arrOpen;  // the nodes entered and not yet left
};

// Bottom-up: a node's children come after it in pre-order.
void HashSubtrees(std::vector<CTreeNode>& arrNodes)
{
    for (size_t i = arrNodes.size(); i-- > 0;) {
        CTreeNode& node = arrNodes[i];
        // The node's own name and index are left out and enter its parent's hash instead. A
        // subtree that moves or gets a new index at its top thus keeps its hash, which MoveKey and
        // SameAddition build on; a rename or reordering inside it changes the hash.
        std::uint64_t nHash = 0xcbf29ce484222325ULL;
        HashBytes(nHash, KindName(node.m_nKind));
        HashBytes(nHash,
                  std::string_view(reinterpret_cast<const char*>(&node.m_nFields), sizeof node.m_nFields));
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
    // Elevations that give the same three decimals count as unchanged: 1.0001 and 1.0004 both
    // become 1.000. The largest float has 39 digits before the point, so 64 bytes are enough.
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
        // A record disappears as three removed fields. The one for the value removes all four
        // strings; those for name and flag do nothing, in whatever order they come.
        if (change.m_strName[0] != kTagValue || nAt < 0) return false;
        for (int j = 0; j < 4; ++j) arrAtt.RemoveAt(nAt);
        return true;
    }
    if (nAt < 0) {
        // A new record goes to the end with flag "0" and empty name and value; its fields are then
        // filled by their own changes. In a list of 8 strings nAt is 8, the value goes to 10 and
        // the key to 11.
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
    // ChangeOther passes null when the node has no section or default code child; the change then
    // has nowhere to go.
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

void VisitFields(CXMLBase* pNode, ENodeKind nKind, CFieldSink& sink)
{
    AddOther(kItemName, pNode->GetItemName(), sink);
    AddOther(kItemValue, pNode->GetItemVal(), sink);
    if (nKind == ENodeKind::Folder) AddAtts(pNode, kFolderFields, std::size(kFolderFields), sink);
    // Kinds other than Item end here with their data list. An item has attribute records, and the
    // texts of its section and default code children count as its own fields. The order of these
    // calls goes into the hash, so it must be the same for snapshots that are compared.
    if (nKind != ENodeKind::Item) {
        CStringArray arrData;
        pNode->GetDataList(arrData);
        if (arrData.GetSize() > 0) sink.Field(kTagOther, kDataList, JoinList(arrData));
        return;
    }
    CStringArray arrAtt;
    if (KAQV::AttRecordsOf(pNode, arrAtt)) AddRecords(arrAtt, sink);
    if (auto* pSect = FirstChildOf<CItemAttSect>(pNode))
        AddAtts(pSect, kSectFields, std::size(kSectFields), sink);
    if (auto* pDeLib = FirstChildOf<KAQV::CItemDefDeLib>(pNode))
        AddAtts(pDeLib, kDeLibFields, std::size(kDeLibFields), sink);
}

}  // namespace

CFieldList CTreeSnapshot::FieldsOf(int n) const
{
    const CTreeNode& node = m_arrNodes[static_cast<size_t>(n)];
    return m_bPacked ? UnpackFields(node.m_strFields) : ReadFields(node.m_pNode, node.m_nKind);
}

CString CTreeSnapshot::PathOf(int n) const
{
    std::vector<int> arrChain;
    // Stops before node 0, so the root's name is not part of a path and the root itself has the
    // empty path. With A below the root and B below A, B gives A\B.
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
    CListSink sink;
    VisitFields(pNode, nKind, sink);
    return std::move(sink.m_arrFields);
}

CFieldList ReadHeader()
{
    const ISglComPar* pPar = ISglComPar::Instance();
    // Header names carry the 'o' tag too, so that FieldName and WriteHeader can strip one byte as
    // with node fields.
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

CTreeSnapshot ReadSnapshot(CXMLBase* pData, bool bPack)
{
    CTreeSnapshot snapshot;
    snapshot.m_bPacked = bPack;
    // The header comes from the shared ISglComPar, not from pData, so the parameters there have to
    // belong to the project being read at this moment.
    snapshot.m_arrHeader = ReadHeader();
    if (pData == nullptr) return snapshot;
    CSnapshotReader reader(snapshot, bPack);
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
        PackText(str, field.m_strName);
        PackText(str, field.m_strValue);
    }
    return str;
}

namespace {

class CSnapshotBytes {
public:
    explicit CSnapshotBytes(std::string_view str) : m_str(str) {}
    std::uint64_t Number()
    {
        std::uint64_t n = 0;
        // The remaining length is checked before reading, here and in Text, so input that is cut
        // off ends in a CToolError. memcpy is used because the bytes need not be aligned.
        if (m_str.size() < sizeof n)
            throw CToolError(ExitInternal, "the second reader sent a short snapshot");
        std::memcpy(&n, m_str.data(), sizeof n);
        m_str.remove_prefix(sizeof n);
        return n;
    }
    std::string_view Text()
    {
        auto nSize = static_cast<size_t>(Number());
        if (m_str.size() < nSize) throw CToolError(ExitInternal, "the second reader sent a short snapshot");
        std::string_view str = m_str.substr(0, nSize);
        m_str.remove_prefix(nSize);
        return str;
    }

private:
    std::string_view m_str;
};

// The bytes stay in the machine's own order, so writer and reader must share it. Packed fields use
// four-byte lengths instead, and the two formats do not mix.
void PutNumber(std::string& str, std::uint64_t n) { str.append(reinterpret_cast<const char*>(&n), sizeof n); }
void PutText(std::string& str, std::string_view strText)
{
    PutNumber(str, strText.size());
    str += strText;
}

}  // namespace

std::string WriteSnapshot(const CTreeSnapshot& snapshot)
{
    std::string str;
    PutNumber(str, snapshot.m_arrHeader.size());
    for (const CField& field : snapshot.m_arrHeader) {
        PutText(str, field.m_strName);
        PutText(str, field.m_strValue);
    }
    PutNumber(str, snapshot.m_arrNodes.size());
    for (const CTreeNode& node : snapshot.m_arrNodes) {
        // The root's parent -1 is written as 0, since the number is unsigned; ParseSnapshot
        // subtracts the 1 again.
        PutNumber(str, static_cast<std::uint64_t>(node.m_nParent + 1));
        PutNumber(str, static_cast<std::uint64_t>(node.m_nDepth));
        PutNumber(str, static_cast<std::uint64_t>(node.m_nKind));
        PutNumber(str, node.m_nFields);
        PutNumber(str, node.m_nHash);
        PutText(str, node.m_strName.View());
        PutText(str, node.m_strIndex.View());
        // Filled only if the snapshot was read with bPack. ParseSnapshot marks its result as
        // packed, so fields not packed here cannot be had from it. m_pNode, the children and
        // m_nBase are not written.
        PutText(str, node.m_strFields);
    }
    return str;
}

CTreeSnapshot ParseSnapshot(std::string_view strBytes)
{
    CSnapshotBytes bytes(strBytes);
    CTreeSnapshot snapshot;
    snapshot.m_bPacked = true;
    // Reads in the order WriteSnapshot writes; a part added to one needs the same place in the
    // other. m_pNode is not set, so the result can serve as base, of which CMerger uses no live
    // nodes.
    for (std::uint64_t i = bytes.Number(); i > 0; --i) {
        CField& field = snapshot.m_arrHeader.emplace_back();
        field.m_strName = bytes.Text();
        field.m_strValue = bytes.Text();
    }
    auto nNodes = static_cast<size_t>(bytes.Number());
    snapshot.m_arrNodes.resize(nNodes);
    for (size_t n = 0; n < nNodes; ++n) {
        CTreeNode& node = snapshot.m_arrNodes[n];
        node.m_nParent = static_cast<int>(bytes.Number()) - 1;
        node.m_nDepth = static_cast<int>(bytes.Number());
        node.m_nKind = static_cast<ENodeKind>(bytes.Number());
        node.m_nFields = bytes.Number();
        node.m_nHash = bytes.Number();
        node.m_strName = CString(std::string(bytes.Text()));
        node.m_strIndex = CString(std::string(bytes.Text()));
        node.m_strFields = bytes.Text();
        // Children are rebuilt from the parent numbers. A parent stands before its children in
        // pre-order, so only an earlier number is accepted, and appending as they come restores
        // the order of the children.
        if (node.m_nParent >= 0 && static_cast<size_t>(node.m_nParent) < n)
            snapshot.m_arrNodes[static_cast<size_t>(node.m_nParent)].m_arrChildren.push_back(
                static_cast<int>(n));
    }
    return snapshot;
}

CFieldList UnpackFields(std::string_view strPacked)
{
    CFieldList arrFields;
    // Cuts one text off the front of strPacked and returns it as a copy. The first call gives the
    // name, the second the value.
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
    // "nB" becomes "B name" and "fB" becomes "B flag"; other fields just lose the tag, as "oarea"
    // becomes "area".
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
    // Attribute records are written to an item's CItemAttDesc child; without one, record changes
    // are dropped.
    auto* pDesc = nKind == ENodeKind::Item ? FirstChildOf<CItemAttDesc>(pNode) : nullptr;
    // The list is read once, changed in arrAtt and set once at the end, so several record changes
    // become one write.
    if (pDesc != nullptr) pDesc->GetAttList(arrAtt);
    bool bListChanged = false;
    for (const CFieldChange& change : arrChanges) {
        if (change.m_strName.empty()) continue;
        if (change.m_strName[0] != kTagOther) {
            // The call stands on the left of ||, so that an earlier true result does not keep
            // later changes from being made.
            bListChanged = (pDesc != nullptr && ChangeRecord(arrAtt, change)) || bListChanged;
            continue;
        }
        bChanged = ChangeOther(pNode, change) || bChanged;
    }
    if (bListChanged) pDesc->SetAttList(arrAtt);
    return bChanged || bListChanged;
}

}  // namespace kaqvtool
