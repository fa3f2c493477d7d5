/*
 * Routes message boxes through one process-wide pointer: the installed prompt when set, else a
 * function-local console prompt that prints and answers at once.
 */
#include "support/user_prompt.h"

#include <cstdio>

#include "text/cp932.h"

namespace du21r {
namespace {

UserPrompt* g_installed = nullptr;

}  // namespace

// Prints the title and text to standard error, then returns the first button of the set, so a run
// without a user goes on.
PromptAnswer ConsolePrompt::Ask(PromptIcon, PromptButtons buttons, const std::u16string& title,
                                const std::u16string& text) {
    std::fprintf(stderr, "[%s] %s\n", ToUtf8(title).c_str(), ToUtf8(text).c_str());
    switch (buttons) {
        case PromptButtons::OK:
        case PromptButtons::OKCancel: return PromptAnswer::OK;
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel: return PromptAnswer::Yes;
        case PromptButtons::RetryCancel: return PromptAnswer::Retry;
        case PromptButtons::AbortRetryIgnore: return PromptAnswer::Abort;
    }
    // Reached only for a value outside the named buttons.
    return PromptAnswer::OK;
}

std::optional<std::string> ConsolePrompt::OpenFileName(const FileDialogRequest&) { return std::nullopt; }
std::optional<std::string> ConsolePrompt::SaveFileName(const FileDialogRequest&) { return std::nullopt; }

UserPrompt& CurrentPrompt() {
    static ConsolePrompt console;
    return g_installed ? *g_installed : console;
}

// The pointer is not owned, so the prompt must outlive its installation.
void SetCurrentPrompt(UserPrompt* prompt) { g_installed = prompt; }

PromptAnswer MsgBox(const std::u16string& text, PromptButtons buttons, PromptIcon icon,
                    const std::u16string& title) {
    return CurrentPrompt().Ask(icon, buttons, title, text);
}

}  // namespace du21r
