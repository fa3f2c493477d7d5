#include "support/app_paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace du21r {
namespace {

struct PathState {
    std::mutex mutex;
    std::optional<FileLocations> override;  // SetProgramFolder, SetFileLocations
    std::optional<FileLocations> decided;  // first use, then kept
    std::string name = "DU21R";
};

PathState& State() {
    static PathState state;
    return state;
}

std::string ReadExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

const std::string& ExeFolder() {
    static const std::string folder = ReadExecutableFolder();
    return folder;
}

// The folder above `folder` ("/usr/bin" → "/usr"); trailing slashes ignored.
std::string ParentFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return folder.substr(0, slash);
}

// An XDG variable counts only when set to an absolute path; a relative one is
// ignored, as the base-directory rules say.
std::optional<std::string> AbsoluteVariable(const FileLocationInputs& in, const char* name) {
    if (!in.environment) return std::nullopt;
    std::optional<std::string> value = in.environment(name);
    if (!value || value->empty() || value->front() != '/') return std::nullopt;
    return value;
}

std::vector<std::string> SplitColons(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t colon = text.find(':', start);
        std::string item = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!item.empty() && item.front() == '/') out.push_back(item);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

FileLocations AllIn(const std::string& folder) {
    FileLocations loc;
    loc.layout = FileLayout::ProgramFolder;
    loc.programFolder = folder;
    loc.configDir = folder;
    loc.stateDir = folder;
    loc.dataDir = folder;
    return loc;
}

}  // namespace

FileLocations DecideFileLocations(const FileLocationInputs& in) {
    const std::string& program = in.programFolder;
    const bool exists = in.fileExists && in.fileExists(JoinPath(program, kReferenceDataName));
    // The program folder is the programs' own only when the shipped data lies
    // beside them: an executable installed into a writable bin folder (a
    // user's ~/.local/bin, /usr/bin for root) must not scatter logs there.
    if (exists && in.folderWritable && in.folderWritable(program)) return AllIn(program);

    FileLocations loc;
    loc.layout = FileLayout::UserFolders;
    loc.programFolder = program;

    std::string home;
    if (in.environment) {
        std::optional<std::string> h = in.environment("HOME");
        if (h && !h->empty()) home = *h;
    }
    if (home.empty()) home = in.accountHome.empty() ? "/" : in.accountHome;

    const std::optional<std::string> config = AbsoluteVariable(in, "XDG_CONFIG_HOME");
    const std::optional<std::string> state = AbsoluteVariable(in, "XDG_STATE_HOME");
    loc.configDir = JoinPath(config ? *config : JoinPath(home, ".config"), kAppFolderName);
    loc.stateDir = JoinPath(state ? *state : JoinPath(home, ".local/state"), kAppFolderName);

    // Read-only data: beside the programs (a portable copy on a read-only
    // medium), else share/du21r beside the bin folder (any install prefix),
    // else the system data folders; the first that holds DEFAULT.CFG. With
    // none, the installed place, which the start-up check then finds empty.
    const std::string installed = JoinPath(ParentFolder(program), std::string("share/") + kAppFolderName);
    std::vector<std::string> candidates{program, installed};
    // XDG_DATA_DIRS: a list of absolute folders (relative entries skipped).
    std::optional<std::string> dataDirs = in.environment ? in.environment("XDG_DATA_DIRS") : std::nullopt;
    if (!dataDirs || dataDirs->empty()) dataDirs = "/usr/local/share:/usr/share";
    for (const std::string& d : SplitColons(*dataDirs))
        candidates.push_back(JoinPath(d, kAppFolderName));
    loc.dataDir = installed;
    for (const std::string& c : candidates) {
        if (in.fileExists && in.fileExists(JoinPath(c, kReferenceDataName))) {
            loc.dataDir = c;
            break;
        }
    }
    return loc;
}

bool FolderWritable(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

EnvironmentLookup ProcessEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* v = std::getenv(name.c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
}

FileLocationInputs SystemFileLocationInputs(const std::string& programFolder) {
    FileLocationInputs in;
    in.programFolder = programFolder;
    in.environment = ProcessEnvironment();
    in.folderWritable = FolderWritable;
    // Any entry but a folder counts: a DEFAULT.CFG that is a pipe or a device
    // still marks the folder as the one meant, and is then refused by name.
    in.fileExists = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    };
    if (const passwd* pw = ::getpwuid(::geteuid()); pw != nullptr && pw->pw_dir != nullptr)
        in.accountHome = pw->pw_dir;
    return in;
}

int MakeFolders(const std::string& folder) {
    if (folder.empty()) return ENOENT;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const std::string parent = ParentFolder(folder);
    if (parent != folder && parent != "." && parent != "/") {
        if (int err = MakeFolders(parent); err != 0) return err;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return 0;
}

std::vector<std::string> CreateFileFolders(const FileLocations& loc) {
    std::vector<std::string> failed;
    if (loc.layout != FileLayout::UserFolders) return failed;
    for (const std::string* folder : {&loc.configDir, &loc.stateDir}) {
        if (MakeFolders(*folder) != 0) failed.push_back(*folder);
    }
    return failed;
}

FileLocations CurrentFileLocations() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.override) return *s.override;
    if (!s.decided) {
        s.decided = DecideFileLocations(SystemFileLocationInputs(ExeFolder()));
        // A folder that cannot be made is reported by the first write into it,
        // with the file's path.
        CreateFileFolders(*s.decided);
    }
    return *s.decided;
}

std::string ExecutableFolder() { return ExeFolder(); }

std::string ProgramFolder() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.override ? s.override->programFolder : ExeFolder();
}

void SetProgramFolder(const std::string& folder) {
    SetFileLocations(folder.empty() ? std::nullopt : std::optional<FileLocations>(AllIn(folder)));
}

void SetFileLocations(const std::optional<FileLocations>& locations) {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.override = locations;
}

std::string ProgramName() {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.name;
}

void SetProgramName(const std::string& name) {
    PathState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.name = name;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ProgramFilePath(const std::string& name) { return JoinPath(ProgramFolder(), name); }

std::string ConfigDir() { return CurrentFileLocations().configDir; }
std::string StateDir() { return CurrentFileLocations().stateDir; }
std::string DataDir() { return CurrentFileLocations().dataDir; }
std::string BackupsDir() { return JoinPath(StateDir(), kBackupsFolderName); }

std::string ConfigFilePath(const std::string& name) { return JoinPath(ConfigDir(), name); }
std::string StateFilePath(const std::string& name) { return JoinPath(StateDir(), name); }
std::string DataFilePath(const std::string& name) { return JoinPath(DataDir(), name); }
std::string HistoryFilePath() { return StateFilePath(kHistoryFileName); }

std::string ReferenceDataPath() {
    const FileLocations loc = CurrentFileLocations();
    if (loc.layout == FileLayout::UserFolders) {
        const std::string own = JoinPath(loc.configDir, kReferenceDataName);
        struct stat st {};
        if (::stat(own.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return own;
    }
    return JoinPath(loc.dataDir, kReferenceDataName);
}

}  // namespace du21r
