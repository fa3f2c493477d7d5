// du21r-cli verify: reads a device and compares its memories with the images a
// write of a settings file would send, without writing anything.
#include <cstdio>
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

enum VerifyExit { kEqual = 0, kDifferent = 1, kVerifyFailed = 2 };

int Verify(const std::vector<std::string>& args) {
    std::optional<PortChoice> port;
    std::vector<std::string> operands;
    bool ok = true;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--port" && i + 1 < args.size()) {
            port = ParsePort(args[++i]);
            if (!port) {
                std::fprintf(stderr, "du21r-cli: --port takes COM1 to COM9, auto, or a device path\n");
                ok = false;
            }
        } else if (args[i].rfind("--", 0) == 0) {
            std::fprintf(stderr, "du21r-cli: unknown option %s\n", args[i].c_str());
            ok = false;
        } else {
            operands.push_back(args[i]);
        }
    }
    if (!ok || !port || operands.size() != 1) {
        std::fprintf(stderr, "usage: du21r-cli verify --port P FILE.INI\n");
        return kVerifyFailed;
    }
    const std::string& file = operands[0];
    ConsolePrompt console;
    SetCurrentPrompt(&console);
    struct PromptReset {
        ~PromptReset() { SetCurrentPrompt(nullptr); }
    } reset;
    if (!ReadSettingsForCommand(file)) return kVerifyFailed;
    CurrentType = Settings.ModelCode == kTypeD ? kTypeD : kTypeA;
    if (!LoadTransferReferenceData()) return kVerifyFailed;
    const DeviceSettings fromFile = Settings;

    TransferJournal journal("du21r-cli", TransferKind::Verify);
    journal.SetSettingsFile(file);
    VerifyReport report;
    bool compared = false;
    TransferRun run;
    run.port = *port;
    run.readMode = true;
    run.journal = &journal;
    run.after = [&](const TransferSession& session, int16_t result) {
        // The read replaced the working settings; the file's come back, laid
        // out for the device's version as a write would lay them out.
        Settings = fromFile;
        if (result != 0) return;
        RemapCenterNumbers();
        const auto& in = session.InternalImage();
        const auto& ex = session.ExternalImage();
        compared = CompareDeviceWithSettings(Settings, std::span<const uint8_t>(in.data(), 256),
                                             std::span<const uint8_t>(ex.data(), 4096), report);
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
    if (report.deviceHeldNoSettings) {
        std::fprintf(stderr, "du21r-cli: the device holds no settings\n");
        return kDifferent;
    }
    std::string out;
    for (const auto& d : report.differences)
        out += ToUtf8(d.key) + "\t" + ToUtf8(d.settingsValue) + "\t" + ToUtf8(d.deviceValue) + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return kDifferent;
}

const Registrar kVerify("verify", "verify --port P FILE.INI",
                        "compare a device with a settings file without writing: exit 0 equal, 1 different "
                        "(the differing settings: key, value in the file, value in the device; tab-separated), "
                        "2 failed",
                        Verify);

}  // namespace
}  // namespace du21r::cli
