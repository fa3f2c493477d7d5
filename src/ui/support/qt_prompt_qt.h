// The desktop application's UserPrompt: message boxes and file dialogs shown
// with Qt, owned by the active window.
#pragma once

#include "support/user_prompt.h"

namespace du21r {

class QtPrompt : public UserPrompt {
  public:
    PromptAnswer Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                     const std::u16string& text) override;
    std::optional<std::string> OpenFileName(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileName(const FileDialogRequest& request) override;
};

}  // namespace du21r
