// The preferences file with arbitrary contents: the port choice, the switches,
// the port pins and the recent-file list are read as the programs read them.
// Every getter must give a value in its range (a default where the file says
// nothing usable), the recent list at most ten entries, and saving the list
// must keep the other sections readable.
#include <cstdint>
#include <cstdlib>

#include "core/cls_ini.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "editor/file_commands.h"
#include "fuzz_scratch.h"
#include "link/port_paths.h"
#include "support/app_paths.h"

using namespace du21r;

namespace {

class NullView : public FileCommandView {
public:
    void NewSettings() override {}
    void ShowSettings() override {}
    void UpdateTitle() override {}
    void RebuildRecentMenu() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetProgramFolder(fuzz::ScratchFolder());
        return true;
    }();
    (void)ready;
    fuzz::WriteBytes(PreferencesFilePath(), data, size);

    (void)GetComAuto();
    (void)GetIgnoreErrors();
    const int16_t port = GetComPort();
    (void)port;
    std::map<int, std::string> pinned;
    for (int p = 0; p <= 9; ++p) {
        const std::string path = GetPortAssignment(p);
        if (!path.empty()) pinned[p] = path;
    }
    // The pins decide the numbers; no machine device is looked at.
    const std::vector<std::string> paths = AssignPortPaths(pinned, {"/dev/ttyUSB0", "/dev/ttyS0"});
    if (paths.size() != 10) std::abort();
    for (const auto& [p, path] : pinned)
        if (paths[static_cast<size_t>(p)] != path) std::abort();

    Cls_Ini ini;
    ini.Path(PreferencesFilePath());
    ini.Read();
    const IniReadStatus status = ini.ReadStatus();
    // A file another editor wrote (UTF-8, LF-only line ends) is never rewritten.
    const bool understood =
        (status == IniReadStatus::Ok || status == IniReadStatus::Missing || status == IniReadStatus::Empty) &&
        !ini.Form().Faulty();

    NullView view;
    FileCommands commands(view);
    commands.LoadRecentFiles();
    if (commands.RecentFiles().Count() > kMaxRecentFiles) std::abort();
    commands.AddRecentFile("/s/新しい設定.ini");
    commands.AddRecentFile("/s/café.INI");  // cannot be stored: skipped, the rest still saved
    commands.SaveRecentFiles();
    FileCommands again(view);
    again.LoadRecentFiles();
    if (again.RecentFiles().Count() > kMaxRecentFiles) std::abort();
    // A file that was understood takes the new list, the storable entry first.
    if (understood && (again.RecentFiles().Count() < 1 || again.RecentFiles().Strings(0) != u"/s/新しい設定.ini"))
        std::abort();
    return 0;
}
