// The desktop application's side of the start-up procedure: the busy pointer,
// the code tables, the type selection window and the hidden log window, and
// the main window opened on a choice. main() and the tests drive the start-up
// through QtStartupHost exactly alike.
#pragma once

#include <optional>
#include <string>

#include "core/startup.h"
#include "encoding/reference_data.h"

class QApplication;

namespace du21r {

// What the application does before its start-up procedure: its names, the
// Japanese interface (locale, Qt's own Japanese texts, the Japanese face), and
// one warning when no Japanese font can show its texts. The current prompt
// must be set. The window icon follows the first frame (LoadHiddenLogWindow).
void PrepareApplication(QApplication& app);

class frmSelSVType;
class frmSV21;

class QtStartupHost : public StartupHost {
public:
    // `fileToOpen`: a settings file named on the command line. Its type is
    // preselected in the selection window, and the main window opens it as
    // the open command does once a type is chosen.
    explicit QtStartupHost(std::string fileToOpen = {}) : fileToOpen_(std::move(fileToOpen)) {}
    ~QtStartupHost() override;

    void SetBusyPointer(bool busy) override;
    void LoadCodeTables() override;
    std::u16string CheckReferenceData() override;
    void ShowTypeSelection() override;
    // Also gives the application its window icon: both wait until the first
    // window has been painted.
    void LoadHiddenLogWindow() override;

private:
    bool busy_ = false;
    std::string fileToOpen_;
    // The reference file judged from the reading that loaded the code tables.
    std::optional<ReferenceFileProblem> referenceProblem_;
};

// Shows the main window for CurrentType; it deletes itself when it closes.
frmSV21* OpenMainWindow();

// EndApplication of mdlMain: unloads the hidden log window.
void EndApplication();

// Deletes every window still loaded when the event loop has ended.
void UnloadAllWindows();

}  // namespace du21r
