// Rules of the About box (frmAbout): its texts, the program version, whether it
// holds the main window disabled, and the start of the system-information program.
#pragma once

#include <string>
#include <vector>

#include "support/app_paths.h"

#include "support/version.h"

namespace du21r {

struct ProgramVersion {
    int major;
    int minor;
    int revision;
};

// The version this program reports to the user.
inline constexpr ProgramVersion kProgramVersion{kVersionMajor, kVersionMinor, kVersionRevision};

// lblTitle: product line, a blank line, and the note on the software's status.
std::u16string AboutTitleText();
// lblVersion: "Version " + major.minor.revision in decimal, no leading zeros.
std::u16string AboutVersionText(const ProgramVersion& version = kProgramVersion);
// The description label under the version.
std::u16string AboutDescriptionText();

inline constexpr char16_t kAboutCaption[] = u"バージョン情報";
inline constexpr char16_t kAboutOkCaption[] = u"OK";
inline constexpr char16_t kAboutSysInfoCaption[] = u"ｼｽﾃﾑ情報(&S)...";
inline constexpr char16_t kSysInfoUnavailable[] = u"現時点ではｼｽﾃﾑ情報を使用できません";

// Where the programs keep their files, for the box's file label: the program
// folder alone, or the config, state and data folders with the reference
// data file actually read.
std::u16string AboutFilesText(const FileLocations& locations, const std::string& referenceDataPath);

// The box keeps the main window disabled while it is open, but only once a
// device type has been chosen (the main window exists only then).
bool AboutDisablesMainWindow(int currentType);

// Starts a program without waiting for it; false when it could not be started.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    virtual bool Start(const std::string& path) = 0;
};

// Folders searched for a system-information program, in order. Fixed places
// rather than the search path, so what starts does not depend on the caller's
// environment.
std::vector<std::string> SysInfoFolders();
// Programs that show the machine's system information, best first.
std::vector<std::string> SysInfoProgramNames();

// First program of `names` that exists as an executable regular file in one of
// `folders` (folders outer, names inner); "" when there is none.
std::string FindSysInfoProgram(const std::vector<std::string>& folders = SysInfoFolders(),
                               const std::vector<std::string>& names = SysInfoProgramNames());

// cmdSysInfo: starts the system-information program found by FindSysInfoProgram;
// when there is none or it does not start, tells the user so (OK box).
// Returns true when a program was started.
bool StartSysInfo(ProgramLauncher& launcher,
                  const std::vector<std::string>& folders = SysInfoFolders(),
                  const std::vector<std::string>& names = SysInfoProgramNames());

}  // namespace du21r
