// du21r-cli encode / decode: a message text to the dial-code string the device
// keys into a mail centre, and a dial-code string back to text, with the code
// tables of the reference data file.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli_registry.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "text/text_form.h"

namespace du21r::cli {
namespace {

// operands holds exactly one element. AddOptions sizes it before binding, so the bound element's
// address stays fixed.
struct Options {
    bool free = false;
    bool ext = false;
    bool kuten = false;
    std::string ref;
    std::vector<std::string> operands;
};

// The options of both commands; the permissions only for encode.
std::shared_ptr<Options> AddOptions(CLI::App& command, bool permissions, const char* operand, const char* what) {
    auto o = std::make_shared<Options>();
    if (permissions) {
        command.add_flag("--free", o->free, "allow the free-message codes");
        command.add_flag("--ext", o->ext, "allow the extended free-message codes");
        command.add_flag("--kuten", o->kuten, "allow the kuten codes");
    }
    command.add_option("--ref", o->ref, "the reference data file (default: DEFAULT.CFG of the program)")
        ->type_name("FILE");
    // The resize comes before binding and none follows, so the reference CLI11 keeps to
    // operands[0] stays valid.
    o->operands.resize(1);
    command.add_option(operand, o->operands[0], what)->required();
    return o;
}

// Loads the code tables; false (after a message) when the file is missing.
bool LoadTables(const char* command, Options& o) {
    // With no --ref, the program's reference data file is used.
    if (o.ref.empty()) o.ref = ReferenceDataFilePath();
    if (!FileExists(o.ref)) {
        std::fprintf(stderr, "du21r-cli %s: reference data file not found: %s\n", command, o.ref.c_str());
        return false;
    }
    // A file whose text form is faulty is refused with advice, before any table is loaded.
    if (const TextForm form = InspectTextFile(o.ref); form.Faulty()) {
        std::fputs(TextFormAdviceEnglish(form, o.ref, std::string("du21r-cli ") + command + ": ").c_str(), stderr);
        return false;
    }
    LoadCodeTables(o.ref);
    return true;
}

// Takes Options by value, so filling in the default permissions leaves the parsed options
// untouched.
int Encode(Options o) {
    // Any one flag replaces all three defaults: --ext alone encodes with free and kuten off.
    if (!o.free && !o.ext && !o.kuten) {
        // The permissions of new settings.
        DeviceSettings fresh;
        ResetSettings(fresh);
        o.free = fresh.AllowFree;
        o.ext = fresh.AllowExt;
        o.kuten = fresh.AllowKuten;
    }
    if (!LoadTables("encode", o)) return 2;
    const std::u16string text = FromUtf8(o.operands[0]);
    if (!CanEncodeMessage(text, o.free, o.ext, o.kuten)) {
        std::u16string dropped;
        // Each character is tested on its own to name the ones left out. In a text where only one
        // character has no code, only that character is printed.
        for (char16_t ch : text)
            if (!CanEncodeMessage(std::u16string(1, ch), o.free, o.ext, o.kuten)) dropped.push_back(ch);
        std::fprintf(stderr, "du21r-cli encode: characters left out (no code with these permissions): %s\n",
                     ToUtf8(dropped).c_str());
    }
    // The rest of the text is still encoded and printed, and the exit code stays 0.
    std::printf("%s\n", ToUtf8(EncodeMessage(text, o.free, o.ext, o.kuten)).c_str());
    return 0;
}

// Decoding takes no permission flags; only the tables are loaded.
int Decode(Options o) {
    if (!LoadTables("decode", o)) return 2;
    std::printf("%s\n", ToUtf8(DecodeMessage(FromUtf8(o.operands[0]))).c_str());
    return 0;
}

const Registrar encodeCommand(
    "encode", "message text to dial codes (no flag: free and kuten, as new settings)",
    "  0  done (characters without a code are named on standard error and left out)\n"
    "  2  wrong command line, or no reference data file\n",
    [](CLI::App& command) -> Runner {
        auto o = AddOptions(command, true, "TEXT", "the message text (UTF-8)");
        return [o] { return Encode(*o); };
    });
const Registrar decodeCommand("decode", "dial codes to message text", kExitDoneOrFailed, [](CLI::App& command) -> Runner {
    auto o = AddOptions(command, false, "CODES", "the dial codes");
    return [o] { return Decode(*o); };
});

}  // namespace
}  // namespace du21r::cli
