// du21r-cli ports: which device path each port number stands for, and the
// pins of the preferences file (section "ポート割当") that fix a number to a
// path, edited without touching the file by hand.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "core/device_settings.h"
#include "core/preferences.h"
#include "link/port_paths.h"
#include "text/cp932.h"
#include "text/text_form.h"

namespace du21r::cli {
namespace {

// CLI11 fills these from the command line. pin is empty unless --pin was given, and then it holds
// exactly the port name and the path because the option expects two values. The options exclude
// each other, so at most one of the two fields is set.
struct PortsOptions {
    std::vector<std::string> pin;  // COMn PATH
    std::string unpin;             // COMn
};

// Explains a preferences file that is read as nothing; true when it is so.
bool PreferencesRefused() {
    const TextForm form = PreferencesFileForm();
    // A form that is not faulty means the file is read normally, so nothing is printed and callers
    // go ahead.
    if (!form.Faulty()) return false;
    std::fputs(TextFormAdviceEnglish(form, PreferencesFilePath(), "du21r-cli: ").c_str(), stderr);
    std::fprintf(stderr, "du21r-cli: until then its settings and pins are not used, and it is not changed\n");
    return true;
}

// Lists even when the preferences file is refused; the warning then tells that its pins are not in
// effect. Each line is number, path ("-" when the number stands for none), origin and description,
// e.g. "COM3\t/dev/ttyUSB0\tpinned\t…".
int List() {
    PreferencesRefused();
    std::string out;
    for (const PortAssignment& a : CurrentPortAssignments()) {
        out += "COM" + std::to_string(a.port) + "\t" + (a.path.empty() ? "-" : a.path) + "\t" +
               (a.pinned ? "pinned" : "machine") + "\t" + a.description + "\n";
    }
    // The listing is built whole and written once. A write that fails shows up at the flush and
    // gives exit code 2.
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 2;
}

int Pin(int16_t port, const std::string& given) {
    if (PreferencesRefused()) return 2;
    std::error_code ec;
    // Kept as given (a by-id name stays a by-id name), only made absolute.
    const std::string path = std::filesystem::absolute(given, ec).lexically_normal().string();
    std::string bytes;
    // The file keeps text in code page 932. A path with a character outside it, or one that could
    // not be made absolute, is refused before anything is written.
    if (ec || !EncodeCp932(FromUtf8(path), bytes)) {
        std::fprintf(stderr, "du21r-cli: %s: the preferences file (code page 932) cannot hold this path\n",
                     given.c_str());
        return 2;
    }
    // A missing path is only a note, so a device that is unplugged now can still be pinned. exists
    // also gives false when the check itself fails, which leads to the same note.
    if (!std::filesystem::exists(path, ec))
        std::fprintf(stderr, "du21r-cli: note: %s does not exist now; COM%d stands for it once it does\n",
                     path.c_str(), port);
    // Only this call changes the preferences file; every earlier failure leaves it untouched.
    if (!SetPortAssignment(port, path)) {
        std::fprintf(stderr, "du21r-cli: %s: cannot be written\n", PreferencesFilePath().c_str());
        return 2;
    }
    // The confirmation repeats the first three columns of the listing.
    std::printf("COM%d\t%s\tpinned\n", port, path.c_str());
    return 0;
}

int Unpin(int16_t port) {
    if (PreferencesRefused()) return 2;
    // Removing a pin that is not there is reported but still exits 0, so repeating an unpin does
    // not fail.
    if (GetPortAssignment(port).empty()) {
        std::fprintf(stderr, "du21r-cli: COM%d is not pinned\n", port);
        return 0;
    }
    // An empty path removes the pin.
    if (!SetPortAssignment(port, "")) {
        std::fprintf(stderr, "du21r-cli: %s: cannot be written\n", PreferencesFilePath().c_str());
        return 2;
    }
    return 0;
}

int Ports(const PortsOptions& o) {
    // pin always has two elements here, and the callback has already rejected a bad pin[0], so
    // PortNumberOf gives a valid number.
    if (!o.pin.empty()) return Pin(PortNumberOf(o.pin[0]), o.pin[1]);
    if (!o.unpin.empty()) return Unpin(PortNumberOf(o.unpin));
    return List();
}

// Follows the CLI11 validator contract: an empty result accepts the text, any other result is the
// error message. CLI11's validator function takes std::string&, which is why the text is not
// const.
std::string PortNameCheck(std::string& text) {
    return PortNumberOf(text) < 0 ? "not a port number COM0 to COM9: " + text : std::string();
}

const Registrar portsCommand(
    "ports",
    "list the port numbers with the device paths they stand for (tab-separated: number, path, pinned or "
    "machine, description), or pin a number to a path",
    "  0  done\n  2  wrong command line, or the preferences file cannot be read or written\n",
    [](CLI::App& command) -> Runner {
        // Shared because the option bindings, the parse callback and the returned runner all use
        // the same object after this lambda returns.
        auto o = std::make_shared<PortsOptions>();
        auto* pin = command
                        .add_option("--pin", o->pin,
                                    "pin port number COMn to the device path PATH in the preferences file")
                        ->expected(2)
                        ->type_name("COMn PATH")
                        ->allow_extra_args(false);
        auto* unpin = command.add_option("--unpin", o->unpin, "remove the pin of COMn")
                          ->type_name("COMn")
                          ->check(CLI::Validator(PortNameCheck, ""));
        // Giving both options is a command-line error.
        pin->excludes(unpin);
        // Runs after parsing and before the runner. A thrown ValidationError is reported the way a
        // parse error is.
        command.callback([o] {
            if (!o->pin.empty()) {
                std::string number = o->pin[0];
                if (const std::string why = PortNameCheck(number); !why.empty())
                    throw CLI::ValidationError("--pin", why);
            }
        });
        return [o] { return Ports(*o); };
    });

}  // namespace
}  // namespace du21r::cli
