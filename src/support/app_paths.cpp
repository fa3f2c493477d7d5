#include "support/app_paths.h"

#include <unistd.h>

#include <climits>

namespace du21r {
namespace {

std::string& FolderOverride() {
    static std::string folder;
    return folder;
}

std::string& NameSetting() {
    static std::string name = "DU21R";
    return name;
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

std::string ProgramFolder() {
    if (!FolderOverride().empty()) return FolderOverride();
    static const std::string exeFolder = ExecutableFolder();
    return exeFolder;
}

void SetProgramFolder(const std::string& folder) { FolderOverride() = folder; }

std::string ProgramName() { return NameSetting(); }

void SetProgramName(const std::string& name) { NameSetting() = name; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ProgramFilePath(const std::string& name) { return JoinPath(ProgramFolder(), name); }

}  // namespace du21r
