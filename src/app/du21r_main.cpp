// DU21R: the configuration tool of the Sentovarin 21V emergency auto-dialler.
// The application starts in the start-up procedure, not in a window: it checks
// the data files beside the program, loads the code tables and offers the
// device type choice; from then on the windows own the application's life.
#include <QApplication>
#include <QFont>

#include "core/startup.h"
#include "ui/core/startup_qt.h"
#include "ui/support/japanese_ui_qt.h"
#include "ui/support/qt_prompt_qt.h"
#include "support/user_prompt.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    du21r::PrepareJapaneseUi(app);

    du21r::QtPrompt prompt;
    du21r::SetCurrentPrompt(&prompt);
    du21r::WarnIfNoJapaneseFont(du21r::CanShowJapanese(QApplication::font()));

    du21r::QtStartupHost host;
    if (du21r::RunStartup(host) == du21r::StartupResult::Failed) {
        // A missing data file ends the process at once; no window was loaded.
        du21r::SetCurrentPrompt(nullptr);
        return 1;
    }
    const int exitCode = QApplication::exec();
    du21r::UnloadAllWindows();
    du21r::SetCurrentPrompt(nullptr);
    return exitCode;
}
