/*
 * Tests how the program decides where its files live and how each file path follows that decision.
 * DecideFileLocations reads FileLocationInputs: the program folder, an environment lookup,
 * writable and existence checks, and the account home. From these it returns a layout and the
 * config, state and data folders. A decision table supplies these inputs through fake lookups. A
 * fixture installs fixed locations with SetFileLocations and checks every path getter against
 * them. Other tests create the folders on disk, report any that cannot be made, and test
 * writability against the real file system, where root behaves differently.
 */
#include "support/app_paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <set>

#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "core/startup.h"
#include "link/transfer_log.h"
#include "support/about_box.h"
#include "support/syslog.h"
#include "text/cp932.h"

namespace du21r {
namespace {

using test::TempDir;

// One row of the decision table: what the machine looks like, and where each
// kind of file must go.
struct LayoutCase {
    // Shown by SCOPED_TRACE, so a failure names its row.
    const char* name;
    std::string program;
    std::map<std::string, std::string> env;
    std::set<std::string> writable;  // folders the user may write
    std::set<std::string> files;     // files that exist
    // Used only when HOME is unset, as in the last row.
    std::string accountHome;
    FileLayout layout;
    // Expected config, state and data folders, in that order.
    std::string config, state, data;
};

// Each lambda captures a copy of its map or set, so the returned inputs never refer back to c.
FileLocationInputs InputsOf(const LayoutCase& c) {
    FileLocationInputs in;
    in.programFolder = c.program;
    in.environment = [env = c.env](const std::string& name) -> std::optional<std::string> {
        auto it = env.find(name);
        // An unset variable gives nullopt, which differs from a set but empty one; the table
        // ignores both kinds for the XDG folders.
        if (it == env.end()) return std::nullopt;
        return it->second;
    };
    in.folderWritable = [w = c.writable](const std::string& f) { return w.count(f) > 0; };
    in.fileExists = [f = c.files](const std::string& p) { return f.count(p) > 0; };
    in.accountHome = c.accountHome;
    return in;
}

TEST(FileLocationsTest, DecisionTable) {
    const std::string kUsr = "/usr/share/du21r/DEFAULT.CFG";
    // The rows show these rules. ProgramFolder needs a writable program folder that also holds
    // DEFAULT.CFG; root's writable /usr/bin lacks the file and gets user folders. Config and state
    // fall back to the HOME defaults when the XDG variables are missing, relative or empty. Data
    // comes from beside the programs or from an absolute XDG_DATA_DIRS entry holding the file, so
    // "relative" is skipped and /srv/share wins. When the file is found nowhere, /opt/tools/bin
    // gives /opt/tools/share/du21r.
    const std::vector<LayoutCase> cases = {
        {"writable program folder with its data: everything beside the programs (build folder, portable copy)",
         "/opt/du21r", {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/cfg"}}, {"/opt/du21r"},
         {"/opt/du21r/DEFAULT.CFG"}, "", FileLayout::ProgramFolder, "/opt/du21r", "/opt/du21r", "/opt/du21r"},
        {"read-only program folder, no XDG variables: the XDG defaults under HOME",
         "/usr/bin", {{"HOME", "/home/u"}}, {}, {kUsr}, "", FileLayout::UserFolders,
         "/home/u/.config/du21r", "/home/u/.local/state/du21r", "/usr/share/du21r"},
        {"read-only program folder with XDG variables: the variables win",
         "/usr/bin", {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/x/cfg"}, {"XDG_STATE_HOME", "/x/state"}}, {},
         {kUsr}, "", FileLayout::UserFolders, "/x/cfg/du21r", "/x/state/du21r", "/usr/share/du21r"},
        {"relative or empty XDG variables are ignored",
         "/usr/bin", {{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}, {"XDG_STATE_HOME", ""}}, {}, {kUsr}, "",
         FileLayout::UserFolders, "/home/u/.config/du21r", "/home/u/.local/state/du21r", "/usr/share/du21r"},
        {"read-only program folder that holds the data (a portable copy on a CD): user folders, data beside",
         "/media/cd/du21r", {{"HOME", "/home/u"}}, {}, {"/media/cd/du21r/DEFAULT.CFG"}, "",
         FileLayout::UserFolders, "/home/u/.config/du21r", "/home/u/.local/state/du21r", "/media/cd/du21r"},
        {"installed into a writable bin folder (~/.local/bin): no data beside it, so user folders",
         "/home/u/.local/bin", {{"HOME", "/home/u"}}, {"/home/u/.local/bin"},
         {"/home/u/.local/share/du21r/DEFAULT.CFG"}, "", FileLayout::UserFolders, "/home/u/.config/du21r",
         "/home/u/.local/state/du21r", "/home/u/.local/share/du21r"},
        {"root running an installed copy: /usr/bin is writable for root, yet holds no data",
         "/usr/bin", {{"HOME", "/root"}}, {"/usr/bin"}, {kUsr}, "", FileLayout::UserFolders,
         "/root/.config/du21r", "/root/.local/state/du21r", "/usr/share/du21r"},
        {"data found through XDG_DATA_DIRS when not beside the programs",
         "/opt/tools/bin", {{"HOME", "/home/u"}, {"XDG_DATA_DIRS", "relative:/srv/share:/usr/share"}}, {},
         {"/srv/share/du21r/DEFAULT.CFG", kUsr}, "", FileLayout::UserFolders, "/home/u/.config/du21r",
         "/home/u/.local/state/du21r", "/srv/share/du21r"},
        {"no data anywhere: the installed place, where the start-up check finds nothing",
         "/opt/tools/bin", {{"HOME", "/home/u"}}, {}, {}, "", FileLayout::UserFolders, "/home/u/.config/du21r",
         "/home/u/.local/state/du21r", "/opt/tools/share/du21r"},
        {"HOME unset: the account's home folder",
         "/usr/bin", {}, {}, {kUsr}, "/var/lib/inst", FileLayout::UserFolders, "/var/lib/inst/.config/du21r",
         "/var/lib/inst/.local/state/du21r", "/usr/share/du21r"},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FileLocations loc = DecideFileLocations(InputsOf(c));
        EXPECT_EQ(loc.layout, c.layout);
        EXPECT_EQ(loc.programFolder, c.program);
        EXPECT_EQ(loc.configDir, c.config);
        EXPECT_EQ(loc.stateDir, c.state);
        EXPECT_EQ(loc.dataDir, c.data);
    }
}

// The files of each kind follow the decided folders.
class CurrentLocationsTest : public ::testing::Test {
protected:
    // Each folder sits under the temporary root, so every getter's expected path can be built from
    // root.Path().
    void SetUp() override {
        FileLocations loc;
        loc.layout = FileLayout::UserFolders;
        loc.programFolder = root.Path() + "/bin";
        loc.configDir = root.Path() + "/config/du21r";
        loc.stateDir = root.Path() + "/state/du21r";
        loc.dataDir = root.Path() + "/share/du21r";
        SetFileLocations(loc);
    }
    // Clearing the locations keeps this fixture's folders out of later tests.
    void TearDown() override { SetFileLocations(std::nullopt); }
    TempDir root;
};

TEST_F(CurrentLocationsTest, EachFileInItsFolder) {
    const std::string r = root.Path();
    // The preferences file takes its name from ProgramName plus .CFG. Logs, backup and history go
    // in the state folder, while pictures and reference data go in the data folder.
    EXPECT_EQ(PreferencesFilePath(), r + "/config/du21r/" + ProgramName() + ".CFG");
    EXPECT_EQ(GetSysLogPath(), r + "/state/du21r/SYSTEM.LOG");
    EXPECT_EQ(TransferLogPath(), r + "/state/du21r/転送LOG.TXT");
    EXPECT_EQ(BackupFilePath(), r + "/state/du21r/backup.ini");
    EXPECT_EQ(BackupsDir(), r + "/state/du21r/backups");
    EXPECT_EQ(HistoryFilePath(), r + "/state/du21r/" + kHistoryFileName);
    EXPECT_EQ(StepPicturePath(2), r + "/share/du21r/Step2.bmp");
    EXPECT_EQ(ReferenceDataFilePath(), r + "/share/du21r/DEFAULT.CFG");
    EXPECT_EQ(ProgramFolder(), r + "/bin");
}

TEST_F(CurrentLocationsTest, UsersOwnReferenceDataComesFirst) {
    // MakeFolders returns 0 on success and an errno value on failure, as the ENOTDIR check further
    // down shows.
    ASSERT_EQ(MakeFolders(ConfigDir()), 0);
    TempDir::WriteBytes(ConfigDir() + "/DEFAULT.CFG", "[x]\r\n");
    // A DEFAULT.CFG in the user's config folder takes precedence over the one in the data folder.
    EXPECT_EQ(ReferenceDataFilePath(), ConfigDir() + "/DEFAULT.CFG");
    // A folder of that name is no data file.
    ::unlink((ConfigDir() + "/DEFAULT.CFG").c_str());
    ASSERT_EQ(::mkdir((ConfigDir() + "/DEFAULT.CFG").c_str(), 0700), 0);
    EXPECT_EQ(ReferenceDataFilePath(), DataDir() + "/DEFAULT.CFG");
}

TEST_F(CurrentLocationsTest, TheAboutBoxNamesTheFolders) {
    const std::u16string text = AboutFilesText(CurrentFileLocations(), ReferenceDataFilePath());
    // Paths are converted with FromUtf8 so they can be searched in the UTF-16 text.
    for (const std::string& part : {ConfigDir(), StateDir(), ReferenceDataFilePath()})
        EXPECT_NE(text.find(FromUtf8(part)), std::u16string::npos) << part;
    // After the program folder is set to root, the text must name root and must not mention
    // backup.ini.
    SetProgramFolder(root.Path());
    const std::u16string portable = AboutFilesText(CurrentFileLocations(), ReferenceDataFilePath());
    EXPECT_NE(portable.find(FromUtf8(root.Path())), std::u16string::npos);
    EXPECT_EQ(portable.find(u"backup.ini"), std::u16string::npos);
}

TEST(FileFoldersTest, MissingFoldersAreCreatedPrivate) {
    TempDir home;
    // The program folder does not exist, so it cannot be writable, and the user-folder layout
    // follows.
    FileLocationInputs in = SystemFileLocationInputs(home.Path() + "/nowhere/bin");
    in.environment = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return home.Path();
        if (name == "XDG_STATE_HOME") return home.Path() + "/deep/er/state";
        return std::nullopt;
    };
    const FileLocations loc = DecideFileLocations(in);
    ASSERT_EQ(loc.layout, FileLayout::UserFolders);
    // An empty result means every folder was made. The loop then checks that config and state each
    // came out as a folder with mode 0700.
    EXPECT_TRUE(CreateFileFolders(loc).empty());
    for (const std::string& folder : {loc.configDir, loc.stateDir}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
    }
    // State follows XDG_STATE_HOME plus the program's folder name, and the folders leading to it
    // are created too.
    EXPECT_EQ(loc.stateDir, home.Path() + "/deep/er/state/du21r");
    // Created again: nothing to do, nothing fails.
    EXPECT_TRUE(CreateFileFolders(loc).empty());
}

TEST(FileFoldersTest, AFolderThatCannotBeMadeIsReported) {
    TempDir home;
    TempDir::WriteBytes(home.File("plain"), "x");
    FileLocations loc;
    loc.layout = FileLayout::UserFolders;
    loc.configDir = home.File("plain") + "/du21r";
    loc.stateDir = home.File("state");
    // The config folder would sit under a regular file, so only it is reported; the state folder
    // under home is made without complaint.
    EXPECT_EQ(CreateFileFolders(loc), std::vector<std::string>{loc.configDir});
    EXPECT_EQ(MakeFolders(loc.configDir), ENOTDIR);
    // The program-folder layout creates nothing.
    loc.layout = FileLayout::ProgramFolder;
    // Even though configDir still cannot be made, this layout reports nothing.
    EXPECT_TRUE(CreateFileFolders(loc).empty());
}

TEST(FileFoldersTest, WritabilityIsTheUsersRealPermission) {
    TempDir dir;
    // Writable here means an existing folder the user may write into; a missing path and a plain
    // file both count as not writable.
    EXPECT_TRUE(FolderWritable(dir.Path()));
    EXPECT_FALSE(FolderWritable(dir.File("missing")));
    TempDir::WriteBytes(dir.File("file"), "x");
    EXPECT_FALSE(FolderWritable(dir.File("file")));  // not a folder

    ASSERT_EQ(::mkdir(dir.File("ro").c_str(), 0555), 0);
    if (::geteuid() == 0) {
        // Root writes through permission bits; a read-only folder is then
        // writable indeed, and the program folder stays in use.
        EXPECT_TRUE(FolderWritable(dir.File("ro")));
    } else {
        EXPECT_FALSE(FolderWritable(dir.File("ro")));
    }
    ::chmod(dir.File("ro").c_str(), 0755);
}

TEST(FileFoldersTest, ReadOnlyProgramFolderOnTheRealFileSystem) {
    // Root passes the permission check even on a 0555 folder, so the real file system cannot show
    // the read-only case for root.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder; the table covers the decision";
    TempDir root;
    const std::string bin = root.File("bin");
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    TempDir::WriteBytes(bin + "/DEFAULT.CFG", "x");
    FileLocationInputs in = SystemFileLocationInputs(bin);
    in.environment = [&](const std::string& name) -> std::optional<std::string> {
        if (name == "HOME") return root.File("home");
        return std::nullopt;
    };
    // While writable and holding DEFAULT.CFG, the folder gets the program-folder layout.
    EXPECT_EQ(DecideFileLocations(in).layout, FileLayout::ProgramFolder);
    ASSERT_EQ(::chmod(bin.c_str(), 0555), 0);
    // The decision is made while bin is read-only; write permission is restored straight
    // afterwards.
    const FileLocations loc = DecideFileLocations(in);
    ::chmod(bin.c_str(), 0755);
    EXPECT_EQ(loc.layout, FileLayout::UserFolders);
    EXPECT_EQ(loc.configDir, root.File("home") + "/.config/du21r");
}

}  // namespace
}  // namespace du21r
