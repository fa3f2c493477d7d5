// Replacing files safely: outputs that only ever become regular files, the
// permission bits a replacement takes, temporary files nobody can predict, and
// the leftovers of a killed save cleaned up by the next one.
#include "support/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "common/temp_dir.h"

namespace du21r::test {
namespace {

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t ModeOf(const std::string& path) {
    struct stat st{};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A process id that is surely not running: a child that has been reaped.
pid_t GonePid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return pid;
}

TEST(AtomicFileTest, RegularFileOnlyRefusesWhatIsNoRegularFile) {
    TempDir dir;
    TempDir::WriteBytes(dir.File("victim"), "victim");
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("link").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("nowhere").c_str(), dir.File("dangling").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    struct Case {
        std::string name;
        PathKind kind;
        bool written;
    } cases[] = {
        {"link", PathKind::Symlink, false},  {"dangling", PathKind::Symlink, false},
        {"fifo", PathKind::Other, false},    {"folder", PathKind::Directory, false},
        {"new", PathKind::Missing, true},    {"victim", PathKind::Regular, true},
    };
    ReplaceOptions options;
    options.regularFileOnly = true;
    for (const auto& c : cases) {
        EXPECT_EQ(KindOfPath(dir.File(c.name)), c.kind) << c.name;
        int error = 0;
        EXPECT_EQ(ReplaceFileAtomically(dir.File(c.name), "new bytes", &error, options), c.written) << c.name;
        if (!c.written) {
            EXPECT_NE(error, 0) << c.name;
        }
        EXPECT_EQ(KindOfPath(dir.File(c.name)), c.written ? PathKind::Regular : c.kind) << c.name;
    }
    // The link was not followed before "victim" itself was replaced last.
    EXPECT_FALSE(std::filesystem::exists(dir.File("nowhere")));
    EXPECT_EQ(TempDir::ReadBytes(dir.File("new")), "new bytes");
    for (const auto& name : Names(dir.Path())) EXPECT_FALSE(IsSaveTempName(name)) << name;
}

TEST(AtomicFileTest, WithoutTheOptionALinkIsFollowed) {
    TempDir dir;
    TempDir::WriteBytes(dir.File("target"), "old");
    ASSERT_EQ(::symlink(dir.File("target").c_str(), dir.File("link").c_str()), 0);
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("link"), "new"));
    EXPECT_EQ(KindOfPath(dir.File("link")), PathKind::Symlink);
    EXPECT_EQ(TempDir::ReadBytes(dir.File("target")), "new");
}

TEST(AtomicFileTest, PermissionBitsOfTheReplacement) {
    TempDir dir;
    struct Case {
        mode_t old;   // 0: no file before
        int asked;    // -1: keep
        mode_t want;
    } cases[] = {
        {0600, -1, 0600}, {0640, -1, 0640}, {0755, -1, 0755},
        {0644, 0600, 0600}, {0600, 0644, 0644}, {0, 0600, 0600},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("f");
        ::unlink(path.c_str());
        if (c.old) {
            TempDir::WriteBytes(path, "old");
            ASSERT_EQ(::chmod(path.c_str(), c.old), 0);
        }
        ReplaceOptions options;
        options.mode = c.asked;
        ASSERT_TRUE(ReplaceFileAtomically(path, "new", nullptr, options));
        EXPECT_EQ(ModeOf(path), c.want) << std::oct << c.old << " " << c.asked;
    }
    // A new file without a mode asked for gets the usual bits.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("fresh"), "x"));
    EXPECT_EQ(ModeOf(dir.File("fresh")), 0666u & ~mask);
}

// Links planted at the names an older scheme used (name, process id, counter)
// cannot redirect a save: the temporary file is created exclusively under a
// name nobody can know beforehand.
TEST(AtomicFileTest, PlantedLinksCannotRedirectASave) {
    TempDir dir;
    TempDir::WriteBytes(dir.File("victim"), "victim");
    const std::string pid = std::to_string(::getpid());
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), dir.File("out.bin.tmp").c_str()), 0);
    for (int n = 0; n < 5; ++n) {
        const std::string planted = dir.File(".out.bin.tmp-" + pid + "-" + std::to_string(n));
        ASSERT_EQ(::symlink(dir.File("victim").c_str(), planted.c_str()), 0);
    }
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(ReplaceFileAtomically(dir.File("out.bin"), "dump " + std::to_string(i)));
    EXPECT_EQ(TempDir::ReadBytes(dir.File("victim")), "victim");
    EXPECT_EQ(TempDir::ReadBytes(dir.File("out.bin")), "dump 4");
}

TEST(AtomicFileTest, LeftoversOfAKilledSaveAreRemovedByTheNextSave) {
    TempDir dir;
    const std::string gone = std::to_string(GonePid());
    const std::string alive = std::to_string(::getppid());
    const std::string stale[] = {".site.ini.du21r-" + gone + "-a1B2c3", ".other.bin.du21r-" + gone + "-ZZZZZZ",
                                 ".site.ini.tmp-" + gone + "-7"};
    const std::string kept[] = {".site.ini.du21r-" + alive + "-a1B2c3",  // a save still running elsewhere
                                ".site.ini.du21r-" + gone + "-short",    // not a name a save makes
                                "site.ini.du21r-" + gone + "-a1B2c3", "notes.txt"};
    for (const auto& n : stale) TempDir::WriteBytes(dir.File(n), "partial");
    for (const auto& n : kept) TempDir::WriteBytes(dir.File(n), "keep");
    for (const auto& n : stale) EXPECT_TRUE(IsSaveTempName(n)) << n;
    EXPECT_FALSE(IsSaveTempName("notes.txt"));

    ASSERT_TRUE(ReplaceFileAtomically(dir.File("site.ini"), "saved"));
    std::vector<std::string> expected(std::begin(kept), std::end(kept));
    expected.push_back("site.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(dir.Path()), expected);
}

// A save killed between writing and renaming leaves its temporary file; the
// next save of anything in that folder removes it.
TEST(AtomicFileTest, ASaveKilledMidwayLeavesNothingBehindAfterTheNext) {
    TempDir dir;
    const pid_t child = fork();
    if (child == 0) {
        // Made the way a save makes it, then killed before the rename.
        std::string temp = dir.File(".site.ini.du21r-" + std::to_string(::getpid()) + "-XXXXXX");
        const int fd = ::mkostemp(temp.data(), 0);
        if (fd >= 0) (void)!::write(fd, "half", 4);
        ::raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Names(dir.Path()).size(), 1u);
    ASSERT_TRUE(ReplaceFileAtomically(dir.File("site.ini"), "saved"));
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"site.ini"});
}

}  // namespace
}  // namespace du21r::test
