/*
 * Shared helpers of the du21r-cli commands: reading and writing the settings file, checking output
 * paths and the reference data file, and printing text. Each check that fails prints a single
 * "du21r-cli: path: reason" report to stderr and returns false, so callers only pick the exit
 * code. ReadSettingsForCommand resets CurrentType before reading. LoadReferenceFile checks the
 * file's form, then its content, then runs the caller's loader, turning a DuError into a message
 * through `describe`. VisibleText escapes control, separator and bidirectional characters, so a
 * printed value cannot hide or reorder the output.
 */
#include "cli_common.h"

#include <cstdio>
#include <cstring>

#include "core/device_settings.h"
#include "core/settings_file.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "text/text_form.h"
#include "support/atomic_file.h"

namespace du21r::cli {

bool ReadSettingsForCommand(const std::string& path, const char* refusal) {
    // Each read starts from kTypeA, whatever an earlier call left in CurrentType.
    CurrentType = kTypeA;
    SettingsReadResult read;
    if (ReadSettingsFile(path, &read)) return true;
    switch (read.failure) {
        case SettingsReadFailure::NotFound:
            std::fprintf(stderr, "du21r-cli: %s: no such settings file\n", path.c_str());
            break;
        case SettingsReadFailure::NotSettings:
            // A file in another tool's form (UTF-8 or LF only) gets advice on converting it, not
            // the refusal.
            if (read.form.Faulty()) {
                std::fputs(TextFormAdviceEnglish(read.form, path, "du21r-cli: ").c_str(), stderr);
                break;
            }
            if (read.notText) {
                std::fprintf(stderr, "du21r-cli: %s: not code page 932 text; it cannot be converted\n", path.c_str());
                break;
            }
            // Any other NotSettings case prints the caller's refusal, the same as NoTypeChosen.
            [[fallthrough]];
        case SettingsReadFailure::NoTypeChosen:
            std::fprintf(stderr, "du21r-cli: %s: %s\n", path.c_str(), refusal);
            break;
        case SettingsReadFailure::Unreadable:
        case SettingsReadFailure::None:
            // The detail comes from the reader as UTF-16 and is printed as UTF-8.
            std::fprintf(stderr, "du21r-cli: %s: cannot be read: %s\n", path.c_str(), ToUtf8(read.detail).c_str());
            break;
    }
    return false;
}

bool CheckSettingsOutput(const std::string& out) {
    // Returns true when the output is not write-protected.
    if (!SettingsFileWriteProtected(out)) return true;
    std::fprintf(stderr,
                 "du21r-cli: %s: no write permission; it is not replaced (--force does not override a missing "
                 "write permission)\n",
                 out.c_str());
    return false;
}

bool WriteSettingsOutput(const std::string& out) {
    std::string path = out;
    SettingsWriteResult result;
    if (WriteSettingsFile(path, true, &result)) return true;
    switch (result.failure) {
        case SettingsWriteFailure::NotWritable:
            // A write refused for permission is reported with the same message the check gives.
            return CheckSettingsOutput(out);
        default:
            std::fprintf(stderr, "du21r-cli: %s: %s\n", out.c_str(), CannotBeWritten(result).c_str());
            return false;
    }
}

bool CheckRawOutput(const std::string& path) {
    const char* what = nullptr;
    // A missing or regular file may be written. Any other kind is refused, with the kind named in
    // the message.
    switch (KindOfPath(path)) {
        case PathKind::Missing:
        case PathKind::Regular:
            return true;
        case PathKind::Symlink: what = "a symbolic link"; break;
        case PathKind::Directory: what = "a folder"; break;
        case PathKind::Other: what = "a device, pipe or socket"; break;
    }
    std::fprintf(stderr, "du21r-cli: %s is %s, not a regular file; it is not replaced\n", path.c_str(), what);
    return false;
}

std::string VisibleText(const std::u16string& text) {
    std::u16string out;
    auto hex = [&](const char* prefix, unsigned value, int digits) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%0*X", prefix, digits, value);
        for (const char* p = buf; *p; ++p) out += static_cast<char16_t>(*p);
    };
    for (char16_t c : text) {
        switch (c) {
            // The backslash is doubled before any other escape is added, so every escape stays
            // unambiguous.
            case u'\\': out += u"\\\\"; continue;
            case u'\t': out += u"\\t"; continue;
            case u'\r': out += u"\\r"; continue;
            case u'\n': out += u"\\n"; continue;
            default: break;
        }
        if (c < 0x20 || c == 0x7F)
            hex("\\x", c, 2);
        else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || (c >= 0x202A && c <= 0x202E) ||
                 (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF)
            hex("\\u", c, 4);
        else
            out += c;
    }
    return ToUtf8(out);
}

std::string CannotBeRead(const DuError& e) { return std::string("cannot be read: ") + e.what(); }

namespace {

// False, after saying why, when the file was saved by another tool (UTF-8, LF
// line ends).
bool InThisSystemsForm(const std::string& path) {
    // A missing file passes this check; Fit reports it as missing.
    if (!FileExists(path)) return true;
    const TextForm form = InspectTextFile(path);
    if (!form.Faulty()) return true;
    std::fputs(TextFormAdviceEnglish(form, path, "du21r-cli: ").c_str(), stderr);
    return false;
}

// False, after saying why, when `problem` makes the file unfit.
bool Fit(const std::string& path, ReferenceFileProblem problem, bool needNgNumbers) {
    const char* why = nullptr;
    switch (problem) {
        case ReferenceFileProblem::None: return true;
        case ReferenceFileProblem::Missing: why = "reference data file missing"; break;
        case ReferenceFileProblem::Unreadable: why = "reference data file cannot be read (not a readable file)"; break;
        case ReferenceFileProblem::Empty: why = "reference data file is empty"; break;
        case ReferenceFileProblem::NoCodeTable:
            why = "reference data file holds no message code table (is it code page 932 text?)";
            break;
        case ReferenceFileProblem::NoNgNumbers:
            // Only a caller that needs the [登録不可番号] numbers refuses a file without them.
            if (!needNgNumbers) return true;
            why = "reference data file holds no numbers in [登録不可番号]; settings cannot be checked with it";
            break;
    }
    std::fprintf(stderr, "du21r-cli: %s: %s\n", path.c_str(), why);
    return false;
}

}  // namespace

bool CheckReference(const std::string& path, bool needNgNumbers) {
    // The form is checked first, so a UTF-8 or LF-only file gets advice on converting it rather
    // than a content complaint.
    return InThisSystemsForm(path) && Fit(path, CheckReferenceFile(path), needNgNumbers);
}

bool LoadReferenceFile(const std::function<void(const Cls_Ini& reference)>& load,
                       const std::function<std::string(const DuError&)>& describe) {
    const std::string path = ReferenceDataFilePath();
    if (!InThisSystemsForm(path)) return false;
    // The file is read once, and the same loaded content is both checked and given to the loader.
    const Cls_Ini reference = ReadReferenceData(path);
    if (!Fit(path, CheckReferenceFile(reference), true)) return false;
    // Only a DuError from the loader is reported here, worded by `describe`.
    try {
        load(reference);
    } catch (const DuError& e) {
        std::fprintf(stderr, "du21r-cli: %s: %s\n", path.c_str(), describe(e).c_str());
        return false;
    }
    return true;
}

std::string CannotBeWritten(const SettingsWriteResult& result) {
    // The system error text is added only when an error number was recorded, e.g. EACCES gives "
    // (" + strerror(EACCES) + ")".
    std::string why = result.error != 0 ? std::string(" (") + std::strerror(result.error) + ")" : std::string();
    switch (result.failure) {
        case SettingsWriteFailure::Backup:
            // Names the backup file that failed and says the settings file itself was left
            // unchanged.
            return "cannot be written: its backup " + result.file + " cannot be written" + why +
                   "; the file is unchanged";
        case SettingsWriteFailure::OldFile:
            return "cannot be written: the file to be replaced cannot be read for its backup" + why;
        default:
            return "cannot be written";
    }
}

}  // namespace du21r::cli
