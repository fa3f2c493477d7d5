// Where the programs keep their files. One decision covers every file that
// DU21R, du21r-cli and du21r-devsim read or write:
// - The program folder, when it is the programs' own folder and writable: it
//   holds DEFAULT.CFG beside the executables (the build folder, a portable
//   copy) and the user may write there. Every file lives there, as the
//   device's users expect.
// - Otherwise (an installed copy) the user's folders by the XDG base-directory
//   rules: preferences in $XDG_CONFIG_HOME/du21r; logs, backup.ini, device
//   backups and the transfer history in $XDG_STATE_HOME/du21r; read-only data
//   from the installed data folder (share/du21r beside bin/), a DEFAULT.CFG of
//   the user's own in the config folder first.
// Tests point everything at a scratch folder with SetProgramFolder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace du21r {

inline constexpr char kAppFolderName[] = "du21r";
inline constexpr char kBackupsFolderName[] = "backups";
inline constexpr char kHistoryFileName[] = "転送履歴.csv";
inline constexpr char kReferenceDataName[] = "DEFAULT.CFG";

enum class FileLayout {
    ProgramFolder,  // every file beside the executables
    UserFolders     // XDG config and state folders, installed data folder
};

struct FileLocations {
    FileLayout layout = FileLayout::ProgramFolder;
    std::string programFolder;
    std::string configDir;  // preferences; a user's own DEFAULT.CFG
    std::string stateDir;   // SYSTEM.LOG, 転送LOG.TXT, backup.ini, backups, history
    std::string dataDir;    // shipped DEFAULT.CFG and step pictures
};

// A variable of an environment by name; nullopt when it is unset.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The environment of the running process.
EnvironmentLookup ProcessEnvironment();

// What the decision looks at. Each part can be replaced, so the decision is
// tested as a table without touching real folders or the environment.
struct FileLocationInputs {
    std::string programFolder;
    EnvironmentLookup environment;
    std::function<bool(const std::string& folder)> folderWritable;
    std::function<bool(const std::string& path)> fileExists;
    // Home folder from the user database, used when HOME is unset.
    std::string accountHome;
};

// The decision itself: pure, no folder is created.
FileLocations DecideFileLocations(const FileLocationInputs& inputs);

// Inputs of the running process: its environment, the real file system, the
// effective user's write permission.
FileLocationInputs SystemFileLocationInputs(const std::string& programFolder);

// True when the effective user may create files in `folder` (read-only mounts
// and permission bits count; root passes the permission bits).
bool FolderWritable(const std::string& folder);

// Creates `folder` and its missing parents, new ones with mode 0700. Returns 0
// or the errno of the first folder that could not be made.
int MakeFolders(const std::string& folder);

// Creates the folders the programs write into (config and state) when the
// layout is the user's folders. Returns the folders that could not be created.
std::vector<std::string> CreateFileFolders(const FileLocations& locations);

// The locations of this process: decided at first use (folders created then),
// or the scratch folder given to SetProgramFolder.
FileLocations CurrentFileLocations();

// Folder of the running executable unless SetProgramFolder was called.
std::string ProgramFolder();
// Folder of the running executable, whatever SetProgramFolder says.
std::string ExecutableFolder();
// Puts every file of the programs in `folder` (tests, the screenshot tool);
// "" returns to the decided locations.
void SetProgramFolder(const std::string& folder);
// Uses `locations` in place of the decided ones (tests); nullopt returns to them.
void SetFileLocations(const std::optional<FileLocations>& locations);

// Name of the executable without extension, used for the preferences file.
// All three programs share the desktop application's name, "DU21R", so the
// command-line companion reads the same preferences.
std::string ProgramName();
void SetProgramName(const std::string& name);

// folder + "/" + name (no doubled separator).
std::string JoinPath(const std::string& folder, const std::string& name);

// Path of a file in the program folder itself; `name` is UTF-8.
std::string ProgramFilePath(const std::string& name);

// The folders of the current locations.
std::string ConfigDir();
std::string StateDir();
std::string DataDir();
// Device backups, one folder per write; created by whoever writes one.
std::string BackupsDir();

// Paths of the files by kind; `name` is UTF-8.
std::string ConfigFilePath(const std::string& name);  // preferences
std::string StateFilePath(const std::string& name);   // logs, backup.ini
std::string DataFilePath(const std::string& name);    // shipped read-only data
// DEFAULT.CFG: the user's own in the config folder when there is one (user
// folders only), else the shipped one.
std::string ReferenceDataPath();
// The transfer history, beside the logs.
std::string HistoryFilePath();

}  // namespace du21r
