// DU21R: the configuration tool of the Sentovarin 21V emergency auto-dialler.
// The application starts in the start-up procedure, not in a window: it checks
// the data files, loads the code tables and offers the device type choice;
// from then on the windows own the application's life.
//
// Command line: DU21R [--help] [--version] [FILE.INI]. A settings file given
// here is opened once the device type is chosen, its own type preselected.
#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/startup.h"
#include "support/display_check.h"
#include "support/user_prompt.h"
#include "support/version.h"
#include "ui/core/startup_qt.h"
#include "ui/support/qt_prompt_qt.h"

namespace {

struct CommandLine {
    std::string file;      // settings file to open, absolute; empty for none
    std::string platform;  // the toolkit's -platform, if given
    std::string display;   // the toolkit's -display, if given
};

// Parses the command line before any window system is touched, so --help and
// --version work without a display. Ends the process for --help, --version
// and usage errors, as QCommandLineParser does.
CommandLine ParseCommandLine(int argc, char** argv) {
    QCoreApplication probe(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("DU21R"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(du21r::kVersionString));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "DU21R - the configuration tool of the Sentovarin 21V emergency auto-dialler (非常通報装置).\n"
        "Edits a device's settings, keeps them in settings files, and writes them into the device\n"
        "or reads them back over a serial cable.\n"
        "\n"
        "Exit status: 0 when it ended normally; 1 when it could not start (no display,\n"
        "a missing data file, a wrong command line)."));
    // Qt's own options are single-dash words (-platform offscreen).
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE.INI"),
                                 QStringLiteral("Settings file to open once the device type is chosen "
                                                "(its own type is preselected)."),
                                 QStringLiteral("[FILE.INI]"));
    // Options the toolkit takes itself; known here so they are not refused.
    QCommandLineOption platform(QStringLiteral("platform"), QString(), QStringLiteral("name"));
    QCommandLineOption display(QStringLiteral("display"), QString(), QStringLiteral("display"));
    QCommandLineOption style(QStringLiteral("style"), QString(), QStringLiteral("style"));
    QCommandLineOption stylesheet(QStringLiteral("stylesheet"), QString(), QStringLiteral("file"));
    QCommandLineOption reverse(QStringLiteral("reverse"));
    for (QCommandLineOption* o : {&platform, &display, &style, &stylesheet, &reverse}) {
        o->setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(*o);
    }
    parser.process(probe);

    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        std::fprintf(stderr, "DU21R: give one settings file at most (see DU21R --help)\n");
        std::exit(1);
    }
    CommandLine line;
    if (!files.isEmpty()) line.file = QFileInfo(files.front()).absoluteFilePath().toStdString();
    line.platform = parser.value(platform).toStdString();
    line.display = parser.value(display).toStdString();
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    const CommandLine line = ParseCommandLine(argc, argv);

    // Without a window system Qt would abort with its own message and a core dump.
    const std::string missing = du21r::MissingDisplayMessage(du21r::ProcessEnvironment(), line.platform, line.display);
    if (!missing.empty()) {
        std::fputs(missing.c_str(), stderr);
        return 1;
    }

    QApplication app(argc, argv);
    du21r::QtPrompt prompt;
    du21r::SetCurrentPrompt(&prompt);
    du21r::PrepareApplication(app);

    du21r::QtStartupHost host(line.file);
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
