// The file commands of the main window's "ﾌｧｲﾙ(&F)" menu, free of any toolkit:
// new settings, open, overwrite save, save as, the ten recent files kept in
// the preferences file, the unsaved-changes question that guards every command
// that would drop the working settings, and the change of device type. Every
// question goes through UserPrompt; what the window must redraw afterwards is
// asked of a FileCommandView.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cstring_list.h"
#include "support/user_prompt.h"

namespace du21r {

inline constexpr int kMaxRecentFiles = 10;
inline constexpr char16_t kAppTitle[] = u"DU21R設定";
inline constexpr char16_t kRecentSection[] = u"履歴";
inline constexpr char16_t kOpenFailedSuffix[] = u"は開けませんでした";
inline constexpr char16_t kSaveFailedSuffix[] = u"は保存できませんでした";
inline constexpr char16_t kSaveQuestionTitle[] = u"設定内容の保存";
std::u16string SaveChangesQuestion();

// Why a file operation failed, from the errno of the failed call, in words for
// the user ("" for 0).
std::u16string FileErrorReason(int error);

// What the commands need the main window to do.
class FileCommandView {
  public:
    virtual ~FileCommandView() = default;
    // NewSettings of the window: default settings for CurrentType, untitled,
    // text boxes refilled, title updated.
    virtual void NewSettings() = 0;
    // Shows the whole of Settings (destination display included) and refreshes the visible page.
    virtual void ShowSettings() = 0;
    virtual void UpdateTitle() = 0;
    // Rebuilds the recent-file entries of the menu from RecentMenuCaptions().
    virtual void RebuildRecentMenu() = 0;
};

class FileCommands {
  public:
    explicit FileCommands(FileCommandView& view) : view_(view) {}

    // -1 when the pending command must not go on: the user cancelled, or chose
    // to save and no file was written (the dialog was cancelled, the overwrite
    // declined or the save failed), so the edits stay. 0 when the user chose not
    // to save (or nothing had changed), 1 when the settings were saved.
    int16_t ConfirmSaveChanges();

    // mnuReadTransFile: asks the unsaved-changes question before the read
    // replaces the settings; true when the transfer wizard may open.
    bool ReadTransFile();

    // Menu commands.
    void NewConfigFile();     // mnuNewConfigFile
    void OpenConfigFile();    // mnuOpenConfigFile
    void OverwriteFile();     // mnuOverwriteFile
    void MakeConfigFile();    // mnuMakeConfigFile
    void FileRef(int index);  // mnuFileRef(0..9)
    void ChangeType();        // mnuChangeType

    // Called when the transfer wizard closes. A completed read becomes the
    // saved state of an untitled configuration; a read that failed or was
    // cancelled left Settings as they were, so nothing may count as saved then.
    void DataReaded(bool completed);
    void DataWrited();

    // Opens `path` as the open command does once a file is chosen (the file
    // named on the application's command line).
    void OpenGivenFile(const std::string& path);

    // Reads a settings file into Settings and binds the window to it. On
    // failure Settings, CurrentType and CurrentFilePath stay as they were, and
    // `reason` (when given) says why, unless the reader has already told the
    // user (then it is left empty).
    bool OpenSettingsFile(const std::string& path, std::u16string* reason = nullptr);

    // The recent-file list (most recent first, at most ten, case-insensitive).
    const CStringList& RecentFiles() const { return recentFiles_; }
    void LoadRecentFiles();
    void SaveRecentFiles();
    void AddRecentFile(const std::string& path);
    // Captions of the visible recent-file entries: "&1 path" .. "&0 path"
    // (a "&" inside a path doubled, so that it shows as itself).
    std::vector<std::u16string> RecentMenuCaptions() const;

  private:
    enum class SaveAsResult { Cancelled, Written, NotWritten };
    SaveAsResult SaveAsFlow(bool addToRecent);
    // Writes Settings to `path`; tells the user when and why the file could not be written.
    bool WriteTo(std::string& path, bool overwriteSilently);
    FileDialogRequest DialogRequest(bool forSaving) const;
    void OpenChosen(const std::string& path);
    template <typename F>
    void Guarded(F&& command);

    FileCommandView& view_;
    CStringList recentFiles_;
};

}  // namespace du21r
