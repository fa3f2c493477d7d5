/*
 * Builds the About box texts, and finds and starts a system-information program. The version text
 * joins the three numbers with dots. The files text shows a single folder for the program-folder
 * layout, and otherwise the config and state folders plus the reference data path. StartSysInfo
 * searches fixed folders for the listed names and shows an OK message box when nothing is found or
 * the launcher fails.
 */
#include "support/about_box.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/app_paths.h"
#include "text/cp932.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    // A folder or any other non-regular entry fails even when it carries an execute bit; access
    // then checks execute permission for the real user.
    return S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::u16string AboutTitleText() {
    return std::u16string(u"非常通報装置") + u" " + u"Sentovarin 21V" + u" 専用設定ソフトウェア" + u"\r\n" +
           u"\r\n" + u"本ソフトウェアは本体付属品(非売品)です。";
}

std::u16string AboutVersionText(const ProgramVersion& version) {
    return u"Version " + DecimalText(version.major) + u"." + DecimalText(version.minor) + u"." +
           DecimalText(version.revision);
}

std::u16string AboutDescriptionText() {
    return u"Sentovarin 21NA (アナログ電話回線タイプ) と Sentovarin 21ND (デジタル回線タイプ) の"
           u"通報先・入力・メッセージ・遠隔制御の設定を作成して保存し、"
           u"通信ケーブルで本体へ転送、または本体から読み込みます。";
}

std::u16string AboutFilesText(const FileLocations& loc, const std::string& referenceDataPath) {
    if (loc.layout == FileLayout::ProgramFolder)
        return u"ファイルの場所 (プログラムのフォルダー):\r\n  " + FromUtf8(loc.programFolder);
    return u"設定の保存先 (DU21R.CFG):\r\n  " + FromUtf8(loc.configDir) + u"\r\n" +
           u"ログとバックアップ (SYSTEM.LOG, 転送LOG.TXT, backup.ini):\r\n  " + FromUtf8(loc.stateDir) +
           u"\r\n" + u"コード変換用ファイル:\r\n  " + FromUtf8(referenceDataPath);
}

// Only types 3 and 4 disable the main window; every other value leaves it enabled.
bool AboutDisablesMainWindow(int currentType) { return currentType == 3 || currentType == 4; }

std::vector<std::string> SysInfoFolders() { return {"/usr/local/bin", "/usr/bin"}; }

std::vector<std::string> SysInfoProgramNames() { return {"hardinfo2", "hardinfo", "kinfocenter"}; }

std::string FindSysInfoProgram(const std::vector<std::string>& folders, const std::vector<std::string>& names) {
    // Folders form the outer loop, so /usr/local/bin/kinfocenter wins over /usr/bin/hardinfo2.
    for (const auto& folder : folders) {
        for (const auto& name : names) {
            std::string path = JoinPath(folder, name);
            if (IsExecutableFile(path)) return path;
        }
    }
    return {};
}

bool StartSysInfo(ProgramLauncher& launcher, const std::vector<std::string>& folders,
                  const std::vector<std::string>& names) {
    std::string path = FindSysInfoProgram(folders, names);
    // The message box also appears when a program is found but the launcher reports that it could
    // not start it.
    if (!path.empty() && launcher.Start(path)) return true;
    MsgBox(kSysInfoUnavailable, PromptButtons::OK);
    return false;
}

}  // namespace du21r
