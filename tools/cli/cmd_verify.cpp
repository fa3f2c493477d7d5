// du21r-cli verify: reads a device and compares its memories with the images a
// write of a settings file would send, without writing anything.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "cli_transfer.h"
#include "core/device_settings.h"
#include "link/device_verify.h"
#include "support/user_prompt.h"
#include "text/cp932.h"

namespace du21r::cli {
namespace {

// The values match the exit codes listed in the help text below.
enum VerifyExit { kEqual = 0, kDifferent = 1, kVerifyFailed = 2 };

struct VerifyArgs {
    std::string portText;
    std::string file;
    double timeout = 0;
};

int Verify(const VerifyArgs& a) {
    const std::optional<PortChoice> port = TakePortText(a.portText);
    if (!port) return kVerifyFailed;
    const std::string& file = a.file;
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    // Resets the prompt on every return path below, including returns from inside the transfer's
    // aftermath.
    struct PromptReset {
        ~PromptReset() { SetCurrentPrompt(nullptr); }
    } reset;
    if (!ReadSettingsForCommand(file)) return kVerifyFailed;
    CurrentType = Settings.ModelCode == kTypeD ? kTypeD : kTypeA;
    if (!LoadTransferReferenceData()) return kVerifyFailed;
    // A copy is kept because the read overwrites the global Settings.
    const DeviceSettings fromFile = Settings;

    TransferJournal journal("du21r-cli", TransferKind::Verify);
    journal.SetSettingsFile(file);
    VerifyReport report;
    bool compared = false;
    TransferRun run;
    run.port = *port;
    // Verify runs the transfer as a read, so the device is only read, never written.
    run.readMode = true;
    run.timeout = a.timeout;
    run.journal = &journal;
    // Restoring comes before the result check, so even a failed read leaves the file's settings in
    // place. A non-zero result then skips the comparison, and compared stays false.
    run.after = [&](const TransferSession& session, int16_t result) {
        // The read replaced the working settings; the file's come back, laid
        // out for the device's version as a write would lay them out.
        Settings = fromFile;
        if (result != 0) return;
        RemapCenterNumbers();
        const auto& in = session.InternalImage();
        const auto& ex = session.ExternalImage();
        // compared is false when no comparison could be made; Verify then exits with code 2 even
        // though the read succeeded.
        compared = CompareDeviceWithSettings(Settings, std::span<const uint8_t>(in.data(), 256),
                                             std::span<const uint8_t>(ex.data(), 4096), report);
        // The journal gets 一致 for equal and 相違 for differing; the detail is given only when the
        // device held no settings.
        if (compared)
            journal.SetOutcome(report.equal ? u"一致" : u"相違",
                               report.equal ? u"" : (report.deviceHeldNoSettings ? u"本体に設定がありません" : u""));
    };
    const int16_t result = RunTransfer(run);
    if (result != 0 || !compared) return kVerifyFailed;
    if (report.equal) {
        std::fprintf(stderr, "du21r-cli: the device holds the settings of %s\n", file.c_str());
        return kEqual;
    }
    // A device without settings counts as different but lists nothing.
    if (report.deviceHeldNoSettings) {
        std::fprintf(stderr, "du21r-cli: the device holds no settings\n");
        return kDifferent;
    }
    std::string out;
    // Columns are key, the file's value, the device's value, in the order of report.differences.
    for (const auto& d : report.differences)
        out += ToUtf8(d.key) + "\t" + ToUtf8(d.settingsValue) + "\t" + ToUtf8(d.deviceValue) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return kDifferent;
}

const Registrar kVerify(
    "verify",
    "compare a device with a settings file without writing; the differing settings are listed as key, value in "
    "the file, value in the device (tab-separated)",
    "  0  the device holds the file's settings\n"
    "  1  they differ (listed), or the device holds no settings\n"
    "  2  wrong command line, cancelled, or the read failed\n",
    [](CLI::App& command) -> Runner {
        auto a = std::make_shared<VerifyArgs>();
        AddPortOption(command, a->portText);
        command.add_option("FILE.INI", a->file, "the settings file to compare with")->required();
        AddTimeoutOption(command, a->timeout);
        return [a] { return Verify(*a); };
    });

}  // namespace
}  // namespace du21r::cli
