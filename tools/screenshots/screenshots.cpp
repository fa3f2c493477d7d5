// du21r-screenshots: starts the desktop application's windows the way DU21R
// does, in a scratch program folder, and saves a picture of each one: the type
// selection window, the three pages of the main window (with sample settings),
// the first step of the transfer wizard, the About box and the communication
// log window.
// Usage: du21r-screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>
#include <array>
#include <cstdint>
#include <cstdio>

#include "core/device_settings.h"
#include "ui/core/frmSelSVType.h"
#include "core/startup.h"
#include "ui/core/startup_qt.h"
#include "ui/editor/frmSV21.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/transfer_entry_qt.h"
#include "link/transfer_log.h"
#include "support/app_paths.h"
#include "ui/support/frmAbout.h"
#include "ui/support/japanese_ui_qt.h"

using namespace du21r;

namespace {

QString g_output;

bool Save(QWidget* window, const char* name) {
    window->raise();
    window->activateWindow();
    // Let the window system map and paint the window first.
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    const QString path = g_output + QLatin1Char('/') + QString::fromLatin1(name);
    if (!window->grab().save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

template <typename T>
T* TopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<T*>(w); t != nullptr && t->isVisible()) return t;
    }
    return nullptr;
}

// Settings that show each kind of destination and a few messages.
void FillSample(frmSV21& main) {
    Settings.TelType[1] = kTelVoice;
    Settings.TelNum[1] = u"0312345678";
    Settings.TelType[2] = kTelMail;
    Settings.TelNum[2] = u"09012345678";
    Settings.TelType[3] = kTelRingOnly;
    Settings.TelNum[3] = u"0451234567";
    Settings.ContactMessage[1] = u"ポンプ故障";
    Settings.ContactMessage[2] = u"水位異常";
    Settings.ContactMessage[10] = u"停電発生";
    Settings.IdCode = u"1234";
    main.ShowSettings();
    main.RefreshScreen();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PrepareJapaneseUi(app);
    const QStringList args = QApplication::arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: du21r-screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    g_output = args.at(1);
    QDir().mkpath(g_output);

    // A scratch program folder with the shipped data files, so no log or
    // preferences of a real installation show up in the pictures.
    QTemporaryDir scratch;
    for (const char* name : {"DEFAULT.CFG", "Step1.bmp", "Step2.bmp", "Step3.bmp"}) {
        QFile::copy(QString::fromStdString(DataFilePath(name)),
                    scratch.path() + QLatin1Char('/') + QString::fromLatin1(name));
    }
    SetProgramFolder(scratch.path().toStdString());
    // One line of an earlier run, kept by the system log.
    QFile log(scratch.path() + QStringLiteral("/SYSTEM.LOG"));
    if (log.open(QIODevice::WriteOnly)) log.write("2004/05/10 14:30:12 DU21R started\r\n");
    log.close();

    QtStartupHost host;
    if (RunStartup(host) != StartupResult::Running) return 1;

    bool ok = true;
    auto* selection = TopLevel<frmSelSVType>();
    if (selection == nullptr) return 1;
    ok &= Save(selection, "type-selection.png");

    selection->findChild<QPushButton*>(QStringLiteral("cmdSV21A"))->click();
    QApplication::processEvents();
    auto* main = TopLevel<frmSV21>();
    if (main == nullptr) return 1;
    FillSample(*main);
    auto* tabs = main->findChild<QTabBar*>(QStringLiteral("TabStrip1"));
    const char* pages[] = {"main-destinations.png", "main-general.png", "main-messages.png"};
    for (int i = 0; i < 3; ++i) {
        tabs->setCurrentIndex(i);
        ok &= Save(main, pages[i]);
    }

    // The transfer wizard at its first step (ports are chosen automatically
    // in a fresh program folder, so no port is opened before "次へ").
    if (frmSendData21* wizard = StartTransfer(main, false, TransferHooks{}, [] { return false; })) {
        ok &= Save(wizard, "wizard-step1.png");
        wizard->close();
        QApplication::processEvents();
    }

    frmAbout* about = frmAbout::Open(main);
    ok &= Save(about, "about.png");
    about->close();

    G_viewComuniStatus(u"日時", u"2004/05/10 14:32");
    G_viewComuniStatus(u"機種", u"Ａタイプ");
    G_viewComuniStatus(u"受信", u"機種ｺｰﾄﾞ待ち");
    // Recorded-voice end addresses of a device: slot k holds a message of
    // 40 + 16 k units (all slots but the last two in use).
    std::array<uint8_t, 256> internal{};
    for (int k = 0; k < 14; ++k) {
        const int end = VoiceSlotBase(k) + 40 + 16 * k;
        internal[static_cast<size_t>(224 + k)] = static_cast<uint8_t>(end >> 8);
        internal[static_cast<size_t>(240 + k)] = static_cast<uint8_t>(end & 0xFF);
    }
    for (int k = 14; k < 16; ++k) {
        internal[static_cast<size_t>(224 + k)] = static_cast<uint8_t>(VoiceSlotBase(k) >> 8);
        internal[static_cast<size_t>(240 + k)] = static_cast<uint8_t>(VoiceSlotBase(k) & 0xFF);
    }
    SetVoiceLength(internal);
    ShowDontShow();
    ok &= Save(DontShowIfLoaded(), "log-window.png");

    UnloadAllWindows();
    return ok ? 0 : 1;
}
