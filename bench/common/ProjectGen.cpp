/*
 * Generates a synthetic GBK project file: an XML tree of folders and component items that
 * approaches a requested size and depends only on the given shape. WriteProject and
 * DescribeProject both drive a CProjectWriter, which first plans how many items go into which leaf
 * folder, then streams header, folders and items in document order through a CSink. The sink
 * writes to a file or, without one, only counts bytes, which serves both the size estimate and
 * DescribeProject. While writing, the same pass fills a CProjectInfo with paths, counts and keys,
 * so that description matches the text produced.
 */
#include "ProjectGen.h"

#include <iconv.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <numeric>

namespace kaqvbench {
namespace {

// Readable word lists; converted to GBK once.
const char* const kTopFolders[] = {"土建", "钢筋", "装饰装修", "安装"};
// Picked by (top + part) modulo the list length: top folder 1 gets entries 1, 2 and 3, top folder
// 2 gets 2, 3 and 0. Fewer entries than kFanPart would give siblings the same name.
const char* const kParts[] = {"地上部分", "地下部分", "屋面", "裙房"};
// Picked by (part + floor) modulo the list length, so this list needs at least kFanFloor entries
// to keep sibling names distinct.
const char* const kFloors[] = {"首层", "第二层", "第三层", "标准层", "顶层"};
// Shares its positions with kCodes: one index picks both the kind and its code, so add or remove
// entries in both lists together.
const char* const kKinds[] = {"框架柱",   "暗柱", "框架梁", "连梁", "现浇板", "剪力墙", "砌体墙", "独立基础",
                              "条形基础", "楼梯", "门",     "窗",   "过梁",   "圈梁",   "构造柱", "后浇带"};
// Indexed directly with a position from kKinds and written without conversion, so entries must
// stay plain ASCII.
const char* const kCodes[] = {"KZ", "AZ", "KL", "LL", "XB", "JLQ", "QTQ", "DJ",
                              "TJ", "LT", "M",  "C",  "GL", "QL",  "GZ",  "HJD"};
// Display name and key of each attribute record; level records' keys start with LE_.
const char* const kNames[] = {"顶标高(m)",      "底标高(m)",
                              "层高(m)",        "所在楼层",
                              "截面宽度(mm)",   "截面高度(mm)",
                              "截面形状",       "混凝土强度等级",
                              "混凝土类型",     "抗渗等级",
                              "砂浆强度等级",   "砌块类型",
                              "保护层厚度(mm)", "全部纵筋",
                              "角筋",           "B边一侧中部筋",
                              "H边一侧中部筋",  "箍筋",
                              "肢数",           "拉筋",
                              "节点区箍筋",     "柱类型",
                              "模板类型",       "支模高度(m)",
                              "施工方式",       "浇筑方式",
                              "泵送类型",       "是否商品混凝土",
                              "计算设置",       "扣减规则",
                              "备注",           "汇总信息",
                              "图元编号",       "所在轴线",
                              "偏心距离(mm)",   "起点标高(m)",
                              "终点标高(m)",    "轴线距左边线距离(mm)",
                              "材质",           "类别"};
// Parallel to kNames, 40 entries each; record r uses entry r of both. A shape asking for fewer
// records takes them from the front, so the four level keys come first.
const char* const kKeys[] = {
    "LE_TOP",      "LE_BOTTOM", "LE_HEIGHT",   "LE_FLOOR", "WIDTH",   "HEIGHT", "SHAPE",
    "CONC_GRADE",  "CONC_TYPE", "IMPERM",      "MORTAR",   "BLOCK",   "COVER",  "BARS_ALL",
    "BARS_CORNER", "BARS_B",    "BARS_H",      "STIRRUP",  "LEGS",    "TIE",    "STIRRUP_JOINT",
    "COL_TYPE",    "FORM_TYPE", "FORM_HEIGHT", "METHOD",   "POURING", "PUMP",   "READY_MIX",
    "CALC",        "DEDUCT",    "REMARK",      "SUMMARY",  "ELEM_NO", "AXIS",   "ECCENTRIC",
    "START_LEVEL", "END_LEVEL", "AXIS_OFFSET", "MATERIAL", "CATEGORY"};
// Positions 2 and 3 must stay the two section shapes, because WriteItem picks the Shape attribute
// from exactly these.
const char* const kTexts[] = {"现浇混凝土",     "预拌混凝土", "矩形",   "圆形", "普通模板", "复合木模板",
                              "按默认计算设置", "泵送",       "非泵送", "是",   "否",       "柱",
                              "中柱",           "边柱",       "角柱"};
// Like kBars, plain ASCII and used unconverted.
const char* const kGrades[] = {"C15", "C20", "C25", "C30", "C35", "C40", "C45", "C50", "M5", "M7.5", "M10"};
const char* const kBars[] = {"4C25", "12C22", "2C20", "C8@100/200(4*4)", "C10@100", "A6@200", "C12@150"};

// Falls back to the unchanged input when the converter cannot be opened or rejects the text, so a
// caller gets some text in either case and no error signal.
std::string ToGbk(const char* szUtf8)
{
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return szUtf8;
    }
    std::string strIn(szUtf8);
    // Twice the input plus four bytes is ample, as GBK needs no more bytes per character than
    // UTF-8 does; iconv therefore does not stop for lack of room.
    std::string strOut(strIn.size() * 2 + 4, '\0');
    char* pIn = strIn.data();
    char* pOut = strOut.data();
    std::size_t nIn = strIn.size();
    std::size_t nOut = strOut.size();
    const std::size_t nRet = iconv(cd, &pIn, &nIn, &pOut, &nOut);
    iconv_close(cd);
    if (nRet == static_cast<std::size_t>(-1)) {
        return szUtf8;
    }
    // iconv lowers nOut by what it wrote, so the difference is the converted length and the zero
    // padding is cut off.
    strOut.resize(strOut.size() - nOut);
    return strOut;
}

// Keeps the order of the source array, which the position-based pairing of kinds with codes and of
// names with keys relies on.
template <std::size_t N>
std::vector<std::string> ToGbkList(const char* const (&arr)[N])
{
    std::vector<std::string> arrOut;
    arrOut.reserve(N);
    for (const char* sz : arr) {
        arrOut.push_back(ToGbk(sz));
    }
    return arrOut;
}

// Converted copies of the lists plus the single words for node names and header values. Strings
// taken from here are already in the file's encoding and must not go through ToGbk again.
struct CWords {
    std::vector<std::string> m_arrTop = ToGbkList(kTopFolders);
    std::vector<std::string> m_arrParts = ToGbkList(kParts);
    std::vector<std::string> m_arrFloors = ToGbkList(kFloors);
    std::vector<std::string> m_arrKinds = ToGbkList(kKinds);
    std::vector<std::string> m_arrNames = ToGbkList(kNames);
    std::vector<std::string> m_arrKeys = ToGbkList(kKeys);
    std::vector<std::string> m_arrTexts = ToGbkList(kTexts);
    std::string m_strDataNode = ToGbk("构件数据");
    std::string m_strRoot = ToGbk("工程");
    std::string m_strItem = ToGbk("构件");
    std::string m_strDesc = ToGbk("属性描述");
    std::string m_strSect = ToGbk("截面信息");
    std::string m_strDeLib = ToGbk("默认定额库");
    std::string m_strArea = ToGbk("北京市");
    std::string m_strQdFile = ToGbk("北京市建设工程工程量清单库(2013).qdk");
    std::string m_strQdCode = ToGbk("京建清单-2013");
    std::string m_strDeQd = ToGbk("北京市建设工程预算定额(2012)");
    std::string m_strDeDe = ToGbk("北京市房屋修缮工程预算定额(2012)");
    std::string m_strHdrArea = ToGbk("地区");
    std::string m_strHdrQdFile = ToGbk("清单库文件");
    std::string m_strHdrQdCode = ToGbk("清单编号");
};

const CWords& Words()
{
    // Built on the first call and kept until the program ends, so references to it, such as the
    // writer's m_words, stay valid.
    static const CWords words;
    return words;
}

// splitmix64: the same numbers on every platform (std distributions are not).
class CRandom {
public:
    explicit CRandom(std::uint64_t nSeed) : m_nState(nSeed) {}
    std::uint64_t Next()
    {
        // Only this addition changes the state; the lines below scramble a copy. Unsigned overflow
        // wraps by definition and is part of the sequence.
        std::uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Answers 0 to n - 1. n must not be zero, since the remainder would be undefined.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }

private:
    std::uint64_t m_nState;
};

// Buffered output that can also only count.
class CSink {
public:
    // The size check comes after appending, so the extra 64 KiB takes the piece that runs past the
    // chunk limit without regrowing the buffer.
    explicit CSink(std::FILE* pFile) : m_pFile(pFile) { m_strBuf.reserve(kChunk + 65536); }
    void Put(const std::string& str) { Put(str.data(), str.size()); }
    void Put(const char* sz) { Put(sz, std::char_traits<char>::length(sz)); }
    void Put(const char* p, std::size_t n)
    {
        m_strBuf.append(p, n);
        if (m_strBuf.size() >= kChunk) {
            Flush();
        }
    }
    // Appends without a size check, as Escaped does; the next Put notices a full buffer.
    void Tabs(int nDepth) { m_strBuf.append(static_cast<std::size_t>(nDepth), '\t'); }
    // Attribute value: only the characters XML needs escaped (GBK passes).
    void Escaped(const std::string& str)
    {
        // Going byte by byte does not split GBK characters: their second byte is 0x40 or higher,
        // while the four characters tested here all lie below that.
        for (char c : str) {
            switch (c) {
                case '&':
                    m_strBuf += "&amp;";
                    break;
                case '<':
                    m_strBuf += "&lt;";
                    break;
                case '>':
                    m_strBuf += "&gt;";
                    break;
                case '"':
                    m_strBuf += "&quot;";
                    break;
                default:
                    m_strBuf += c;
                    break;
            }
        }
    }
    // Empties the buffer even if writing fails, so memory stays bounded. The failure is
    // remembered, and the last Flush therefore reports an error from any earlier chunk.
    bool Flush()
    {
        // Counted before and regardless of the write, which lets a sink without a file measure
        // text.
        m_nBytes += m_strBuf.size();
        if (m_pFile != nullptr && !m_strBuf.empty() &&
            std::fwrite(m_strBuf.data(), 1, m_strBuf.size(), m_pFile) != m_strBuf.size()) {
            m_bFailed = true;
        }
        m_strBuf.clear();
        return !m_bFailed;
    }
    // Flushed and still buffered bytes together, so the figure is right at any moment without a
    // Flush.
    std::size_t Bytes() const { return m_nBytes + m_strBuf.size(); }
    bool Failed() const { return m_bFailed; }

private:
    static constexpr std::size_t kChunk = 1u << 20;
    std::FILE* m_pFile;
    std::string m_strBuf;
    std::size_t m_nBytes = 0;
    bool m_bFailed = false;
};

// One leaf folder's place and share of the items.
struct CLeaf {
    // Index into the kind list and into kCodes.
    std::size_t m_nKind = 0;
    std::size_t m_nItems = 0;
};

// Renders one project. Write may run only once per object, because m_nItemNo and the lists in
// m_info keep growing and are not reset. The shape and info passed in are held by reference and
// must outlive the writer.
class CProjectWriter {
public:
    CProjectWriter(const CProjectShape& shape, CProjectInfo& info)
        : m_shape(shape), m_info(info), m_words(Words())
    {
    }

    // The plan must come first, since WriteFolders reads each leaf's kind and item count from it.
    // A null pFile goes through the same steps and only counts.
    bool Write(std::FILE* pFile)
    {
        PlanLeaves();
        CSink sink(pFile);
        WriteHeader(sink);
        WriteFolders(sink);
        // Closes the data node and the root, which WriteHeader leaves open.
        sink.Put("\t</node>\n</node>\n");
        const bool bOk = sink.Flush();
        m_info.m_nBytes = sink.Bytes();
        return bOk;
    }

private:
    static constexpr std::size_t kFanTop = 4;
    static constexpr std::size_t kFanPart = 3;
    static constexpr std::size_t kFanFloor = 3;
    static constexpr std::size_t kFanKind = 3;
    // 4 * 3 * 3 * 3 = 108 leaf folders; the nested loops in WriteFolders must visit exactly this
    // many.
    static constexpr std::size_t kLeaves = kFanTop * kFanPart * kFanFloor * kFanKind;

    // Leaves the element open, so each call needs a NodeClose at the same depth after its
    // children. The item attribute is left out when strItem is empty.
    void NodeOpen(CSink& sink, int nDepth, const char* szClass, const std::string& strName,
                  std::size_t nIndex, const std::string& strItem = std::string())
    {
        sink.Tabs(nDepth);
        sink.Put("<node class=\"");
        sink.Put(szClass);
        sink.Put("\" name=\"");
        sink.Escaped(strName);
        sink.Put("\" index=\"");
        sink.Put(std::to_string(nIndex));
        if (!strItem.empty()) {
            sink.Put("\" item=\"");
            sink.Escaped(strItem);
        }
        sink.Put("\">\n");
    }
    static void NodeClose(CSink& sink, int nDepth)
    {
        sink.Tabs(nDepth);
        sink.Put("</node>\n");
    }
    static void Att(CSink& sink, int nDepth, const std::string& strName, const std::string& strValue)
    {
        sink.Tabs(nDepth);
        sink.Put("<att name=\"");
        sink.Escaped(strName);
        sink.Put("\" value=\"");
        sink.Escaped(strValue);
        sink.Put("\"/>\n");
    }
    // One entry of a data list; a list's entries share one line, as the library writes them.
    static void Value(CSink& sink, const std::string& strValue)
    {
        sink.Put("<v value=\"");
        sink.Escaped(strValue);
        sink.Put("\"/>");
    }

    void WriteHeader(CSink& sink)
    {
        // Written by hand because the root carries a format attribute that NodeOpen does not know.
        sink.Put("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<node class=\"QV_3_0\" name=\"");
        sink.Escaped(m_words.m_strRoot);
        sink.Put("\" index=\"0\" format=\"1\">\n");
        Att(sink, 1, m_words.m_strHdrArea, m_words.m_strArea);
        Att(sink, 1, m_words.m_strHdrQdFile, m_words.m_strQdFile);
        Att(sink, 1, m_words.m_strHdrQdCode, m_words.m_strQdCode);
        Att(sink, 1, "QdDeMode", "1");
        Att(sink, 1, "CreateVer", "3.0.2.1024");
        Att(sink, 1, "unit", "1");
        Att(sink, 1, "elevation", "-0.450");
        NodeOpen(sink, 1, "QV_3_1", m_words.m_strDataNode, 1);
        m_info.m_strDataNodeName = m_words.m_strDataNode;
    }

    void FolderAtts(CSink& sink, int nDepth, CRandom& rnd)
    {
        // Takes two numbers from the shared generator per folder, so adding a draw or visiting
        // folders in another order changes the colours of those that follow.
        Att(sink, nDepth, "ColorIndex", std::to_string(1 + rnd.Below(255)));
        Att(sink, nDepth, "MainColor", std::to_string(1 + rnd.Below(255)));
        Att(sink, nDepth, "DeLibCode_QD", m_words.m_strDeQd);
        Att(sink, nDepth, "DeLibCode_DE", m_words.m_strDeDe);
    }

    // Estimated bytes of one item, from a sample rendered to a counting sink.
    std::size_t AverageItemBytes()
    {
        // Needs m_arrLeaves filled with kinds, as WriteItem looks the kind up there.
        CSink sink(nullptr);
        constexpr std::size_t kSample = 64;
        for (std::size_t n = 0; n < kSample; ++n) {
            // The null folder keeps sample items out of m_info. Since values depend on seed and
            // item number, these are the same attributes the first 64 real items get; only name
            // and index may differ.
            WriteItem(sink, n, n % kLeaves, n + 1, nullptr);
        }
        return sink.Bytes() / kSample;
    }

    // Kinds per leaf and a Zipf-like share of the items, so one folder is wide.
    void PlanLeaves()
    {
        CRandom rnd(m_shape.m_nSeed);
        m_arrLeaves.assign(kLeaves, CLeaf());
        for (std::size_t n = 0; n < kLeaves; n += kFanKind) {
            const std::size_t nFirst = rnd.Below(m_words.m_arrKinds.size());
            for (std::size_t k = 0; k < kFanKind; ++k) {
                // Steps of 5 in a list of 16 give three different kinds: a first kind of 14 yields
                // 14, 3 and 8. Sibling leaves thus never share a name, which keeps item paths
                // unique.
                m_arrLeaves[n + k].m_nKind = (nFirst + k * 5) % m_words.m_arrKinds.size();
            }
        }
        // Reserves 4096 + 108 * 600 = 68896 bytes for everything outside the items. A target of
        // 1048576 bytes leaves 979680 for them.
        const std::size_t nOverhead = 4096 + kLeaves * 600;
        const std::size_t nAvg = AverageItemBytes();
        // The comparison guards the unsigned subtraction against wrapping when the target is below
        // the overhead; the lower bound then still plans one item per leaf.
        const std::size_t nItems = std::max<std::size_t>(
            kLeaves, (m_shape.m_nTargetBytes > nOverhead ? m_shape.m_nTargetBytes - nOverhead : 0) / nAvg);
        std::vector<std::size_t> arrRank(kLeaves);
        std::iota(arrRank.begin(), arrRank.end(), 0);
        // Fisher-Yates shuffle, so the rank that decides a leaf's width is unrelated to its place
        // in the tree.
        for (std::size_t n = kLeaves - 1; n > 0; --n) {
            std::swap(arrRank[n], arrRank[rnd.Below(n + 1)]);
        }
        double dSum = 0;
        for (std::size_t n = 0; n < kLeaves; ++n) {
            dSum += 1.0 / static_cast<double>(n + 1);
        }
        std::size_t nGiven = 0;
        for (std::size_t n = 0; n < kLeaves; ++n) {
            // Rank r gets 1 / (r + 1) of the sum, about 5.264 for 108 leaves. Of 10000 items the
            // leaf ranked 0 gets 1899 and the one ranked 107 gets 17.
            const double dShare = 1.0 / static_cast<double>(arrRank[n] + 1) / dSum;
            // Rounds down but gives no leaf fewer than one item, so for small projects the total
            // can exceed nItems.
            m_arrLeaves[n].m_nItems =
                std::max<std::size_t>(1, static_cast<std::size_t>(dShare * static_cast<double>(nItems)));
            nGiven += m_arrLeaves[n].m_nItems;
        }
        // Hands out what rounding down lost, one item per leaf from the first. If the minimum of
        // one already pushed the total to nItems or beyond, nothing is added.
        for (std::size_t n = 0; nGiven < nItems; n = (n + 1) % kLeaves, ++nGiven) {
            ++m_arrLeaves[n].m_nItems;
        }
    }

    void WriteFolders(CSink& sink)
    {
        // A seed of its own keeps the folder attributes independent of how many numbers PlanLeaves
        // drew.
        CRandom rnd(m_shape.m_nSeed ^ 0xF01DE5u);
        // Runs on across all folders, matching the order in which PlanLeaves grouped its leaves by
        // kFanKind.
        std::size_t nLeaf = 0;
        for (std::size_t t = 0; t < kFanTop; ++t) {
            const std::string& strTop = m_words.m_arrTop[t];
            m_info.m_arrTopFolders.push_back(strTop);
            NodeOpen(sink, 2, "QV_3_1_1", strTop, t + 1);
            FolderAtts(sink, 3, rnd);
            for (std::size_t p = 0; p < kFanPart; ++p) {
                const std::string& strPart = m_words.m_arrParts[(t + p) % m_words.m_arrParts.size()];
                NodeOpen(sink, 3, "QV_3_1_1", strPart, p + 1);
                FolderAtts(sink, 4, rnd);
                for (std::size_t f = 0; f < kFanFloor; ++f) {
                    const std::string& strFloor = m_words.m_arrFloors[(p + f) % m_words.m_arrFloors.size()];
                    NodeOpen(sink, 4, "QV_3_1_1", strFloor, f + 1);
                    FolderAtts(sink, 5, rnd);
                    // Paths start at the top folder; the root and the data node are not part of
                    // them.
                    const std::string strBase = strTop + "\\" + strPart + "\\" + strFloor + "\\";
                    for (std::size_t k = 0; k < kFanKind; ++k, ++nLeaf) {
                        WriteLeaf(sink, rnd, nLeaf, k + 1, strBase);
                    }
                    NodeClose(sink, 4);
                }
                NodeClose(sink, 3);
            }
            NodeClose(sink, 2);
        }
        // 4 * (1 + 3 * (1 + 3 * (1 + 3))) = 160 folders: 4 top, 12 parts, 36 floors and 108
        // leaves.
        m_info.m_nFolders = kFanTop * (1 + kFanPart * (1 + kFanFloor * (1 + kFanKind)));
        m_info.m_arrKeys = m_words.m_arrKeys;
        // Cut to the keys that items really carry, by the same minimum WriteItem uses for its
        // record count.
        m_info.m_arrKeys.resize(
            std::min<std::size_t>(m_info.m_arrKeys.size(), static_cast<std::size_t>(m_shape.m_nRecords)));
    }

    void WriteLeaf(CSink& sink, CRandom& rnd, std::size_t nLeaf, std::size_t nIndex,
                   const std::string& strBase)
    {
        const CLeaf& leaf = m_arrLeaves[nLeaf];
        const std::string& strKind = m_words.m_arrKinds[leaf.m_nKind];
        NodeOpen(sink, 5, "QV_3_1_1", strKind, nIndex);
        FolderAtts(sink, 6, rnd);
        const std::string strFolder = strBase + strKind;
        // Strictly greater, so the first of several equally wide folders is the one reported.
        if (leaf.m_nItems > m_info.m_nWidestCount) {
            m_info.m_nWidestCount = leaf.m_nItems;
            m_info.m_strWidestFolder = strFolder;
        }
        for (std::size_t n = 0; n < leaf.m_nItems; ++n) {
            // The item number runs through the whole project and seeds the content, while n + 1
            // restarts in each leaf and makes the name unique there.
            WriteItem(sink, m_nItemNo++, nLeaf, n + 1, &strFolder);
        }
        NodeClose(sink, 5);
    }

    void WriteItem(CSink& sink, std::size_t nItemNo, std::size_t nLeaf, std::size_t nIndex,
                   const std::string* pFolder)
    {
        // A generator per item makes its values depend on seed and item number alone, so they can
        // be rendered in a sample or in the real pass with the same result.
        CRandom rnd((static_cast<std::uint64_t>(m_shape.m_nSeed) << 32) ^ (nItemNo * 0x100000001B3ull));
        const std::size_t nKind =
            m_arrLeaves.empty() ? nLeaf % m_words.m_arrKinds.size() : m_arrLeaves[nLeaf].m_nKind;
        // Kind, code and index: kind 0 with index 7 ends in KZ-7.
        const std::string strName = m_words.m_arrKinds[nKind] + kCodes[nKind] + "-" + std::to_string(nIndex);
        // Only real items are recorded; the size sample passes null.
        if (pFolder != nullptr) {
            m_info.m_arrItemPaths.push_back(*pFolder + "\\" + strName);
            ++m_info.m_nItems;
        }
        NodeOpen(sink, 6, "QV_3_1_4", strName, nIndex, m_words.m_strItem);
        NodeOpen(sink, 7, "QV_9_1", m_words.m_strDesc, 1);
        // Capped at the number of keys, since WriteRecord indexes the key and name lists without a
        // check.
        const std::size_t nRecords =
            std::min<std::size_t>(m_words.m_arrKeys.size(), static_cast<std::size_t>(m_shape.m_nRecords));
        sink.Tabs(8);
        for (std::size_t r = 0; r < nRecords; ++r) {
            WriteRecord(sink, rnd, r);
        }
        sink.Put("\n");
        NodeClose(sink, 7);
        NodeOpen(sink, 7, "QV_9_2", m_words.m_strSect, 2);
        Att(sink, 8, "Shape", m_words.m_arrTexts[2 + rnd.Below(2)]);
        // Multiples of 50 from 200 to 950; the height below reaches 1350.
        Att(sink, 8, "Width", std::to_string(200 + 50 * rnd.Below(16)));
        Att(sink, 8, "Height", std::to_string(200 + 50 * rnd.Below(24)));
        Att(sink, 8, "Thick1", "0");
        Att(sink, 8, "Thick2", "0");
        Att(sink, 8, "Material", kGrades[rnd.Below(std::size(kGrades))]);
        NodeClose(sink, 7);
        NodeOpen(sink, 7, "QV_9_3", m_words.m_strDeLib, 3);
        Att(sink, 8, "DeLibCode_QD", m_words.m_strDeQd);
        Att(sink, 8, "DeLibCode_DE", m_words.m_strDeDe);
        NodeClose(sink, 7);
        NodeClose(sink, 6);
    }

    // Flag, display name, value, key: level records are flagged "1".
    void WriteRecord(CSink& sink, CRandom& rnd, std::size_t nRecord)
    {
        const std::string& strKey = m_words.m_arrKeys[nRecord];
        // A search limited to position 0, which makes it a prefix test.
        const bool bLevel = strKey.rfind("LE_", 0) == 0;
        Value(sink, bLevel ? "1" : "0");
        Value(sink, m_words.m_arrNames[nRecord]);
        char szNum[32];
        // Level records always take the numeric case and draw nothing for the choice; other
        // records pick one of three forms.
        switch (bLevel ? 0 : rnd.Below(3)) {
            case 0:
                // Gives -10.000 to 189.999 with three decimals: a draw of 12345 becomes 12.345 -
                // 10 = 2.345.
                std::snprintf(szNum, sizeof szNum, "%.3f",
                              static_cast<double>(rnd.Below(200000)) / 1000.0 - 10.0);
                Value(sink, szNum);
                break;
            case 1:
                // In this case records whose number is divisible by 3 get a bar text and the rest
                // a general one: record 6 a bar, record 7 a text.
                Value(sink, nRecord % 3 == 0 ? std::string(kBars[rnd.Below(std::size(kBars))])
                                             : m_words.m_arrTexts[rnd.Below(m_words.m_arrTexts.size())]);
                break;
            default:
                Value(sink, kGrades[rnd.Below(std::size(kGrades))]);
                break;
        }
        Value(sink, strKey);
    }

    const CProjectShape& m_shape;
    CProjectInfo& m_info;
    const CWords& m_words;
    std::vector<CLeaf> m_arrLeaves;
    std::size_t m_nItemNo = 0;
};

}  // namespace

// Answers true only when the whole file is in place under strPath. On failure pInfo is left
// untouched and the temporary file, if it was opened, is removed.
bool WriteProject(const std::string& strPath, const CProjectShape& shape, CProjectInfo* pInfo)
{
    CProjectInfo info;
    // Writing beside the target and renaming at the end means an interrupted run leaves no
    // half-written project under the final name.
    const std::string strTemp = strPath + ".part";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> pFile(std::fopen(strTemp.c_str(), "wb"), &std::fclose);
    if (!pFile) {
        return false;
    }
    CProjectWriter writer(shape, info);
    const bool bWritten = writer.Write(pFile.get());
    // Closing can still fail while the C library writes out its buffer, so the result counts.
    // release() hands the file over first; otherwise the smart pointer would close it a second
    // time.
    const bool bClosed = std::fclose(pFile.release()) == 0;
    // Order matters: the rename is tried only after both the write and the close succeeded.
    if (!bWritten || !bClosed || std::rename(strTemp.c_str(), strPath.c_str()) != 0) {
        std::remove(strTemp.c_str());
        return false;
    }
    if (pInfo != nullptr) {
        *pInfo = std::move(info);
    }
    return true;
}

// Yields the same info as WriteProject for an equal shape without touching the disk. It still
// renders the full text, so the time grows with the target size.
CProjectInfo DescribeProject(const CProjectShape& shape)
{
    CProjectInfo info;
    CProjectWriter writer(shape, info);
    writer.Write(nullptr);
    return info;
}

// Counts in units of 1048576 bytes, so 10 gives 10485760. The other shape fields keep their
// defaults, and the size reached is near the target, not equal to it.
CProjectShape ShapeForMegabytes(int nMegabytes)
{
    CProjectShape shape;
    shape.m_nTargetBytes = static_cast<std::size_t>(nMegabytes) << 20;
    return shape;
}

}  // namespace kaqvbench
