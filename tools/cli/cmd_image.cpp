// du21r-cli image, load-image and report: the device images a write would
// send for a settings file (as hex lines or raw memory dumps), what a read from
// a device does to the settings given two memory dumps, and the settings report
// of the communication log window.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli_common.h"
#include "cli_registry.h"
#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "encoding/device_image.h"
#include "encoding/device_image_reader.h"
#include "encoding/reference_data.h"
#include "link/settings_report.h"
#include "support/atomic_file.h"
#include "support/du_error.h"
#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r::cli {
namespace {

// Boxes and log lines of the libraries go to standard error while a command runs.
class ConsoleScope {
public:
    // The destructor clears the prompt on every return path of the command that holds the scope.
    ConsoleScope() { SetCurrentPrompt(&console_); }
    ~ConsoleScope() { SetCurrentPrompt(nullptr); }

private:
    ConsolePrompt console_;
};

// Loads only the code tables, not the centre lists or the numbers that may never be registered.
bool LoadReferenceData() {
    return LoadReferenceFile([](const Cls_Ini& reference) { LoadCodeTables(reference); });
}

// Reads a settings file into Settings and makes its type the current one.
bool LoadSettings(const std::string& path) {
    // A file that is not a settings file is refused with this wording instead of "refused".
    if (!ReadSettingsForCommand(path, "not a Sentovarin 21V settings file")) return false;
    CurrentType = Settings.ModelCode;
    return true;
}

// Two hex digits per byte, counted from the start of `bytes`; the 123-byte settings image becomes
// 246 characters. The caller keeps `count` within the vector's size.
std::string Hex(const std::vector<uint8_t>& bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += ToUtf8(ByteToHex2(bytes[i]));
    return text;
}

// The flush result is the only sign that writing to standard output failed.
bool WriteOut(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0;
}

// A dump is only ever written to a new name or over a regular file.
bool WriteDump(const std::string& path, const std::vector<uint8_t>& buffer, size_t size) {
    // Only `size` bytes of the buffer are written: the internal buffer is kInsideBufferSize long,
    // but its dump is kInsideMemorySize.
    if (!CheckRawOutput(path)) return false;
    ReplaceOptions options;
    options.regularFileOnly = true;
    int error = 0;
    if (ReplaceFileAtomically(path, std::string_view(reinterpret_cast<const char*>(buffer.data()), size), &error,
                              options))
        return true;
    // `error` holds the failing errno-style code that ReplaceFileAtomically filled in, and
    // strerror words it.
    std::fprintf(stderr, "du21r-cli: %s: cannot be written: %s\n", path.c_str(), std::strerror(error));
    return false;
}

// Builds both images of Settings; false (reported) when either cannot be built.
bool BuildImages(std::vector<uint8_t>& inside, std::vector<uint8_t>& outside, int& outsideLength) {
    inside.assign(kInsideBufferSize, 0);
    outside.assign(kOutsideBufferSize, 0);
    // The inside builder reports its own failure. The outside builder throws a DuError instead,
    // which is printed here with its number, description and source.
    if (MakeInsideEEPROMData(inside) == kImageBuildFailed) {
        std::fprintf(stderr, "du21r-cli: the settings image cannot be built (see the message above)\n");
        return false;
    }
    try {
        outsideLength = MakeOutsideEEPROMData(outside);
    } catch (const DuError& e) {
        std::fprintf(stderr, "du21r-cli: %d:%s (%s)\n", e.Number(), ToUtf8(e.Description()).c_str(),
                     e.Source().c_str());
        return false;
    }
    return true;
}

struct ImageOptions {
    std::string input, internalOut, externalOut;
};

// Loading the settings sets CurrentType before the reference data is loaded. The dumps are written
// before the hex lines, so if a dump fails, nothing reaches standard output.
int Image(const ImageOptions& o) {
    const std::string& input = o.input;
    const std::string& internalOut = o.internalOut;
    const std::string& externalOut = o.externalOut;
    ConsoleScope console;
    if (!LoadSettings(input)) return 2;
    if (!LoadReferenceData()) return 2;

    std::vector<uint8_t> inside, outside;
    int outsideLength = 0;
    if (!BuildImages(inside, outside, outsideLength)) return 1;
    if (!internalOut.empty() && !WriteDump(internalOut, inside, kInsideMemorySize)) return 2;
    if (!externalOut.empty() && !WriteDump(externalOut, outside, kOutsideMemorySize)) return 2;
    // The settings image always has kInsideImageLength bytes; the message image uses the length
    // the builder returned.
    const std::string text = Hex(inside, kInsideImageLength) + "\n" +
                             Hex(outside, static_cast<size_t>(outsideLength)) + "\n";
    return WriteOut(text) ? 0 : 2;
}

// Reads a memory dump of at most `maxSize` bytes.
bool ReadDump(const std::string& path, size_t maxSize, std::vector<uint8_t>& bytes) {
    std::string data;
    switch (ReadWholeFile(path, data, maxSize)) {
        case FileReadStatus::Ok:
            bytes.assign(data.begin(), data.end());
            return true;
        case FileReadStatus::TooLarge:
            std::fprintf(stderr, "du21r-cli: %s: longer than the device's %zu bytes\n", path.c_str(), maxSize);
            return false;
        case FileReadStatus::NotFound:
            std::fprintf(stderr, "du21r-cli: %s: no such file\n", path.c_str());
            return false;
        default:
            std::fprintf(stderr, "du21r-cli: %s: cannot be read\n", path.c_str());
            return false;
    }
}

struct LoadImageOptions {
    std::string type;
    bool force = false;
    std::vector<std::string> files = std::vector<std::string>(3);
};

int LoadImage(const LoadImageOptions& o) {
    // Any value other than "A" or "a" gives type D.
    const int16_t type = o.type == "A" || o.type == "a" ? kTypeA : kTypeD;
    const bool force = o.force;
    const std::vector<std::string>& files = o.files;
    std::string out = files[2];
    // An existing OUT.INI without --force is refused before either dump is read.
    // CheckSettingsOutput still refuses a write-protected file even with --force.
    if (!force && FileExists(out)) {
        std::fprintf(stderr, "du21r-cli: %s exists; give --force to replace it\n", out.c_str());
        return 2;
    }
    if (!CheckSettingsOutput(out)) return 2;
    std::vector<uint8_t> inside, outside;
    if (!ReadDump(files[0], kInsideMemorySize, inside) || !ReadDump(files[1], kOutsideMemorySize, outside))
        return 2;

    ConsoleScope console;
    if (!LoadReferenceData()) return 2;
    // An empty internal dump skips this test. The test runs only after the reference data has
    // loaded.
    if (!inside.empty() && inside[0] == 0xFF) {
        // A device in this state holds no settings; a read leaves the settings as they were.
        std::fprintf(stderr, "du21r-cli: %s: the device holds no settings (first byte FF); nothing written\n",
                     files[0].c_str());
        return 1;
    }
    // The chosen type becomes current before Settings is reset and filled from the dumps.
    CurrentType = type;
    ResetSettings(Settings);
    const int insideResult = ReadInsideEEPROMData(inside);
    const int outsideResult = ReadOutsideEEPROMData(outside);
    // Both dumps are always read. A failure in either returns 1 without writing, and the details
    // are in the system log.
    if (insideResult != kImageReadOk || outsideResult != kImageReadOk) {
        std::fprintf(stderr, "du21r-cli: the memory dumps are damaged (see %s); nothing written\n",
                     GetSysLogPath().c_str());
        return 1;
    }
    if (!WriteSettingsOutput(out)) return 2;
    return 0;
}

int Report(const std::string& path) {
    ConsoleScope console;
    if (!LoadSettings(path)) return 2;
    if (!LoadReferenceData()) return 2;
    std::u16string text;
    // A report that cannot be built gives 1; nothing is printed.
    if (!BuildSettingsReport(text)) return 1;
    return WriteOut(ToUtf8(text)) ? 0 : 2;
}

const Registrar imageCommand(
    "image",
    "the settings image (123 bytes) and the message image as two hex lines; optionally raw dumps "
    "of the internal memory (256 bytes) and the external EEPROM (4096 bytes)",
    "  0  done\n  1  the images cannot be built from these settings\n"
    "  2  wrong command line, or a file cannot be read or written\n",
    [](CLI::App& command) -> Runner {
        auto o = std::make_shared<ImageOptions>();
        command.add_option("FILE.INI", o->input, "the settings file")->required();
        command.add_option("--internal-out", o->internalOut, "write the internal memory (256 bytes) to this file")
            ->type_name("FILE");
        command.add_option("--external-out", o->externalOut, "write the external EEPROM (4096 bytes) to this file")
            ->type_name("FILE");
        return [o] { return Image(*o); };
    });

const Registrar loadImageCommand(
    "load-image", "the settings a read from the device gives, from two memory dumps; OUT.INI is replaced only with --force",
    "  0  done\n  1  the dumps hold no settings or are damaged; nothing written\n"
    "  2  wrong command line, or a file cannot be read or written\n",
    [](CLI::App& command) -> Runner {
        // LoadImageOptions starts with three file names, so the three operands bind to existing
        // elements.
        auto o = std::make_shared<LoadImageOptions>();
        command.add_option("--type", o->type, "the device type the dumps come from")
            ->required()
            ->transform(CLI::IsMember({"A", "D"}, CLI::ignore_case).description(""))
            ->type_name("A|D");
        command.add_option("INTERNAL.bin", o->files[0], "dump of the internal memory")->required();
        command.add_option("EXTERNAL.bin", o->files[1], "dump of the external EEPROM")->required();
        command.add_option("OUT.INI", o->files[2], "the settings file to write")->required();
        command.add_flag("--force", o->force, "replace OUT.INI when it exists");
        return [o] { return LoadImage(*o); };
    });

const Registrar reportCommand(
    "report", "the settings report of the communication log window (UTF-8, CR LF lines)",
    "  0  done\n  1  the report cannot be built\n  2  wrong command line, or a file cannot be read\n",
    [](CLI::App& command) -> Runner {
        auto path = std::make_shared<std::string>();
        command.add_option("FILE.INI", *path, "the settings file")->required();
        return [path] { return Report(*path); };
    });

}  // namespace
}  // namespace du21r::cli
