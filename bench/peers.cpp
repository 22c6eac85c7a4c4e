// The library against what a host could use instead, in one run.
//
// For each file size (5, 50 and 200 MB unless KAQV_BENCH_SIZES says otherwise)
// the loads and saves of the library and of its peers are registered in
// rounds, so that one round measures all of them close together in time:
//   load/<impl>/<N>MB/r<k>, save/<impl>/<N>MB/r<k>, then the library's queries.
// impl is kaqv (CIAttDataFile::Open / SaveAs), pugixml (load_file + a walk
// touching every name and attribute), libxml2 (xmlReadFile + walk,
// xmlSaveFormatFileEnc), boost (property_tree read_xml + walk, write_xml) or
// floor: what any reader or writer must at least do (read the file in 2 MB
// windows counting its '<'; write as many bytes and fsync them).
// Then the shapes, each against pugixml where it has an equivalent:
//   nodes/<impl>/20MB      a file of nothing but empty <node/> (time, peak)
//   atts/<impl>/<N>MB      one node of N MB of <att> rows, names all distinct
//   edits/kaqv/<N>k        2,000 renames and 2,000 deletes in a folder of N
//                          thousand items (the edits timed, not the open nor
//                          the folder's first lookup, which indexes it)
//   switch/kaqv/200MB      Open of a small project while the largest is open
//                          (the old tree freed), against Open of the largest
// Each iteration of a load or save is one fresh process of this program
// (--kaqv-child STEP IMPL FILE OUT) that times the step once and reports how
// far its resident set rose during the load (the counter peak_MB).
//
// Environment: KAQV_BENCH_DATA (folder of the project files, made when
// missing), KAQV_BENCH_SIZES ("5,50,200"), KAQV_BENCH_ROUNDS (3; at most 2 for
// files of 100 MB and more), KAQV_BENCH_OUT (folder for saved files; tmpfs by
// default so that a save measures the writing, not the disk), KAQV_BENCH_IMPLS
// ("kaqv,pugixml,libxml2,boost,floor"), KAQV_BENCH_SHAPES (1; 0 leaves the
// shapes out).
#include "common/ProjectGen.h"
#include "common/ShapeGen.h"

#include "KaQVAttData/KaQVAttData.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>
#include <unistd.h>
#include <pugixml.hpp>

#include <boost/property_tree/ptree.hpp>
#include <boost/property_tree/xml_parser.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using boost::property_tree::ptree;

// One project file under test. m_nMegabytes is the nominal size, used for names and for choosing
// iteration counts; the true size in bytes is m_info.m_nBytes.
struct CDataset {
    int m_nMegabytes = 0;
    std::string m_strPath;
    kaqvbench::CProjectInfo m_info;
};

// Filled by PrepareData before RegisterAll runs. The registered benchmarks hold references to its
// elements, so it must not grow or shrink after that: a reallocation would leave them dangling.
std::vector<CDataset> g_arrData;
std::string g_strOutDir;

// A file of one shape (ShapeGen.h), measured as step/<impl>/<size>.
struct CShapeFile {
    std::string m_strStep;
    std::string m_strSize;  // "20MB", "100k"
    std::string m_strPath;
    std::vector<std::string> m_arrImpls;
};
std::vector<CShapeFile> g_arrShapes;

// A variable set to nothing counts as unset: KAQV_BENCH_SIZES= still gives the default sizes.
std::string EnvOr(const char* szName, const std::string& strDefault)
{
    const char* sz = std::getenv(szName);
    return sz != nullptr && *sz != '\0' ? std::string(sz) : strDefault;
}

// ---- loads: each answers a checksum of what it touched ---------------------

std::size_t WalkPugi(const pugi::xml_node& top)
{
    // The walk is iterative and depth first, so nesting costs no call stack. It descends while
    // there is a child, else climbs to the nearest ancestor with a next sibling. The sum makes
    // every string be read to its end; an element "node" with the attribute format="1" adds 4 + 6
    // + 1 = 11.
    std::size_t nSum = 0;
    pugi::xml_node node = top.first_child();
    while (node) {
        nSum += std::strlen(node.name()) + std::strlen(node.value());
        for (pugi::xml_attribute att = node.first_attribute(); att; att = att.next_attribute()) {
            nSum += std::strlen(att.name()) + std::strlen(att.value());
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        // Climbs out of finished subtrees. The check against top comes before next_sibling, so the
        // walk cannot leave the tree it was given.
        while (node && node != top && !node.next_sibling()) {
            node = node.parent();
        }
        // Back at top means that all of its descendants have been seen. In a tree a(b, c), b steps
        // to c, c climbs to a, and a climbs to top, which ends the walk.
        if (!node || node == top) {
            break;
        }
        node = node.next_sibling();
    }
    return nSum;
}

std::size_t LoadPugi(const std::string& strPath, pugi::xml_document& doc)
{
    // The 0 returned here is the failure signal shared by all the loads; RunChild turns it into
    // exit status 1.
    if (!doc.load_file(strPath.c_str(), pugi::parse_default)) {
        return 0;
    }
    return WalkPugi(doc);
}

std::size_t WalkLibXml2(xmlNodePtr pTop)
{
    // Same traversal as WalkPugi, but it starts on the root element itself. Text nodes are stepped
    // over and add nothing. A null root skips the loop and gives 0, which counts as a failed load.
    std::size_t nSum = 0;
    xmlNodePtr pNode = pTop;
    while (pNode != nullptr) {
        if (pNode->type == XML_ELEMENT_NODE) {
            nSum += std::strlen(reinterpret_cast<const char*>(pNode->name));
            for (xmlAttrPtr pAtt = pNode->properties; pAtt != nullptr; pAtt = pAtt->next) {
                nSum += std::strlen(reinterpret_cast<const char*>(pAtt->name));
                // libxml2 keeps an attribute's value in child nodes, and an empty value may have
                // none, hence both null checks. The first child alone is measured.
                if (pAtt->children != nullptr && pAtt->children->content != nullptr) {
                    nSum += std::strlen(reinterpret_cast<const char*>(pAtt->children->content));
                }
            }
        }
        // Restricted to elements because in other node types, such as entity references, children
        // does not lead to an ordinary subtree of the document.
        if (pNode->children != nullptr && pNode->type == XML_ELEMENT_NODE) {
            pNode = pNode->children;
            continue;
        }
        // Stopping at pTop keeps the walk away from siblings of the root, such as comments after
        // it.
        while (pNode != nullptr && pNode != pTop && pNode->next == nullptr) {
            pNode = pNode->parent;
        }
        if (pNode == nullptr || pNode == pTop) {
            break;
        }
        pNode = pNode->next;
    }
    return nSum;
}

// NOBLANKS drops the whitespace-only text between elements, without which the formatted save could
// not indent the tree afresh. HUGE lifts the parser's built-in size and depth limits, and NONET
// forbids network access while parsing.
constexpr int kLibXml2Options = XML_PARSE_NOBLANKS | XML_PARSE_HUGE | XML_PARSE_NONET;

std::size_t LoadLibXml2(const std::string& strPath, xmlDocPtr* ppKeep)
{
    xmlDocPtr pDoc = xmlReadFile(strPath.c_str(), nullptr, kLibXml2Options);
    if (pDoc == nullptr) {
        return 0;
    }
    const std::size_t nSum = WalkLibXml2(xmlDocGetRootElement(pDoc));
    // With ppKeep the caller takes over the document and must free it. On a failed parse *ppKeep
    // is left as it was, so the null that CDocument starts with stays in place.
    if (ppKeep != nullptr) {
        *ppKeep = pDoc;
    } else {
        xmlFreeDoc(pDoc);
    }
    return nSum;
}

// Recurses once per nesting level. property_tree stores attributes as children below a node keyed
// "<xmlattr>", so this one loop covers them too, and that key's length is part of the sum. The
// sums of different implementations are therefore not comparable; what matters is whether they are
// zero.
std::size_t WalkBoost(const ptree& tree)
{
    std::size_t nSum = tree.data().size();
    for (const auto& child : tree) {
        nSum += child.first.size() + WalkBoost(child.second);
    }
    return nSum;
}

std::size_t LoadBoost(const std::string& strPath, ptree& tree)
{
    // read_xml reports a missing or malformed file by throwing; it is turned into the 0 the other
    // loads give.
    try {
        boost::property_tree::read_xml(strPath, tree);
    } catch (const std::exception&) {
        return 0;
    }
    return WalkBoost(tree);
}

// Answers 1 or 0 rather than a sum, as no walk follows: the time measured for the library is that
// of Open alone.
std::size_t LoadKaqv(const std::string& strPath)
{
    return KAQV::CIAttDataFile::Open(strPath.c_str()) ? 1 : 0;
}

// ---- the floors -------------------------------------------------------------

constexpr std::size_t kFloorWindow = 2u << 20;

// Reads the file in windows of the reader's size and counts its '<'; answers
// the count plus one, and the file's size in nBytes.
std::size_t ReadFloor(const std::string& strPath, std::size_t& nBytes)
{
    const int fd = open(strPath.c_str(), O_RDONLY);
    if (fd < 0) {
        return 0;
    }
    std::vector<char> arrWindow(kFloorWindow);
    std::size_t nCount = 1;
    nBytes = 0;
    for (ssize_t n; (n = read(fd, arrWindow.data(), arrWindow.size())) > 0;) {
        nCount += static_cast<std::size_t>(std::count(arrWindow.data(), arrWindow.data() + n, '<'));
        nBytes += static_cast<std::size_t>(n);
    }
    close(fd);
    return nCount;
}

// Writes nBytes (in windows of the reader's size) to strOut and flushes them to disk.
bool WriteFloor(const std::string& strOut, std::size_t nBytes)
{
    const int fd = open(strOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return false;
    }
    const std::vector<char> arrWindow(kFloorWindow, '<');
    bool bOk = true;
    while (bOk && nBytes > 0) {
        const std::size_t nChunk = std::min(nBytes, arrWindow.size());
        bOk = write(fd, arrWindow.data(), nChunk) == static_cast<ssize_t>(nChunk);
        nBytes -= nChunk;
    }
    bOk = fsync(fd) == 0 && bOk;
    return close(fd) == 0 && bOk;
}

// ---- one load or save in a fresh process ---------------------------------
//
// Every timed load and save runs in a new process of this program, so that
// each implementation starts from the same clean heap and pays for the memory
// it touches: in one process, the heap left by one peer (Boost frees millions
// of small blocks) changes the next one's times by a factor of several.

long StatusKb(const char* szField)
{
    // Reads one value in kB from the process status. For the field "VmRSS" and the line "VmRSS:
    // 6000 kB", nLen is 5, the extra 1 skips the colon, and atol passes over the blanks and stops
    // before " kB", giving 6000. An absent field gives -1.
    std::ifstream in("/proc/self/status");
    std::string strLine;
    const std::size_t nLen = std::strlen(szField);
    while (std::getline(in, strLine)) {
        if (strLine.compare(0, nLen, szField) == 0) {
            return std::atol(strLine.c_str() + nLen + 1);
        }
    }
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A loaded document of one implementation; the library's is the manager's tree.
struct CDocument {
    pugi::xml_document m_pugi;
    xmlDocPtr m_pLibXml2 = nullptr;
    ptree m_boost;
    std::size_t m_nFloorBytes = 0;
    // Frees the tree that LoadLibXml2 handed over; the other two members release their own. In
    // RunChild this happens on return, after the last clock reading, so freeing is not timed.
    ~CDocument()
    {
        if (m_pLibXml2 != nullptr) {
            xmlFreeDoc(m_pLibXml2);
        }
    }
};

std::size_t Load(const std::string& strImpl, const std::string& strPath, CDocument& doc)
{
    if (strImpl == "kaqv") {
        return LoadKaqv(strPath);
    }
    if (strImpl == "pugixml") {
        return LoadPugi(strPath, doc.m_pugi);
    }
    if (strImpl == "libxml2") {
        return LoadLibXml2(strPath, &doc.m_pLibXml2);
    }
    if (strImpl == "floor") {
        return ReadFloor(strPath, doc.m_nFloorBytes);
    }
    return LoadBoost(strPath, doc.m_boost);
}

bool Save(const std::string& strImpl, CDocument& doc, const std::string& strOut)
{
    if (strImpl == "kaqv") {
        return KAQV::CIAttDataFile::SaveAs(strOut.c_str());
    }
    if (strImpl == "pugixml") {
        return doc.m_pugi.save_file(strOut.c_str(), "\t", pugi::format_default, pugi::encoding_auto);
    }
    if (strImpl == "libxml2") {
        return xmlSaveFormatFileEnc(strOut.c_str(), doc.m_pLibXml2, "GBK", 1) > 0;
    }
    if (strImpl == "floor") {
        return WriteFloor(strOut, doc.m_nFloorBytes);
    }
    try {
        boost::property_tree::write_xml(strOut, doc.m_boost, std::locale(),
                                        boost::property_tree::xml_writer_make_settings<std::string>('\t', 1));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

constexpr std::size_t kEdits = 2000;

// kEdits renames and kEdits deletes of items spread over the wide folder of
// nItems, each found by its path as a host names it.
bool EditWideFolder(std::size_t nItems)
{
    const std::string strFolder = std::string(kaqvbench::WideFolderPath()) + "\\";
    const std::size_t nStep = nItems / (2 * kEdits);
    for (std::size_t k = 0; k < kEdits; ++k) {
        const std::string strPath = strFolder + kaqvbench::WideItemName(2 * k * nStep);
        const std::string strNew = "renamed-" + std::to_string(k);
        if (KAQV::CIAttData::ReSetName(strPath.c_str(), strNew.c_str()).IsEmpty()) {
            return false;
        }
    }
    for (std::size_t k = 0; k < kEdits; ++k) {
        const std::string strPath = strFolder + kaqvbench::WideItemName((2 * k + 1) * nStep);
        if (!KAQV::CIAttData::Delete(strPath.c_str())) {
            return false;
        }
    }
    return true;
}

// The steps after the load that are not a save: "switch" opens the small
// project strOut while the loaded one is open; "edits" edits the wide folder.
bool RunAfterLoad(const std::string& strStep, const std::string& strPath, const std::string& strOut)
{
    if (strStep == "switch") {
        return LoadKaqv(strOut) != 0;
    }
    const std::size_t nItems = static_cast<std::size_t>(
        std::atol(fs::path(strPath).stem().string().c_str() + std::strlen("edits-")) * 1000);
    return EditWideFolder(nItems);
}

// Child side: "load" times one load (and the walk); "save" loads, then times
// one save to strOut; "switch" and "edits" load, then time RunAfterLoad.
// Prints the seconds and how far the resident set rose during the load (kB);
// exit status 1 when the step failed.
int RunChild(const std::string& strStep, const std::string& strImpl, const std::string& strPath,
             const std::string& strOut)
{
    xmlInitParser();
    CDocument doc;
    const long nBefore = StatusKb("VmRSS");
    auto t0 = std::chrono::steady_clock::now();
    const std::size_t nSum = Load(strImpl, strPath, doc);
    double dSeconds = Seconds(t0);
    const long nPeak = StatusKb("VmHWM") - nBefore;
    if (nSum == 0) {
        return 1;
    }
    benchmark::DoNotOptimize(nSum);
    // The folder's first lookup indexes its names once (a pass over its
    // items, which any first lookup pays): not part of the edits.
    if (strStep == "edits" &&
        !KAQV::CIAttData::IsExistNode(
            (std::string(kaqvbench::WideFolderPath()) + "\\" + kaqvbench::WideItemName(0)).c_str())) {
        return 1;
    }
    if (strStep != "load") {
        t0 = std::chrono::steady_clock::now();
        const bool bOk =
            strStep == "save" ? Save(strImpl, doc, strOut) : RunAfterLoad(strStep, strPath, strOut);
        if (!bOk) {
            return 1;
        }
        dSeconds = Seconds(t0);
    }
    std::printf("%.9f %ld\n", dSeconds, nPeak);
    return 0;
}

// m_bOk stays false unless the child exited with 0 and both numbers were read; the other two
// fields count only when it is true.
struct CChildResult {
    bool m_bOk = false;
    double m_dSeconds = 0;
    double m_dPeakMegabytes = 0;
};

// Parent side: runs this program with --kaqv-child and reads its answer.
CChildResult RunInChild(const std::string& strStep, const std::string& strImpl, const std::string& strPath,
                        const std::string& strOut)
{
    CChildResult result;
    int arrPipe[2];
    if (pipe(arrPipe) != 0) {
        return result;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's stdout becomes the pipe. Both original descriptors are closed afterwards, as
        // the duplicate is all the new program needs.
        dup2(arrPipe[1], STDOUT_FILENO);
        close(arrPipe[0]);
        close(arrPipe[1]);
        // /proc/self/exe starts this same binary whatever the working directory or PATH. The
        // arguments with argv[0] make six, the count main tests for before it calls RunChild.
        execl("/proc/self/exe", "bench_peers", "--kaqv-child", strStep.c_str(), strImpl.c_str(),
              strPath.c_str(), strOut.c_str(), static_cast<char*>(nullptr));
        // Reached when execl failed. _exit skips the exit handlers and the stdio buffers copied
        // from the parent, which would otherwise be flushed twice.
        _exit(127);
    }
    // Must come before the reading: while the parent held a write end itself, read would never
    // report the end of the data.
    close(arrPipe[1]);
    std::string strAnswer;
    char szBuf[256];
    // Reading to the end before waiting means that a child cannot block on a full pipe while the
    // parent waits for it.
    for (ssize_t n; (n = read(arrPipe[0], szBuf, sizeof szBuf)) > 0;) {
        strAnswer.append(szBuf, static_cast<std::size_t>(n));
    }
    close(arrPipe[0]);
    int nStatus = 0;
    // A failed fork is caught here too: with no child the read loop ended at once, and the pipe is
    // already closed. A child killed by a signal, for instance for want of memory, fails
    // WIFEXITED.
    if (pid < 0 || waitpid(pid, &nStatus, 0) != pid || !WIFEXITED(nStatus) || WEXITSTATUS(nStatus) != 0) {
        return result;
    }
    long nPeakKb = 0;
    result.m_bOk = std::sscanf(strAnswer.c_str(), "%lf %ld", &result.m_dSeconds, &nPeakKb) == 2;
    result.m_dPeakMegabytes = static_cast<double>(nPeakKb) / 1024.0;
    return result;
}

// A file one child process steps through: a project of g_arrData or a shape.
struct CChildJob {
    std::string m_strStep;
    std::string m_strImpl;
    std::string m_strPath;
    std::string m_strOut;  // the saved file, or the small project of "switch"
    std::size_t m_nBytes = 0;
};

// One iteration: one fresh process doing the step once.
void BenchInChild(benchmark::State& state, const CChildJob& job)
{
    double dPeak = 0;
    for (auto _ : state) {
        const CChildResult result = RunInChild(job.m_strStep, job.m_strImpl, job.m_strPath, job.m_strOut);
        if (!result.m_bOk) {
            state.SkipWithError((job.m_strStep + " failed").c_str());
            break;
        }
        state.SetIterationTime(result.m_dSeconds);
        dPeak = std::max(dPeak, result.m_dPeakMegabytes);
    }
    state.counters["file_MB"] = static_cast<double>(job.m_nBytes) / (1024.0 * 1024.0);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(job.m_nBytes));
    state.counters["peak_MB"] = dPeak;
    if (job.m_strStep != "save") {
        return;
    }
    std::error_code ec;
    const std::uintmax_t nOut = fs::file_size(job.m_strOut, ec);
    state.counters["out_MB"] = ec ? -1.0 : static_cast<double>(nOut) / (1024.0 * 1024.0);
    fs::remove(job.m_strOut, ec);
}

// Path of the file whose tree the library holds in this process; empty when none is recorded.
std::string g_strKaqvLoaded;

// The library's tree holds strPath (loading it outside any timing); an empty
// path drops the tree, so that the parent holds no large tree while children run.
bool EnsureKaqv(const std::string& strPath)
{
    if (g_strKaqvLoaded == strPath) {
        return true;
    }
    // Forgotten before the attempt, so that a failed Open is not taken for a loaded file by the
    // next query.
    g_strKaqvLoaded.clear();
    if (strPath.empty()) {
        CAttDataMng::DeleteInst();
        return true;
    }
    if (LoadKaqv(strPath) == 0) {
        return false;
    }
    g_strKaqvLoaded = strPath;
    return true;
}

// ---- the library's queries --------------------------------------------------

void BenchGetAllItem(benchmark::State& state, const CDataset& data)
{
    // The benchmark library may call a function several times while it looks for an iteration
    // count; the file is read on the first call, and later ones find it loaded.
    if (!EnsureKaqv(data.m_strPath)) {
        state.SkipWithError("CIAttDataFile::Open failed");
        return;
    }
    std::size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CStringArray arrItems;
        for (const std::string& strTop : data.m_info.m_arrTopFolders) {
            KAQV::CIAttData::GetAllItem(strTop.c_str(), arrItems);
            // The same array goes to every call and its whole size is added each time, so the
            // total is right only if a call replaces the contents. For folders of 3 and 4 items,
            // appending would give 3 + 7 = 10 instead of 7, and the check below would fail.
            nFound += static_cast<std::size_t>(arrItems.GetSize());
        }
        benchmark::DoNotOptimize(nFound);
    }
    if (nFound != data.m_info.m_nItems) {
        state.SkipWithError("GetAllItem missed items");
    }
    state.counters["items"] = static_cast<double>(nFound);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nFound));
}

// Lookups per iteration. The time shown is for the whole batch: 250 us means 250 ns per lookup.
constexpr std::size_t kQueries = 1000;

std::vector<std::size_t> RandomItems(const CDataset& data)
{
    // The fixed seed makes every run ask for the same items. The C++ standard defines mt19937's
    // sequence exactly, and a plain remainder keeps the choice independent of the standard
    // library, unlike its distributions. An item may be drawn more than once. The project must
    // have at least one item, as the remainder by zero is undefined.
    std::mt19937 rnd(7);
    std::vector<std::size_t> arr(kQueries);
    for (std::size_t& n : arr) {
        n = rnd() % data.m_info.m_arrItemPaths.size();
    }
    return arr;
}

void BenchGetDataItem(benchmark::State& state, const CDataset& data)
{
    if (!EnsureKaqv(data.m_strPath)) {
        state.SkipWithError("CIAttDataFile::Open failed");
        return;
    }
    // The paths are converted to CString ahead of the loop, so the lookups alone are timed.
    std::vector<CString> arrPaths;
    for (std::size_t n : RandomItems(data)) {
        arrPaths.emplace_back(data.m_info.m_arrItemPaths[n].c_str());
    }
    // Fetched after EnsureKaqv, which may have had to build the tree anew after a load or save
    // benchmark deleted the instance.
    CAttDataMng* pMng = CAttDataMng::instance();
    std::size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        for (const CString& strPath : arrPaths) {
            nFound += pMng->GetDataItem(strPath) != nullptr ? 1 : 0;
        }
    }
    if (nFound != arrPaths.size()) {
        state.SkipWithError("GetDataItem missed items");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQueries));
}

void BenchGetAttVal(benchmark::State& state, const CDataset& data)
{
    if (!EnsureKaqv(data.m_strPath)) {
        state.SkipWithError("CIAttDataFile::Open failed");
        return;
    }
    std::vector<std::pair<CString, CString>> arrQueries;
    // A generator of its own, so the keys are drawn independently of the items. Every item carries
    // all the keys in m_arrKeys, hence each query must find a value, as the check after the loop
    // demands.
    std::mt19937 rnd(11);
    for (std::size_t n : RandomItems(data)) {
        const std::string& strKey = data.m_info.m_arrKeys[rnd() % data.m_info.m_arrKeys.size()];
        arrQueries.emplace_back(data.m_info.m_arrItemPaths[n].c_str(), strKey.c_str());
    }
    std::size_t nFound = 0;
    for (auto _ : state) {
        nFound = 0;
        CString strVal;
        for (const auto& query : arrQueries) {
            nFound += KAQV::CInterItem::GetAttVal(query.first, query.second, strVal) ? 1 : 0;
        }
    }
    if (nFound != arrQueries.size()) {
        state.SkipWithError("GetAttVal missed values");
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kQueries));
}

void BenchGetSubNodeNames(benchmark::State& state, const CDataset& data)
{
    if (!EnsureKaqv(data.m_strPath)) {
        state.SkipWithError("CIAttDataFile::Open failed");
        return;
    }
    const CString strFolder(data.m_info.m_strWidestFolder.c_str());
    std::size_t nNames = 0;
    for (auto _ : state) {
        // Made anew in each iteration, so building and freeing the names is part of the time.
        CStringArray arrNames;
        KAQV::CIAttData::GetSubNodeNames(strFolder, arrNames);
        nNames = static_cast<std::size_t>(arrNames.GetSize());
    }
    if (nNames != data.m_info.m_nWidestCount) {
        state.SkipWithError("GetSubNodeNames missed names");
    }
    state.counters["names"] = static_cast<double>(nNames);
}

// ---- set-up -----------------------------------------------------------------

std::vector<int> Sizes()
{
    std::vector<int> arr;
    std::stringstream in(EnvOr("KAQV_BENCH_SIZES", "5,50,200"));
    for (std::string str; std::getline(in, str, ',');) {
        // Parts that do not start with a positive number are dropped: "5,x,50MB" gives 5 and 50.
        // If nothing is left, no benchmark is registered.
        if (std::atoi(str.c_str()) > 0) {
            arr.push_back(std::atoi(str.c_str()));
        }
    }
    return arr;
}

std::vector<std::string> Impls()
{
    std::vector<std::string> arr;
    std::stringstream in(EnvOr("KAQV_BENCH_IMPLS", "kaqv,pugixml,libxml2,boost,floor"));
    for (std::string str; std::getline(in, str, ',');) {
        arr.push_back(str);
    }
    return arr;
}

bool HasImpl(const char* szImpl)
{
    const std::vector<std::string> arr = Impls();
    return std::find(arr.begin(), arr.end(), szImpl) != arr.end();
}

// The shape files, written once when missing (their bytes never change).
bool PrepareShapes(const fs::path& dir)
{
    const bool bPugi = HasImpl("pugixml");
    auto add = [&](const std::string& strStep, const std::string& strSize, auto write) {
        const std::string strPath = (dir / (strStep + "-" + strSize + ".xml")).string();
        std::error_code ec;
        if (!fs::exists(strPath, ec) && !write(strPath)) {
            std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
            return false;
        }
        CShapeFile shape{strStep, strSize, strPath, {"kaqv"}};
        if (bPugi && strStep != "edits") {
            shape.m_arrImpls.push_back("pugixml");
        }
        g_arrShapes.push_back(std::move(shape));
        return true;
    };
    constexpr std::size_t kMB = 1u << 20;
    bool bOk =
        add("nodes", "20MB", [](const std::string& str) { return kaqvbench::WriteNodeHeavy(str, 20 * kMB); });
    for (std::size_t nMB : {5, 20, 80}) {
        bOk = bOk && add("atts", std::to_string(nMB) + "MB", [nMB](const std::string& str) {
                  return kaqvbench::WriteAttributeHeavy(str, nMB * kMB);
              });
    }
    for (std::size_t nThousands : {100, 800}) {
        bOk = bOk && add("edits", std::to_string(nThousands) + "k", [nThousands](const std::string& str) {
                  return kaqvbench::WriteWideFolder(str, nThousands * 1000);
              });
    }
    return bOk;
}

// The project files, written when missing or not what the generator makes now.
bool PrepareData()
{
    const fs::path dir = EnvOr("KAQV_BENCH_DATA", std::string(KAQV_SOURCE_DIR) + "/bench/data");
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (int nMegabytes : Sizes()) {
        CDataset data;
        data.m_nMegabytes = nMegabytes;
        data.m_strPath = (dir / ("project-" + std::to_string(nMegabytes) + "MB.xml")).string();
        const kaqvbench::CProjectShape shape = kaqvbench::ShapeForMegabytes(nMegabytes);
        data.m_info = kaqvbench::DescribeProject(shape);
        if (fs::file_size(data.m_strPath, ec) != data.m_info.m_nBytes &&
            !kaqvbench::WriteProject(data.m_strPath, shape, &data.m_info)) {
            std::fprintf(stderr, "cannot write %s\n", data.m_strPath.c_str());
            return false;
        }
        g_arrData.push_back(std::move(data));
    }
    if (EnvOr("KAQV_BENCH_SHAPES", "1") != "0" && !PrepareShapes(dir)) {
        return false;
    }
    const fs::path out = EnvOr("KAQV_BENCH_OUT", access("/dev/shm", W_OK) == 0 ? "/dev/shm" : dir.string());
    g_strOutDir = (out / ("kaqv-bench-" + std::to_string(getpid()))).string();
    return fs::create_directories(g_strOutDir, ec);
}

// Fewer repeats for larger files: 5 MB runs 5 times per round, 50 MB twice, 200 MB once.
int Iterations(int nMegabytes) { return nMegabytes <= 10 ? 5 : nMegabytes <= 100 ? 2 : 1; }

void RegisterChild(const std::string& strName, const CChildJob& job, int nIter)
{
    benchmark::RegisterBenchmark(strName.c_str(),
                                 [job](benchmark::State& state) {
                                     EnsureKaqv(std::string());
                                     BenchInChild(state, job);
                                 })
        ->Iterations(nIter)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime();
}

// The shapes, in rounds like the projects; switching after the largest project.
void RegisterShapes(int nRounds)
{
    for (int r = 1; r <= nRounds; ++r) {
        const std::string strRound = "/r" + std::to_string(r);
        for (const CShapeFile& shape : g_arrShapes) {
            for (const std::string& strImpl : shape.m_arrImpls) {
                const std::string strStep = shape.m_strStep == "edits" ? "edits" : "load";
                CChildJob job{strStep, strImpl, shape.m_strPath, "-", fs::file_size(shape.m_strPath)};
                RegisterChild(shape.m_strStep + "/" + strImpl + "/" + shape.m_strSize + strRound, job, 1);
            }
        }
        if (!g_arrData.empty() && HasImpl("kaqv")) {
            const CDataset& data = g_arrData.back();
            CChildJob job{"switch", "kaqv", data.m_strPath,
                          std::string(KAQV_SOURCE_DIR) + "/examples/project.xml", data.m_info.m_nBytes};
            RegisterChild("switch/kaqv/" + std::to_string(data.m_nMegabytes) + "MB" + strRound, job, 1);
        }
    }
}

void RegisterAll()
{
    const std::vector<std::string> arrImpls = Impls();
    const int nRounds = std::max(1, std::atoi(EnvOr("KAQV_BENCH_ROUNDS", "3").c_str()));
    for (const CDataset& data : g_arrData) {
        const std::string strSize = std::to_string(data.m_nMegabytes) + "MB";
        const int nIter = Iterations(data.m_nMegabytes);
        const int nSizeRounds = data.m_nMegabytes >= 100 ? std::min(nRounds, 2) : nRounds;
        for (const std::string strStep : {"load", "save"}) {
            for (int r = 1; r <= nSizeRounds; ++r) {
                for (const std::string& strImpl : arrImpls) {
                    const std::string strOut = g_strOutDir + "/" + strImpl + "-" + strSize + ".xml";
                    RegisterChild(strStep + "/" + strImpl + "/" + strSize + "/r" + std::to_string(r),
                                  CChildJob{strStep, strImpl, data.m_strPath, strOut, data.m_info.m_nBytes},
                                  nIter);
                }
            }
        }
        benchmark::RegisterBenchmark(("GetAllItem/kaqv/" + strSize).c_str(),
                                     [&data](benchmark::State& state) { BenchGetAllItem(state, data); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("GetDataItem/kaqv/" + strSize).c_str(),
                                     [&data](benchmark::State& state) { BenchGetDataItem(state, data); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("GetAttVal/kaqv/" + strSize).c_str(),
                                     [&data](benchmark::State& state) { BenchGetAttVal(state, data); })
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
        benchmark::RegisterBenchmark(("GetSubNodeNames/kaqv/" + strSize).c_str(),
                                     [&data](benchmark::State& state) { BenchGetSubNodeNames(state, data); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2);
    }
    RegisterShapes(nRounds);
}

}  // namespace

int main(int argc, char** argv)
{
    // Tested before Initialize, so a child neither parses benchmark flags nor prepares data, and
    // goes straight to its step.
    if (argc == 6 && std::strcmp(argv[1], "--kaqv-child") == 0) {
        return RunChild(argv[2], argv[3], argv[4], argv[5]);
    }
    xmlInitParser();
    benchmark::Initialize(&argc, argv);
    if (!PrepareData()) {
        return 1;
    }
    RegisterAll();
    benchmark::AddCustomContext("kaqv_build_type", KAQV_BUILD_TYPE);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    // Clears whatever saved files are still there; with the default folder they would go on
    // occupying memory.
    fs::remove_all(g_strOutDir, ec);
    return 0;
}
