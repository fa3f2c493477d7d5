// du21r-cli encode / decode: a message text to the dial-code string the device
// keys into a mail centre, and a dial-code string back to text, with the code
// tables of the reference data file.
#include <cstdio>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"

namespace du21r::cli {
namespace {

struct Options {
    bool free = false;
    bool ext = false;
    bool kuten = false;
    std::string ref;
    std::vector<std::string> operands;
};

// Returns false (after a message) on an unknown option or a missing argument.
bool ParseOptions(const char* command, const std::vector<std::string>& args, bool permissions, Options& o) {
    bool optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (optionsEnd || a.size() < 2 || a[0] != '-' || a[1] != '-') {
            o.operands.push_back(a);
        } else if (a == "--") {
            optionsEnd = true;
        } else if (permissions && a == "--free") {
            o.free = true;
        } else if (permissions && a == "--ext") {
            o.ext = true;
        } else if (permissions && a == "--kuten") {
            o.kuten = true;
        } else if (a == "--ref") {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "du21r-cli %s: --ref needs a file\n", command);
                return false;
            }
            o.ref = args[++i];
        } else if (a.rfind("--ref=", 0) == 0) {
            o.ref = a.substr(6);
        } else {
            std::fprintf(stderr, "du21r-cli %s: unknown option %s\n", command, a.c_str());
            return false;
        }
    }
    return true;
}

// Loads the code tables; false (after a message) when the file is missing or unfit.
bool LoadTables(const char* command, Options& o) {
    if (o.ref.empty()) o.ref = ReferenceDataFilePath();
    if (!FileExists(o.ref)) {
        std::fprintf(stderr, "du21r-cli %s: reference data file not found: %s\n", command, o.ref.c_str());
        return false;
    }
    // Conversion needs the code tables only, not the banned numbers.
    if (!CheckReference(o.ref, false)) return false;
    LoadCodeTables(o.ref);
    return true;
}

int Encode(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions("encode", args, true, o)) return 2;
    if (o.operands.size() != 1) {
        std::fprintf(stderr, "usage: du21r-cli encode [--free] [--ext] [--kuten] [--ref FILE] TEXT\n");
        return 2;
    }
    if (!o.free && !o.ext && !o.kuten) {
        // The permissions of new settings.
        DeviceSettings fresh;
        ResetSettings(fresh);
        o.free = fresh.AllowFree;
        o.ext = fresh.AllowExt;
        o.kuten = fresh.AllowKuten;
    }
    if (!LoadTables("encode", o)) return 2;
    const std::u16string text = MapCp932Lookalikes(FromUtf8(o.operands[0]));
    if (!CanEncodeMessage(text, o.free, o.ext, o.kuten)) {
        std::u16string dropped;
        for (char16_t ch : text)
            if (!CanEncodeMessage(std::u16string(1, ch), o.free, o.ext, o.kuten)) dropped.push_back(ch);
        std::fprintf(stderr, "du21r-cli encode: characters left out (no code with these permissions): %s\n",
                     ToUtf8(dropped).c_str());
    }
    std::printf("%s\n", ToUtf8(EncodeMessage(text, o.free, o.ext, o.kuten)).c_str());
    return 0;
}

int Decode(const std::vector<std::string>& args) {
    Options o;
    if (!ParseOptions("decode", args, false, o)) return 2;
    if (o.operands.size() != 1) {
        std::fprintf(stderr, "usage: du21r-cli decode [--ref FILE] CODES\n");
        return 2;
    }
    if (!LoadTables("decode", o)) return 2;
    std::printf("%s\n", ToUtf8(DecodeMessage(FromUtf8(o.operands[0]))).c_str());
    return 0;
}

const Registrar encodeCommand("encode", "encode [--free] [--ext] [--kuten] [--ref FILE] TEXT",
                              "message text to dial codes (no flag: free and kuten, as new settings)", Encode);
const Registrar decodeCommand("decode", "decode [--ref FILE] CODES", "dial codes to message text", Decode);

}  // namespace
}  // namespace du21r::cli
