/*
 * Answers the application's message boxes and file dialogs from scripted queues. Every call is
 * first recorded in `boxes` or `dialogs`, then answered from the front of its queue. When the
 * queue is empty, a fixed default is returned.
 */
#include "common/scripted_prompt.h"

namespace du21r::test {

PromptAnswer ScriptedPrompt::Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                                 const std::u16string& text) {
    boxes.push_back({icon, buttons, title, text});
    if (!answers.empty()) {
        PromptAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // With the script used up, the answer is Yes for YesNo and YesNoCancel, Retry for RetryCancel,
    // Abort for AbortRetryIgnore, and OK for every other button set.
    switch (buttons) {
        case PromptButtons::YesNo:
        case PromptButtons::YesNoCancel: return PromptAnswer::Yes;
        case PromptButtons::RetryCancel: return PromptAnswer::Retry;
        case PromptButtons::AbortRetryIgnore: return PromptAnswer::Abort;
        default: return PromptAnswer::OK;
    }
}

std::optional<std::string> ScriptedPrompt::OpenFileName(const FileDialogRequest& request) {
    dialogs.push_back(request);
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
}

// Save dialogs share the open dialogs' record and their queue of file names.
std::optional<std::string> ScriptedPrompt::SaveFileName(const FileDialogRequest& request) {
    return OpenFileName(request);
}

}  // namespace du21r::test
