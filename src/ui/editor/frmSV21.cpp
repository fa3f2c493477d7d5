/*
 * Builds the main settings window: a menu bar, a tab strip over three stacked pages, and version
 * and process labels. Menu actions are wired to FileCommands, to the transfer and device
 * functions, and to the about box. Form_Load then fills the lists, loads the recent files and
 * shows fresh settings. The flag screenReady_ is cleared while controls are filled; RefreshScreen
 * returns at once while it is false, so widget signals raised during filling cause no
 * recomputation. Tab changes pass through TabStrip1_Click, which asks DecideTab, enables only the
 * chosen page and refreshes it. ValidateSettings is handed to the transfer wizard as its check
 * before writing.
 */
#include "ui/editor/frmSV21.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "editor/display_sample.h"
#include "editor/field_help.h"
#include "ui/editor/frmOuter.h"
#include "editor/main_window_texts.h"
#include "editor/outside_line.h"
#include "editor/test_messages.h"
#include "editor/validation.h"
#include "text/cp932.h"
#include "ui/encoding/frmEditCenter.h"
#include "encoding/mail_centre.h"
#include "encoding/message_code.h"
#include "encoding/reference_data.h"
#include "ui/link/frmDontShow.h"
#include "ui/link/device_commands_qt.h"
#include "ui/link/transfer_entry_qt.h"
#include "support/du_error.h"
#include "ui/support/frmAbout.h"
#include "support/syslog.h"
#include "ui/editor/frmSV21_binding.h"

namespace du21r {

using namespace sv21;

namespace {

// Used at construction and again once the first layout after showing has run.
const QSize kInitialSize(980, 690);

}  // namespace

frmSV21::frmSV21(QWidget* parent) : QMainWindow(parent), commands_(*this) {
    setObjectName(QStringLiteral("frmSV21"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildMenus();

    auto* central = new QWidget(this);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(4);
    TabStrip1_ = Named(new QTabBar(central), QStringLiteral("TabStrip1"));
    TabStrip1_->setExpanding(false);
    // Captions are asked for by the 1-based tab number; tab k+1 shows stacked page k.
    for (int t = 1; t <= 3; ++t) TabStrip1_->addTab(Q(TabCaption(t)));
    pages_ = new QStackedWidget(central);
    pages_->addWidget(BuildDestinationPage());
    pages_->addWidget(BuildGeneralPage());
    pages_->addWidget(BuildMessagePage());
    // The page widgets are kept so that TabStrip1_Click can disable the pages that are not shown.
    for (int k = 0; k < 3; ++k) Picture1_[k] = pages_->widget(k);
    v->addWidget(TabStrip1_);
    v->addWidget(pages_, 1);
    lblVersion_ = MakeLabel(central, QStringLiteral("lblVersion"), QString());
    v->addWidget(lblVersion_);
    lblProsessMsg_ = MakeLabel(central, QStringLiteral("lblProsessMsg"), QString(), true);
    lblProsessMsg_->setFrameShape(QFrame::StyledPanel);
    lblProsessMsg_->setMargin(4);
    v->addWidget(lblProsessMsg_);
    setCentralWidget(central);

    // Connected after the tabs were added, so the handler has not yet run; Form_Load calls it
    // directly at its end.
    connect(TabStrip1_, &QTabBar::currentChanged, this, &frmSV21::TabStrip1_Click);

    // These are the defaults; the start-up may replace either function before the window is used.
    showLogWindow = [] { ShowDontShow(); };
    unloadLogWindow = [] { UnloadDontShow(); };
    // The window sees Ctrl+Shift+D before its controls do.
    auto* dontShow = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    dontShow->setObjectName(QStringLiteral("DontShowShortcut"));
    dontShow->setContext(Qt::WindowShortcut);
    connect(dontShow, &QShortcut::activated, this, [this] {
        if (showLogWindow) showLogWindow();
    });
    // Must follow BuildMenus, because it sets shortcuts on the file menu actions created there.
    BindKeys();
    // Runs only after every page is built, since it fills the combos and labels of all three
    // pages.
    Form_Load();
    // Roomy enough for every page, small enough for a 1024 x 768 screen.
    // Wrapped labels take their height at the narrowest width the window
    // allows; a width that suits every page keeps that height small.
    centralWidget()->setMinimumWidth(940);
    resize(kInitialSize);
}

frmSV21::~frmSV21() = default;

void frmSV21::BindKeys() {
    // The file commands by their usual keys, shown beside them in the menu.
    mnuNewConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuOpenConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuOverwriteFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuMakeConfigFile_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    // The tab pages in turn, as in any tabbed window.
    auto tabKeys = [this](const char* name, std::initializer_list<QKeySequence> keys, int step) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcuts(QList<QKeySequence>(keys));
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, step] {
            // NeighbourTab works on 1-based tab numbers; the +1 and -1 convert to and from the tab
            // strip's index.
            TabStrip1_->setCurrentIndex(NeighbourTab(TabStrip1_->currentIndex() + 1, step) - 1);
        });
    };
    tabKeys("NextTabKeys", {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)}, +1);
    tabKeys("PreviousTabKeys",
            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
             QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
            -1);
}

void frmSV21::BuildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char16_t* caption) {
        QAction* a = menu->addAction(Q(caption));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenuBar* bar = menuBar();
    mnuFile_ = Named(bar->addMenu(Q(kMnuFile)), QStringLiteral("mnuFile"));
    mnuNewConfigFile_ = action(mnuFile_, "mnuNewConfigFile", kMnuNewConfigFile);
    mnuOpenConfigFile_ = action(mnuFile_, "mnuOpenConfigFile", kMnuOpenConfigFile);
    mnuOverwriteFile_ = action(mnuFile_, "mnuOverwriteFile", kMnuOverwriteFile);
    mnuMakeConfigFile_ = action(mnuFile_, "mnuMakeConfigFile", kMnuMakeConfigFile);
    mnuReadTransFile_ = action(mnuFile_, "mnuReadTransFile", kMnuReadTransFile);
    mnuRestoreDevice_ = action(mnuFile_, "mnuRestoreDevice", kMnuRestoreDevice);
    mnuVerifyDevice_ = action(mnuFile_, "mnuVerifyDevice", kMnuVerifyDevice);
    mnuPrint_ = action(mnuFile_, "mnuPrint", kMnuPrint);
    mnuExportPdf_ = action(mnuFile_, "mnuExportPdf", kMnuExportPdf);
    // The caption is first built for type A; Form_Load sets it for the actual CurrentType.
    mnuChangeType_ = action(mnuFile_, "mnuChangeType", ChangeTypeCaption(kTypeA).c_str());
    mnuLog_ = action(mnuFile_, "mnuLog", kMnuLog);
    mnuEndOfApp_ = action(mnuFile_, "mnuEndOfApp", kMnuEndOfApp);
    mnuSep1_ = mnuFile_->addSeparator();
    mnuSep1_->setObjectName(QStringLiteral("mnuSep1"));
    // All kMaxRecentFiles entries are created once. RebuildRecentMenu only shows, hides and
    // renames them, and each lambda keeps its own slot number i.
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        mnuFileRef_[i] = mnuFile_->addAction(QString());
        mnuFileRef_[i]->setObjectName(ArrayName("mnuFileRef", i));
        connect(mnuFileRef_[i], &QAction::triggered, this, [this, i] { commands_.FileRef(i); });
    }
    mnuSendData_ = bar->addAction(Q(kMnuSendData));
    mnuSendData_->setObjectName(QStringLiteral("mnuSendData"));
    mnuSelPort_ = bar->addAction(Q(kMnuSelPort));
    mnuSelPort_->setObjectName(QStringLiteral("mnuSelPort"));
    mnuHelp_ = Named(bar->addMenu(Q(kMnuHelp)), QStringLiteral("mnuHelp"));
    mnuViewVersion_ = action(mnuHelp_, "mnuViewVersion", kMnuViewVersion);

    connect(mnuSendData_, &QAction::triggered, this, [this] { StartTransferWizard(false); });
    connect(mnuReadTransFile_, &QAction::triggered, this, [this] {
        // The transfer wizard opens in read mode only when ReadTransFile reports success.
        if (commands_.ReadTransFile()) StartTransferWizard(true);
    });
    connect(mnuRestoreDevice_, &QAction::triggered, this, [this] { StartRestore(this, [this] { commands_.DataWrited(); }); });
    connect(mnuVerifyDevice_, &QAction::triggered, this, [this] { StartVerify(this, [this] { commands_.DataWrited(); }); });
    connect(mnuPrint_, &QAction::triggered, this, [this] { PrintSettingsSheet(this); });
    connect(mnuExportPdf_, &QAction::triggered, this, [] { ExportSettingsSheetPdf(); });
    connect(mnuSelPort_, &QAction::triggered, this, [this] { ShowPortSelection(this); });
    connect(mnuLog_, &QAction::triggered, this, [this] { ShowPortMonitor(this); });

    connect(mnuNewConfigFile_, &QAction::triggered, this, [this] { commands_.NewConfigFile(); });
    connect(mnuOpenConfigFile_, &QAction::triggered, this, [this] { commands_.OpenConfigFile(); });
    connect(mnuOverwriteFile_, &QAction::triggered, this, [this] { commands_.OverwriteFile(); });
    connect(mnuMakeConfigFile_, &QAction::triggered, this, [this] { commands_.MakeConfigFile(); });
    connect(mnuChangeType_, &QAction::triggered, this, [this] { commands_.ChangeType(); });
    connect(mnuEndOfApp_, &QAction::triggered, this, &frmSV21::mnuEndOfApp_Click);
    connect(mnuViewVersion_, &QAction::triggered, this, [this] { frmAbout::Open(this); });
}

void frmSV21::Form_Load() {
    // Any type other than A or D falls back to A.
    if (CurrentType != kTypeA && CurrentType != kTypeD) CurrentType = kTypeA;
    // Keeps RefreshScreen idle until the window is fully loaded; it becomes true again at the end
    // of this method.
    screenReady_ = false;
    currentTab_ = 1;
    UpdateTitle();
    // A generic wrapper: a DuError is reported with its number and description, any other
    // std::exception with number 0 and its what() text, and loading continues with the next step.
    auto guarded = [](auto&& step) {
        // A damaged reference data file must not keep the window from opening.
        try {
            step();
        } catch (const DuError& e) {
            ShowErrMsg(e.Number(), e.Description(), kErrorSource, 0);
        } catch (const std::exception& e) {
            ShowErrMsg(0, FromUtf8(e.what()), kErrorSource, 0);
        }
    };
    // One guard covers all three lists, so a throw from the first skips the other two.
    guarded([] {
        LoadCenterLists();
        LoadNumberLists();
        LoadNgNumbers();
    });
    lblProsessMsg_->setText(Q(StartText()));
    guarded([this] {
        cmbMojiLimit_->clear();
        for (const std::u16string& name : LoadMojiLimits()) cmbMojiLimit_->addItem(Q(name));
        // Selects the first limit, or nothing when the reference data gave no limits.
        cmbMojiLimit_->setCurrentIndex(cmbMojiLimit_->count() > 0 ? 0 : -1);
    });
    for (int n = 1; n <= kDestinations; ++n) {
        const CStringList& centres = CurrentCenterList();
        // Shows the first centre of the current list, or an empty label when the list is empty.
        lblMailCenter_[n]->setText(centres.Count() > 0 ? Q(centres.Strings(0)) : QString());
        cmbTelType_[n]->clear();
        for (const std::u16string& t : TelTypeChoiceTexts()) cmbTelType_[n]->addItem(Q(t));
        // Every telephone type combo starts on kTelNotUsed.
        cmbTelType_[n]->setCurrentIndex(kTelNotUsed);
        lblInfo_[n]->setText(Q(DestinationInfoText()));
    }
    mnuChangeType_->setText(Q(ChangeTypeCaption(CurrentType)));
    guarded([this] { commands_.LoadRecentFiles(); });
    // Runs even when loading the recent files failed, so the menu always matches what commands_
    // holds.
    RebuildRecentMenu();
    SetFieldHelp();
    NewSettings();
    ShowSettings();
    screenReady_ = true;
    // Called directly because no tab change arrived through the signal; this disables the other
    // pages and sets currentTab_.
    TabStrip1_Click(TabStrip1_->currentIndex());
}

void frmSV21::SetFieldHelp() {
    for (const FieldHelp& h : FieldHelpTable()) {
        // Table entries whose object name matches no widget are skipped.
        if (auto* w = findChild<QWidget*>(QString::fromStdString(h.objectName))) w->setToolTip(Q(h.text));
    }
    Label5_->setText(Q(DisplaySampleTitle()));
}

void frmSV21::StartTransferWizard(bool readMode) {
    TransferHooks hooks;
    hooks.DataReaded = [this](bool completed) { commands_.DataReaded(completed); };
    hooks.DataWrited = [this] { commands_.DataWrited(); };
    // The transfer receives the check as a callback; it returns true when errors were found.
    StartTransfer(this, readMode, std::move(hooks), [this] { return ValidateSettings(); });
}

void frmSV21::UpdateTitle() { setWindowTitle(Q(WindowTitle(CurrentType, CurrentFilePath))); }

void frmSV21::NewSettings() {
    screenReady_ = false;
    ResetSettings(Settings);
    // Telephone numbers are shown with surrounding spaces trimmed, while the identification code
    // and messages are shown as stored.
    for (int n = 1; n <= kDestinations; ++n) txtTelNum_[n]->setText(Q(Trimmed(Settings.TelNum[n])));
    txtSikibetu_->setText(Q(Settings.IdCode));
    for (int n = 1; n <= kMessages; ++n) txtMessage_[n]->setText(Q(Settings.ContactMessage[n]));
    // Records the fresh settings as the saved state and clears the path, so the title names no
    // file.
    SavedSettings = Settings;
    CurrentFilePath.clear();
    UpdateTitle();
    screenReady_ = true;
}

void frmSV21::ShowSettings() {
    screenReady_ = false;
    const CStringList& centres = CurrentCenterList();
    for (int n = 1; n <= kDestinations; ++n) {
        const int16_t t = Settings.TelType[n];
        // A stored type outside kTelVoice..kTelNotUsed leaves the combo with no selection.
        cmbTelType_[n]->setCurrentIndex(t >= kTelVoice && t <= kTelNotUsed ? t : -1);
        txtTelNum_[n]->setText(Q(Settings.TelNum[n]));
        const int32_t i = FindCenterIndex(centres, Settings.CenterNumber[n]);
        // A centre number not in the current list gives a negative index and an empty label.
        lblMailCenter_[n]->setText(i >= 0 && i < centres.Count() ? Q(centres.Strings(i)) : QString());
    }
    ShowGeneralSettings();
    ShowMessageSettings();
    screenReady_ = true;
    // New settings or another record may leave nothing for the message page to show.
    const int tab = TabAfterSettingsReplaced(TabStrip1_->currentIndex() + 1);
    if (tab != TabStrip1_->currentIndex() + 1) {
        TabStrip1_->setCurrentIndex(tab - 1);  // its handler refreshes the page
        return;
    }
    RefreshScreen();
}

void frmSV21::RefreshScreen() {
    // Also guards against re-entry: while the Apply functions fill widgets, their signals reach
    // this method and return at once.
    if (!screenReady_) return;
    screenReady_ = false;
    mnuChangeType_->setText(Q(ChangeTypeCaption(CurrentType)));
    switch (TabStrip1_->currentIndex() + 1) {
        case 1:
            ApplyDestinationPage(ComputeDestinationPage());
            break;
        case 2:
            ApplyGeneralPage(ComputeGeneralPage());
            break;
        case 3:
            // The message page is computed for currentMessageIndex_, which starts at 0.
            ApplyMessagePage(ComputeMessagePage(currentMessageIndex_));
            break;
        default:
            break;
    }
    // The version label is updated on every refresh, whichever page is shown.
    lblVersion_->setText(Q(VersionLabelText(DeviceVersionText)));
    screenReady_ = true;
}

bool frmSV21::ValidateSettings() {
    // The du21r:: qualifier calls the free checking function, not this member of the same name.
    const ValidationResult r = du21r::ValidateSettings(Settings);
    // QPointer turns null if the widget is destroyed before the second focusing, which the check
    // below catches.
    QPointer<QWidget> target;
    // Focus given as the Tab key gives it: a box shows its focus frame with its
    // text selected, a button its focus rectangle, so the user sees where to go.
    auto focusTarget = [this, &target] {
        if (!target || !target->isEnabled() || !target->isVisible()) return;
        setAttribute(Qt::WA_KeyboardFocusChange);
        target->setFocus(Qt::TabFocusReason);
        target->update();
    };
    if (r.HasErrors()) {
        const ValidationError& first = r.errors.front();
        TabStrip1_->setCurrentIndex(first.tab - 1);
        // An error with index 0 or less is looked up by its bare control name, any other by its
        // array member name.
        const QString name = first.index > 0 ? ArrayName(first.control.c_str(), first.index)
                                             : QString::fromStdString(first.control);
        target = findChild<QWidget*>(name);
        // Focus is given now and once more after the error list closes.
        focusTarget();
    }
    // The totals include the identification code and the room for " OFF"; they
    // stay until the message page is recomputed.
    if (r.totalsComputed)
        for (int n = 1; n <= kMessages; ++n) lblMojiSuu_[n]->setText(QString::number(r.messageTotals[n]));
    const bool errors = ShowValidationErrors(r);
    // The list of errors took the focus while it was shown.
    focusTarget();
    return errors;
}

int32_t frmSV21::MessageLength(const std::u16string& text) const { return du21r::MessageLength(text); }

void frmSV21::TabStrip1_Click(int index) {
    // DecideTab gets the 1-based tab asked for and the tab last shown, and may refuse the change.
    const TabDecision d = DecideTab(index + 1, currentTab_);
    if (d.refused) {
        MsgBox(kTab3RefusedText);
        // Selecting the previous tab again runs this handler for it.
        TabStrip1_->setCurrentIndex(d.tab - 1);
        return;
    }
    // Only the page being shown stays enabled.
    for (int k = 0; k < 3; ++k) SetEnabledIf(Picture1_[k], k == d.tab - 1);
    pages_->setCurrentIndex(d.tab - 1);
    // Updated before the refresh, which itself switches on the tab strip's index.
    currentTab_ = d.tab;
    RefreshScreen();
}

void frmSV21::SetBoxText(QLineEdit* box, const std::u16string& text) {
    box->setText(Q(text));
    // setText alone does not emit textEdited, so the signal is raised by hand to run the handler
    // that typing runs.
    emit box->textEdited(box->text());
}

void frmSV21::mnuEndOfApp_Click() {
    // The close raised here is not spontaneous, so closeEvent passes kCloseByCode.
    if (EndCommand(*this)) close();
}

void frmSV21::RebuildRecentMenu() {
    const std::vector<std::u16string> captions = commands_.RecentMenuCaptions();
    // The separator is hidden when there are no recent files.
    mnuSep1_->setVisible(!captions.empty());
    for (int i = 0; i < kMaxRecentFiles; ++i) {
        const bool shown = i < static_cast<int>(captions.size());
        mnuFileRef_[i]->setVisible(shown);
        // Slots beyond the number of captions are hidden and their text cleared.
        mnuFileRef_[i]->setText(shown ? Q(captions[i]) : QString());
    }
}

void frmSV21::UnloadHiddenLogWindow() {
    // An empty function is skipped.
    if (unloadLogWindow) unloadLogWindow();
}

void frmSV21::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first layout after showing sizes the window for the height its
    // wrapped labels want at the narrowest width; at its own width it needs
    // less, so it takes its own size again once that layout is done and a
    // 1024 x 768 screen keeps room for the frame.
    if (!shownOnce_) {
        shownOnce_ = true;
        // A zero timeout runs after the pending layout pass in the event loop, which is when the
        // window may take its own size again.
        QTimer::singleShot(0, this, [this] { resize(kInitialSize); });
    }
}

void frmSV21::closeEvent(QCloseEvent* event) {
    // A close from the frame or the system menu arrives as a spontaneous event.
    const int reason = event->spontaneous() ? kCloseFromFrame : kCloseByCode;
    // A true answer keeps the window open by ignoring the event.
    if (MainWindowCloseRequest(*this, reason))
        event->ignore();
    else
        event->accept();
}

bool frmSV21::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Only focus entering a message box is handled, reported with its 1-based number; every
        // event still goes on to the base filter.
        for (int n = 1; n <= kMessages; ++n)
            if (watched == txtMessage_[n]) txtMessage_GotFocus(n);
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace du21r
