// A UserPrompt for tests: answers come from a script, every question is recorded.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "support/user_prompt.h"

namespace du21r::test {

struct AskedBox {
    PromptIcon icon;
    PromptButtons buttons;
    std::u16string title;
    std::u16string text;
};

class ScriptedPrompt : public UserPrompt {
public:
    ScriptedPrompt() { SetCurrentPrompt(this); }
    ~ScriptedPrompt() override { SetCurrentPrompt(nullptr); }

    // Answers given in order; when the script runs out a box gets its first button.
    std::deque<PromptAnswer> answers;
    // Paths returned by the file dialogs in order; nullopt means Cancel.
    std::deque<std::optional<std::string>> files;

    std::vector<AskedBox> boxes;
    std::vector<FileDialogRequest> dialogs;

    PromptAnswer Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                     const std::u16string& text) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
};

}  // namespace du21r::test
