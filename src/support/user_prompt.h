// Every question the system asks the user goes through UserPrompt: message
// boxes and the open/save file dialogs. The desktop application installs a Qt
// implementation, the command-line companion a console one, tests a scripted one.
#pragma once

#include <optional>
#include <string>

namespace du21r {

enum class PromptIcon { None, Information, Exclamation, Question, Critical };
enum class PromptButtons { OK, OKCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class PromptAnswer { OK, Cancel, Yes, No, Retry, Abort, Ignore };

struct FileDialogRequest {
    std::u16string title;          // "ﾌｧｲﾙを開く" or "名前をつけて保存"
    std::u16string filter;         // "設定ファイル (*.INI)|*.INI": display name, bar, pattern
    std::u16string defaultExt;     // "*.INI"
    std::string initialPath;       // UTF-8 path shown first; empty for none
    bool fileMustExist = false;
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    // A message box; returns the button pressed.
    virtual PromptAnswer Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                             const std::u16string& text) = 0;
    // File dialogs; the chosen UTF-8 path, or nothing when the user cancelled.
    virtual std::optional<std::string> OpenFileName(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogRequest& request) = 0;
};

// A prompt for programs without windows: prints each box to standard error and
// answers with its first button (OK, Yes, Retry or Abort); file dialogs cancel.
class ConsolePrompt : public UserPrompt {
public:
    PromptAnswer Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                     const std::u16string& text) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
};

// The prompt in force. Never null: a ConsolePrompt until one is installed.
UserPrompt& CurrentPrompt();
// Installs `prompt` (not owned); nullptr restores the console prompt.
void SetCurrentPrompt(UserPrompt* prompt);

// Shorthand for a message box through the current prompt.
PromptAnswer MsgBox(const std::u16string& text, PromptButtons buttons = PromptButtons::OK,
                    PromptIcon icon = PromptIcon::None, const std::u16string& title = u"DU21R設定");

}  // namespace du21r
