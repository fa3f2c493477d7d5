#include "cli_common.h"

#include <cstdio>
#include <cstring>

#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "text/text_form.h"

namespace du21r::cli {

bool ReadSettingsForCommand(const std::string& path, const char* refusal) {
    CurrentType = kTypeA;
    SettingsReadResult read;
    if (ReadSettingsFile(path, &read)) return true;
    switch (read.failure) {
        case SettingsReadFailure::NotFound:
            std::fprintf(stderr, "du21r-cli: %s: no such settings file\n", path.c_str());
            break;
        case SettingsReadFailure::NotSettings:
            if (read.form.Faulty()) {
                std::fputs(TextFormAdviceEnglish(read.form, path, "du21r-cli: ").c_str(), stderr);
                break;
            }
            if (read.notText) {
                std::fprintf(stderr, "du21r-cli: %s: not code page 932 text; it cannot be converted\n", path.c_str());
                break;
            }
            [[fallthrough]];
        case SettingsReadFailure::NoTypeChosen:
            std::fprintf(stderr, "du21r-cli: %s: %s\n", path.c_str(), refusal);
            break;
        case SettingsReadFailure::Unreadable:
        case SettingsReadFailure::None:
            std::fprintf(stderr, "du21r-cli: %s: cannot be read: %s\n", path.c_str(), ToUtf8(read.detail).c_str());
            break;
    }
    return false;
}

std::string CannotBeRead(const DuError& e) { return std::string("cannot be read: ") + e.what(); }

bool LoadReferenceFile(const std::function<void(const std::string& path)>& load,
                       const std::function<std::string(const DuError&)>& describe) {
    const std::string reference = ReferenceDataFilePath();
    if (!FileExists(reference)) {
        std::fprintf(stderr, "du21r-cli: %s: reference data file missing\n", reference.c_str());
        return false;
    }
    if (const TextForm form = InspectTextFile(reference); form.Faulty()) {
        std::fputs(TextFormAdviceEnglish(form, reference, "du21r-cli: ").c_str(), stderr);
        return false;
    }
    try {
        load(reference);
    } catch (const DuError& e) {
        std::fprintf(stderr, "du21r-cli: %s: %s\n", reference.c_str(), describe(e).c_str());
        return false;
    }
    return true;
}

std::string CannotBeWritten(const SettingsWriteResult& result) {
    std::string why = result.error != 0 ? std::string(" (") + std::strerror(result.error) + ")" : std::string();
    switch (result.failure) {
        case SettingsWriteFailure::Backup:
            return "cannot be written: its backup " + result.file + " cannot be written" + why +
                   "; the file is unchanged";
        case SettingsWriteFailure::OldFile:
            return "cannot be written: the file to be replaced cannot be read for its backup" + why;
        default:
            return "cannot be written";
    }
}

}  // namespace du21r::cli
