// File replacement: the temporaries a save makes and removes and, on POSIX,
// what the new file keeps of the old one, links as targets, a target without
// write permission, two processes saving one file, and an allocation failing
// at any point of a save.
#include "platform/AtomicFile.h"
#include "platform/SaveStop.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "common/TestUtil.h"
#include "common/TwoProcesses.h"

#if !defined(_WIN32)
// An allocator that can be told to fail: the Nth allocation from now on
// throws std::bad_alloc. Off unless a test arms it. (A DLL keeps its own
// allocator on Windows, so the test is made where the replacement reaches
// the library.)
namespace {
long g_nAllocsLeft = -1;  // < 0: never fail

void* Allocate(std::size_t nSize)
{
    if (g_nAllocsLeft == 0) {
        g_nAllocsLeft = -1;
        throw std::bad_alloc();
    }
    if (g_nAllocsLeft > 0) --g_nAllocsLeft;
    if (void* p = std::malloc(nSize == 0 ? 1 : nSize)) return p;
    throw std::bad_alloc();
}
}  // namespace

// Every form that pairs with a plain delete, so that allocation and release
// always meet in the same allocator.
void* operator new(std::size_t nSize) { return Allocate(nSize); }
void* operator new[](std::size_t nSize) { return Allocate(nSize); }
void* operator new(std::size_t nSize, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(nSize);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t nSize, const std::nothrow_t& tag) noexcept
{
    return operator new(nSize, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif  // !_WIN32

namespace {

using platform::CAtomicFile;
using platform::EFileOp;

// One whole save; strError is the file's error afterwards.
bool SaveBytes(const std::string& strTarget, const std::string& strBytes, std::string& strError)
{
    CAtomicFile file;
    bool bOk = file.Open(strTarget) && file.Write(strBytes.data(), strBytes.size()) && file.Commit();
    strError = file.GetError();
    return bOk;
}

class AtomicFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_strTarget = m_dir.File("p.xml");
        kaqvtest::WriteFile(m_strTarget, "old");
    }
    void TearDown() override { platform::SetFileFaultInjector(nullptr, nullptr); }

    static bool Save(const std::string& strTarget, const std::string& strBytes, std::string* pError = nullptr)
    {
        std::string strError;
        bool bOk = SaveBytes(strTarget, strBytes, strError);
        if (pError != nullptr) *pError = strError;
        return bOk;
    }
    bool Save(const std::string& strBytes) const { return Save(m_strTarget, strBytes); }

    // Every name in the folder, sorted.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> arr;
        for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path()))
            arr.push_back(entry.path().filename().string());
        std::sort(arr.begin(), arr.end());
        return arr;
    }
    // The names in the folder that start as temporaries of strTarget do.
    static std::vector<std::string> TempsOf(const std::string& strTarget)
    {
        const std::filesystem::path prefix = CAtomicFile::TempPrefix(strTarget);
        const std::string strStart = prefix.filename().string();
        std::vector<std::string> arr;
        for (const auto& entry : std::filesystem::directory_iterator(prefix.parent_path())) {
            const std::string strName = entry.path().filename().string();
            if (strName.compare(0, strStart.size(), strStart) == 0) arr.push_back(strName);
        }
        return arr;
    }
#if !defined(_WIN32)
    static unsigned ModeOf(const std::string& strPath)
    {
        struct stat st {};
        EXPECT_EQ(::stat(strPath.c_str(), &st), 0) << strPath;
        return st.st_mode & 07777;
    }
#endif

    kaqvtest::CTempDir m_dir;
    std::string m_strTarget;
};

// --- temporaries ---------------------------------------------------------

TEST_F(AtomicFileTest, ALeftoverNobodyHoldsIsRemoved)
{
    // The first slot and the last: each is tried by name.
    kaqvtest::WriteFile(CAtomicFile::TempPrefix(m_strTarget) + "slot00", "half a file");
    kaqvtest::WriteFile(CAtomicFile::TempPrefix(m_strTarget) + "slot07", "half a file");
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// Names that resemble a temporary of p.xml but are none the library makes now.
struct LookAlike {
    const char* pszCase;
    std::string strName;  // "@" stands for the temporary prefix's name
};

void PrintTo(const LookAlike& c, std::ostream* pOut) { *pOut << c.pszCase; }

class LookAlikeTest : public AtomicFileTest, public testing::WithParamInterface<LookAlike> {};

TEST_P(LookAlikeTest, IsNeverTouched)
{
    std::string strName = GetParam().strName;
    const std::size_t nAt = strName.find('@');
    if (nAt != std::string::npos)
        strName.replace(nAt, 1,
                        std::filesystem::path(CAtomicFile::TempPrefix(m_strTarget)).filename().string());
    const std::string strPath = m_dir.File(strName);
    kaqvtest::WriteFile(strPath, "keep me");
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(kaqvtest::ReadFile(strPath), "keep me");
}

INSTANTIATE_TEST_SUITE_P(
    Names, LookAlikeTest,
    testing::Values(LookAlike{"Backup", ".p.xml.tmp-backup"}, LookAlike{"VersionedBak", ".p.xml.tmp-v2.bak"},
                    LookAlike{"SixBytesWithoutHash", ".p.xml.tmp-ab12cd"},
                    LookAlike{"SevenRandomBytes", "@ab12cde"}, LookAlike{"FiveRandomBytes", "@ab12c"},
                    LookAlike{"CapitalsInRandomPart", "@AB12CD"}, LookAlike{"DotInRandomPart", "@ab.2cd"},
                    LookAlike{"SlotBeyondTheLast", "@slot08"},
                    LookAlike{"SlotWithoutHash", ".p.xml.tmp-slot00"}),
    [](const testing::TestParamInfo<LookAlike>& info) { return std::string(info.param.pszCase); });

TEST_F(AtomicFileTest, ALiveSavesTemporaryOutlivesAnotherSavesCleanUp)
{
    CAtomicFile first;
    ASSERT_TRUE(first.Open(m_strTarget)) << first.GetError();
    ASSERT_TRUE(first.Write("first", 5));
    ASSERT_TRUE(Save("second"));
    EXPECT_TRUE(std::filesystem::exists(first.GetTempPath()));
    ASSERT_TRUE(first.Commit()) << first.GetError();
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "first");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// More saves of one file at once than there are temporary names: the one
// past the last waits until a name is free, then completes.
TEST_F(AtomicFileTest, ASaveBeyondTheLastFreeNameWaitsForOne)
{
    constexpr std::size_t kNames = 8;
    std::vector<std::unique_ptr<CAtomicFile>> arrHeld;
    for (std::size_t i = 0; i < kNames; ++i) {
        arrHeld.push_back(std::make_unique<CAtomicFile>());
        ASSERT_TRUE(arrHeld.back()->Open(m_strTarget)) << arrHeld.back()->GetError();
    }
    EXPECT_EQ(TempsOf(m_strTarget).size(), kNames);
    std::atomic<bool> bDone{false};
    std::thread waiting([&] { bDone = Save("waited"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(bDone) << "it did not wait";
    ASSERT_TRUE(arrHeld.front()->Write("first", 5));
    ASSERT_TRUE(arrHeld.front()->Commit()) << arrHeld.front()->GetError();
    waiting.join();
    EXPECT_TRUE(bDone);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "waited");
    arrHeld.clear();
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

#if !defined(_WIN32)
// Paths past the usual Windows limit, and links: POSIX only.
TEST_F(AtomicFileTest, TempNameKeepsWithinTheNameLimitForTheLongestName)
{
    const std::string strLong = m_dir.File(std::string(255, 'n'));
    ASSERT_TRUE(Save(strLong, "new"));
    EXPECT_EQ(kaqvtest::ReadFile(strLong), "new");
    EXPECT_LE(std::filesystem::path(CAtomicFile::TempPrefix(strLong)).filename().string().size() + 6, 255u);
}

TEST_F(AtomicFileTest, NamesSharingTheirFirstBytesHaveTheirOwnTemporaries)
{
    const std::string strShared(230, 's');
    const std::string strA = m_dir.File(strShared + "-a.xml");
    const std::string strB = m_dir.File(strShared + "-b.xml");
    EXPECT_NE(CAtomicFile::TempPrefix(strA), CAtomicFile::TempPrefix(strB));
    // A killed save of A leaves its temporary; saving B must leave it alone.
    const std::string strLeftOfA = CAtomicFile::TempPrefix(strA) + "slot00";
    kaqvtest::WriteFile(strLeftOfA, "half of A");
    ASSERT_TRUE(Save(strB, "b"));
    EXPECT_EQ(kaqvtest::ReadFile(strLeftOfA), "half of A");
    ASSERT_TRUE(Save(strA, "a"));
    EXPECT_FALSE(std::filesystem::exists(strLeftOfA)) << "the next save of A removes it";
}

TEST_F(AtomicFileTest, ALinkOrFolderOfTheExactPatternIsLeftAlone)
{
    const std::string strPrefix = CAtomicFile::TempPrefix(m_strTarget);
    const std::string strKept = m_dir.File("kept.txt");
    kaqvtest::WriteFile(strKept, "kept");
    ASSERT_EQ(::symlink(strKept.c_str(), (strPrefix + "slot00").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(strPrefix + "slot01"));
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new") << "saved through a slot further on";
    EXPECT_TRUE(std::filesystem::is_symlink(strPrefix + "slot00"));
    EXPECT_TRUE(std::filesystem::is_directory(strPrefix + "slot01"));
    EXPECT_EQ(kaqvtest::ReadFile(strKept), "kept");
}

// --- what the new file keeps ---------------------------------------------

// The bytes of a POSIX access control list as the system keeps it.
std::string AclBytes(std::vector<std::uint16_t> arrEntries)  // tag, perm, id (0xFFFF: none) ...
{
    auto put = [](std::string& str, std::uint32_t n, int nBytes) {
        for (int i = 0; i < nBytes; ++i) str += static_cast<char>((n >> (8 * i)) & 0xFF);
    };
    std::string str;
    put(str, 2, 4);
    for (std::size_t i = 0; i + 2 < arrEntries.size(); i += 3) {
        put(str, arrEntries[i], 2);
        put(str, arrEntries[i + 1], 2);
        put(str, arrEntries[i + 2] == 0xFFFF ? 0xFFFFFFFFu : arrEntries[i + 2], 4);
    }
    return str;
}

std::string AttributeOf(const std::string& strPath, const char* pszName)
{
    char buf[4096];
    ssize_t n = ::getxattr(strPath.c_str(), pszName, buf, sizeof buf);
    return n < 0 ? std::string("<none: ") + std::strerror(errno) + ">"
                 : std::string(buf, static_cast<std::size_t>(n));
}

TEST_F(AtomicFileTest, ExtendedAttributesAreCopied)
{
    if (::setxattr(m_strTarget.c_str(), "user.origin", "site 7", 6, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    ASSERT_EQ(::setxattr(m_strTarget.c_str(), "user.empty", "", 0, 0), 0);
    const std::string strBig(3000, 'v');
    ASSERT_EQ(::setxattr(m_strTarget.c_str(), "user.big", strBig.data(), strBig.size(), 0), 0);
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(AttributeOf(m_strTarget, "user.origin"), "site 7");
    EXPECT_EQ(AttributeOf(m_strTarget, "user.empty"), "");
    EXPECT_TRUE(AttributeOf(m_strTarget, "user.big") == strBig) << "user.big differs";
}

TEST_F(AtomicFileTest, AccessControlListIsCopiedAndTheGroupNotWidened)
{
    // user::rw- user:1234:rw- group::r-- mask::rw- other::---
    const std::string strAcl =
        AclBytes({0x01, 6, 0xFFFF, 0x02, 6, 1234, 0x04, 4, 0xFFFF, 0x10, 6, 0xFFFF, 0x20, 0, 0xFFFF});
    if (::setxattr(m_strTarget.c_str(), "system.posix_acl_access", strAcl.data(), strAcl.size(), 0) != 0)
        GTEST_SKIP() << "no access control lists here: " << std::strerror(errno);
    ASSERT_EQ(ModeOf(m_strTarget), 0660u) << "the group bits show the mask";
    ASSERT_TRUE(Save("new"));
    EXPECT_EQ(AttributeOf(m_strTarget, "system.posix_acl_access"), strAcl);
    EXPECT_EQ(ModeOf(m_strTarget), 0660u);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new");
}

// An attribute this user may not set is left out and the save completes:
// root gives the file a security attribute, a save by another user carries
// the user attribute and leaves the other behind.
TEST_F(AtomicFileTest, AnAttributeThisUserMayNotSetIsLeftOut)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to set a security attribute and to give up root";
    if (::setxattr(m_strTarget.c_str(), "user.origin", "site 7", 6, 0) != 0 ||
        ::setxattr(m_strTarget.c_str(), "security.kaqvtest", "x", 1, 0) != 0)
        GTEST_SKIP() << "no such extended attributes here: " << std::strerror(errno);
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(m_strTarget.c_str(), 65534, 65534), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(Save("new") ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: the save failed, 3: no setup";
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new");
    EXPECT_EQ(AttributeOf(m_strTarget, "user.origin"), "site 7");
    EXPECT_EQ(AttributeOf(m_strTarget, "security.kaqvtest"),
              std::string("<none: ") + std::strerror(ENODATA) + ">");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// A writable file in a folder this user may not write: the save fails, saying
// that the folder is what it needs, and the file stays.
TEST_F(AtomicFileTest, AFolderThatCannotBeWrittenFailsTheSaveAndSaysWhy)
{
    ASSERT_EQ(::chmod(m_strTarget.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0555), 0);
    std::string strError;
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Root writes any folder; a user without rights here does not.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        std::string strWhy;
        const bool bSaved = SaveBytes(m_strTarget, "new", strWhy);
        ::_exit(bSaved ? 1
                : strWhy == std::string("cannot create the temporary file in the target's folder, where a "
                                        "save writes the new file before it replaces the old one: ") +
                                std::strerror(EACCES)
                    ? 0
                    : 2);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0755), 0);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: saved, 2: another reason, 3: no setup";
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

TEST_F(AtomicFileTest, AFailedAttributeCopyFailsTheSaveCleanly)
{
    if (::setxattr(m_strTarget.c_str(), "user.origin", "site 7", 6, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    platform::SetFileFaultInjector([](EFileOp eOp, int, void*) { return eOp == EFileOp::CopyAttr; }, nullptr);
    std::string strError;
    EXPECT_FALSE(Save(m_strTarget, "new", &strError));
    platform::SetFileFaultInjector(nullptr, nullptr);
    EXPECT_NE(strError.find("extended attributes"), std::string::npos) << strError;
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// The check that the new temporary's name still leads to it failing for
// another reason than its removal (EIO) fails the save, which removes it.
TEST_F(AtomicFileTest, AFailedCheckOfTheTemporaryFailsTheSaveCleanly)
{
    platform::SetFileFaultInjector([](EFileOp eOp, int, void*) { return eOp == EFileOp::Check; }, nullptr);
    std::string strError;
    EXPECT_FALSE(Save(m_strTarget, "new", &strError));
    platform::SetFileFaultInjector(nullptr, nullptr);
    EXPECT_EQ(strError, std::string("cannot create the temporary file: ") + std::strerror(EIO));
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// A save by a user who is a member of the file's group (not his own) keeps
// that group; of a group he is not a member of, he cannot give the new file,
// and the save completes with his own.
struct GroupCase {
    const char* pszCase;
    gid_t nFileGroup;
    gid_t nExpected;
};

void PrintTo(const GroupCase& c, std::ostream* pOut) { *pOut << c.pszCase; }

class GroupTest : public AtomicFileTest, public testing::WithParamInterface<GroupCase> {};

TEST_P(GroupTest, TheGroupIsKeptWhereTheUserMayGiveIt)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give up root for a user of two groups";
    constexpr gid_t kMember = 4321;  // the user's second group
    ASSERT_EQ(::chmod(m_dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(::chown(m_strTarget.c_str(), 65534, GetParam().nFileGroup), 0);
    ASSERT_EQ(::chmod(m_strTarget.c_str(), 0660), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const gid_t arrGroups[] = {kMember};
        if (::setgroups(1, arrGroups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        ::_exit(Save("new") ? 0 : 1);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus));
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: the save failed, 3: no setup";
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new");
    struct stat st {};
    ASSERT_EQ(::stat(m_strTarget.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, GetParam().nExpected);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(ModeOf(m_strTarget), 0660u);
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupTest,
                         testing::Values(GroupCase{"OfWhichTheUserIsAMember", 4321, 4321},
                                         GroupCase{"OfWhichTheUserIsNoMember", 4322, 65534}),
                         [](const testing::TestParamInfo<GroupCase>& info) {
                             return std::string(info.param.pszCase);
                         });

// A file size limit with SIGXFSZ ignored (as the tool runs): the write fails
// with EFBIG, the save fails, the temporary goes, the target stays.
TEST_F(AtomicFileTest, AFileSizeLimitFailsTheSaveCleanly)
{
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        std::string strError;
        if (Save(m_strTarget, std::string(1 << 20, 'x'), &strError)) ::_exit(1);
        ::_exit(strError == std::string("cannot write the file: ") + std::strerror(EFBIG) ? 0 : 2);
    }
    int nStatus = 0;
    ASSERT_EQ(::waitpid(pid, &nStatus, 0), pid);
    ASSERT_TRUE(WIFEXITED(nStatus)) << "killed by signal " << WTERMSIG(nStatus);
    EXPECT_EQ(WEXITSTATUS(nStatus), 0) << "1: the save completed, 2: another error, 3: no limit";
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// --- links ---------------------------------------------------------------

struct DanglingLink {
    const char* pszCase;
    std::vector<std::pair<std::string, std::string>>
        arrLinks;            // name -> what it points to, first is the target
    std::string strCreated;  // the file the save creates
};

void PrintTo(const DanglingLink& c, std::ostream* pOut) { *pOut << c.pszCase; }

class DanglingLinkTest : public AtomicFileTest, public testing::WithParamInterface<DanglingLink> {};

TEST_P(DanglingLinkTest, CreatesTheFileItPointsTo)
{
    ASSERT_TRUE(std::filesystem::create_directory(m_dir.File("sub")));
    for (const auto& [strName, strTo] : GetParam().arrLinks) {
        std::string strWhere = strTo;
        if (strWhere.rfind("ABS/", 0) == 0) strWhere = m_dir.File(strWhere.substr(4));
        ASSERT_EQ(::symlink(strWhere.c_str(), m_dir.File(strName).c_str()), 0) << strName;
    }
    const std::string strLink = m_dir.File(GetParam().arrLinks.front().first);
    ASSERT_TRUE(Save(strLink, "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(strLink));
    EXPECT_EQ(kaqvtest::ReadFile(m_dir.File(GetParam().strCreated)), "new");
    EXPECT_TRUE(TempsOf(m_dir.File(GetParam().strCreated)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, DanglingLinkTest,
    testing::Values(DanglingLink{"Relative", {{"l.xml", "new.xml"}}, "new.xml"},
                    DanglingLink{"Absolute", {{"l.xml", "ABS/new.xml"}}, "new.xml"},
                    DanglingLink{"IntoAFolder", {{"l.xml", "sub/new.xml"}}, "sub/new.xml"},
                    DanglingLink{"RelativeToItsOwnFolder",
                                 {{"l.xml", "sub/m.xml"}, {"sub/m.xml", "../new.xml"}},
                                 "new.xml"},
                    DanglingLink{"Chain", {{"l.xml", "m.xml"}, {"m.xml", "ABS/sub/new.xml"}}, "sub/new.xml"}),
    [](const testing::TestParamInfo<DanglingLink>& info) { return std::string(info.param.pszCase); });

class LoopingLinkTest : public AtomicFileTest, public testing::WithParamInterface<int> {};

TEST_P(LoopingLinkTest, FailsAndCreatesNothing)
{
    const int nLinks = GetParam();
    for (int i = 0; i < nLinks; ++i) {
        const std::string strName = "l" + std::to_string(i) + ".xml";
        const std::string strTo = "l" + std::to_string((i + 1) % nLinks) + ".xml";
        ASSERT_EQ(::symlink(strTo.c_str(), m_dir.File(strName).c_str()), 0);
    }
    const std::vector<std::string> arrBefore = Names();
    std::string strError;
    EXPECT_FALSE(Save(m_dir.File("l0.xml"), "new", &strError));
    EXPECT_NE(strError.find("symbolic link"), std::string::npos) << strError;
    EXPECT_NE(strError.find(std::strerror(ELOOP)), std::string::npos) << strError;
    EXPECT_EQ(Names(), arrBefore);
    EXPECT_TRUE(std::filesystem::is_symlink(m_dir.File("l0.xml")));
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopingLinkTest, testing::Values(1, 2, 5),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Links";
                         });

// --- permissions -----------------------------------------------------------

class WritePermissionTest : public AtomicFileTest, public testing::WithParamInterface<unsigned> {};

// Root may write anything; the refusal rests on the mode bits alone.
TEST_P(WritePermissionTest, ATargetWithoutAnyWriteBitIsRefused)
{
    ASSERT_EQ(::chmod(m_strTarget.c_str(), GetParam()), 0);
    std::string strError;
    EXPECT_FALSE(Save(m_strTarget, "new", &strError));
    EXPECT_NE(strError.find("read-only"), std::string::npos) << strError;
    EXPECT_EQ(ModeOf(m_strTarget), GetParam());
    ::chmod(m_strTarget.c_str(), 0600);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

INSTANTIATE_TEST_SUITE_P(Modes, WritePermissionTest, testing::Values(0444u, 0400u, 0555u, 0000u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                             char sz[16];
                             std::snprintf(sz, sizeof sz, "Mode%04o", info.param);
                             return std::string(sz);
                         });

TEST_F(AtomicFileTest, AnyWriteBitIsEnoughAndTheModeStays)
{
    for (unsigned nMode : {0464u, 0446u, 0644u, 0200u}) {
        ASSERT_EQ(::chmod(m_strTarget.c_str(), nMode), 0);
        EXPECT_TRUE(Save("mode " + std::to_string(nMode))) << std::oct << nMode;
        EXPECT_EQ(ModeOf(m_strTarget), nMode);
    }
}

// --- two processes ---------------------------------------------------------

constexpr int kRounds = 400;

// The bytes of version nRound of process cWho: its label at both ends and a
// body whose length depends on the round, so that a torn or mixed file
// matches no version.
std::string Version(char cWho, int nRound)
{
    const std::string strLabel = std::string(1, cWho) + std::to_string(nRound) + ";";
    return strLabel + std::string(4096 + (nRound % 7) * 1000, cWho) + strLabel;
}

bool IsSomeVersion(const std::string& strBytes)
{
    const std::size_t nSemi = strBytes.find(';');
    if (strBytes.empty() || nSemi == std::string::npos || (strBytes[0] != 'A' && strBytes[0] != 'B'))
        return false;
    const int nRound = std::atoi(strBytes.c_str() + 1);
    return nRound >= 0 && nRound < kRounds && strBytes == Version(strBytes[0], nRound);
}

// Saves every round and checks the file after it. Answers 0, or -1 when a
// save failed without saying why, -2 when the file was no whole version;
// nFailed counts the saves that failed (with their reason).
int SaveRounds(const std::string& strTarget, char cWho, int& nFailed)
{
    nFailed = 0;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        std::string strError;
        if (!SaveBytes(strTarget, Version(cWho, nRound), strError)) {
            if (strError.empty()) return -1;
            ++nFailed;
        }
        if (!IsSomeVersion(kaqvtest::ReadFile(strTarget))) return -2;
    }
    return 0;
}

// Both processes start saving at once; each leftover clean-up meets the
// other's live temporary over and over.
TEST_F(AtomicFileTest, TwoProcessesSavingOneFile)
{
    kaqvtest::CWorkResult a;
    kaqvtest::CWorkResult b;
    const std::string& strTarget = m_strTarget;
    ASSERT_TRUE(kaqvtest::RunInTwoProcesses(
        [&strTarget](char cWho, int& nFailed) { return SaveRounds(strTarget, cWho, nFailed); }, a, b))
        << "the second process did not report";
    kaqvtest::ExpectEverySaveDone(a, b, kRounds);
    EXPECT_TRUE(IsSomeVersion(kaqvtest::ReadFile(m_strTarget)));
    EXPECT_EQ(Names(), std::vector<std::string>{"p.xml"});
}

// --- an allocation failing -------------------------------------------------

// The Nth allocation of a whole save throws, for N = 1, 2, ... until the save
// completes: the old file stays and no temporary is left, whichever it was.
TEST_F(AtomicFileTest, AnAllocationFailingAnywhereLeavesNoTemporary)
{
    // Attributes to copy, where the file system keeps them, so that their
    // buffers are among the allocations.
    (void)::setxattr(m_strTarget.c_str(), "user.origin", "site 7", 6, 0);
    int nThrown = 0;
    for (long nAt = 0;; ++nAt) {
        ASSERT_LT(nAt, 10000) << "the save never completes";
        bool bThrown = false;
        bool bSaved = false;
        {
            CAtomicFile file;
            g_nAllocsLeft = nAt;
            try {
                bSaved = file.Open(m_strTarget) && file.Write("new", 3) && file.Commit();
            } catch (const std::bad_alloc&) {
                bThrown = true;
            }
            g_nAllocsLeft = -1;
        }
        if (!bThrown) {
            EXPECT_TRUE(bSaved) << "allocation " << nAt + 1 << " was never made, yet the save failed";
            break;
        }
        ++nThrown;
        EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "old") << "allocation " << nAt + 1;
        ASSERT_EQ(Names(), std::vector<std::string>{"p.xml"}) << "allocation " << nAt + 1;
    }
    EXPECT_GT(nThrown, 0);
    RecordProperty("allocations_failed", nThrown);
    EXPECT_EQ(kaqvtest::ReadFile(m_strTarget), "new");
}

#endif  // !_WIN32

// --- stopped by a host that ends on a signal -------------------------------

// Two saves under way when the saves are stopped: the one writing and the one
// about to commit both fail, leaving the target and no temporary, and a later
// save fails at once. The stop lasts, so it runs in a process of its own.
TEST_F(AtomicFileTest, StoppedSavesLeaveTheTargetAndNoTemporary)
{
    auto Steps = [this]() -> int {
        CAtomicFile writing;
        CAtomicFile committing;
        if (!writing.Open(m_strTarget) || !writing.Write("new", 3)) return 1;
        if (!committing.Open(m_strTarget) || !committing.Write("newer", 5)) return 2;
        if (platform::SavesUnderWay() != 2 || TempsOf(m_strTarget).size() != 2) return 3;
        platform::StopSaves();
        if (writing.Write("more", 4) || committing.Commit()) return 4;
        if (committing.GetError().find("the save was stopped") != 0) return 5;
        if (platform::SavesUnderWay() != 0 || Names() != std::vector<std::string>{"p.xml"}) return 6;
        if (kaqvtest::ReadFile(m_strTarget) != "old") return 7;
        CAtomicFile later;
        if (later.Open(m_strTarget) || platform::SavesUnderWay() != 0 || !TempsOf(m_strTarget).empty())
            return 8;
        return platform::SavesStopped() ? 0 : 9;
    };
    EXPECT_EXIT(std::_Exit(Steps()), testing::ExitedWithCode(0), "");
    // This process saves as before.
    EXPECT_TRUE(Save("new"));
    EXPECT_EQ(platform::SavesUnderWay(), 0);
}

}  // namespace
