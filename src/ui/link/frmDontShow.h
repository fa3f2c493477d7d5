// frmDontShow: the hidden window ("非表示用フォーム") holding the record of the
// last transfer. It is loaded invisibly at start-up and shown only on request
// (Ctrl+Shift+D in the transfer wizard); it views the transfer log logic
// (link/transfer_log.h): the status lines, the system log lines kept in memory,
// the settings report and the chart of the recorded-voice lengths.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/device_settings.h"
#include "link/transfer_history.h"
#include "link/transfer_log.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace du21r {

// How many of the newest transfer history lines the window shows.
inline constexpr size_t kHistoryLinesShown = 20;

// Picture1: bar chart of the 16 recorded-voice lengths.
class VoiceLengthChart : public QWidget {
    Q_OBJECT
public:
    explicit VoiceLengthChart(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class frmDontShow : public QWidget, private TransferLogObserver {
    Q_OBJECT
public:
    explicit frmDontShow(QWidget* parent = nullptr);
    ~frmDontShow() override;

    // Builds the settings report ("送信コード") for the working settings again.
    void RefreshSettingsReport();
    // Shows the last lines of the transfer history again (txtHistory).
    void RefreshHistory();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnStatusLine(const std::u16string& line) override;
    void OnStatusCleared() override;
    void OnVoiceLengths(const std::array<int32_t, kVoiceSlots>& lengths) override;
    void OnSystemLogRefresh() override;

    // What the last report was built from, and whether it could be built: a
    // report that failed (and told the user) is not retried for the same
    // settings on every activation, since the box itself reactivates the window.
    struct ReportSource {
        DeviceSettings settings;
        int16_t type;
        int16_t version;
        bool operator==(const ReportSource&) const = default;
    };
    std::optional<ReportSource> failedReport_;
    bool buildingReport_ = false;
    bool reportFontSet_ = false;

    VoiceLengthChart* Picture1_;
    QPlainTextEdit* txtSendValue_;
    QPlainTextEdit* txtLog_;
    QPlainTextEdit* txtComuniStatus_;
    QPlainTextEdit* txtHistory_;
    QPushButton* cmdDelComuniMemo_;
    QPushButton* cmdClose_;
};

// The one instance: loaded (not shown) on first use.
frmDontShow& LoadDontShow();
// The instance when loaded, else null.
frmDontShow* DontShowIfLoaded();
// EndApplication: unloads the window (it is shown no more, its boxes go).
void UnloadDontShow();
// Shows the window, not modal, loading it first when needed.
void ShowDontShow();
// Ctrl+Shift+D in `window` shows the hidden window.
void InstallDontShowShortcut(QWidget* window);

}  // namespace du21r
