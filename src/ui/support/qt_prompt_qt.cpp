#include "ui/support/qt_prompt_qt.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

namespace du21r {
namespace {

QString Q(const std::u16string& s) {
    // The system's texts break lines with CR LF; a message box wants LF alone.
    return QString::fromStdU16String(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QMessageBox::Icon IconOf(PromptIcon icon) {
    switch (icon) {
        case PromptIcon::Information:
            return QMessageBox::Information;
        case PromptIcon::Exclamation:
            return QMessageBox::Warning;
        case PromptIcon::Question:
            return QMessageBox::Question;
        case PromptIcon::Critical:
            return QMessageBox::Critical;
        case PromptIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons ButtonsOf(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::OK:
            return QMessageBox::Ok;
        case PromptButtons::OKCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case PromptButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case PromptButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case PromptButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
        case PromptButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
    }
    return QMessageBox::Ok;
}

// The button a box closed from its frame answers with, as on the system the
// tool comes from: Cancel where there is one, otherwise the only button.
PromptAnswer EscapeAnswer(PromptButtons buttons) {
    switch (buttons) {
        case PromptButtons::OK:
            return PromptAnswer::OK;
        case PromptButtons::YesNo:
            return PromptAnswer::No;
        case PromptButtons::AbortRetryIgnore:
            return PromptAnswer::Abort;
        default:
            return PromptAnswer::Cancel;
    }
}

// "設定ファイル (*.INI)|*.INI" → "設定ファイル (*.INI *.ini)": file names on
// this system are case-sensitive, settings files come in either case.
QString NameFilter(const std::u16string& filter) {
    const QString f = QString::fromStdU16String(filter);
    const int bar = f.indexOf(QLatin1Char('|'));
    if (bar < 0) return f;
    const QString name = f.left(bar);
    const QStringList patterns = f.mid(bar + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList all;
    for (const QString& p : patterns) {
        all << p;
        if (p.toLower() != p) all << p.toLower();
    }
    QString shown = name;
    const int paren = shown.indexOf(QLatin1Char('('));
    if (paren >= 0) shown = shown.left(paren).trimmed();
    return shown + QStringLiteral(" (") + all.join(QLatin1Char(' ')) + QLatin1Char(')');
}

std::optional<std::string> RunDialog(const FileDialogRequest& r, bool saving) {
    QFileDialog dlg(QApplication::activeWindow(), QString::fromStdU16String(r.title));
    dlg.setNameFilter(NameFilter(r.filter));
    dlg.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The settings file writer asks its own overwrite question.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    QString ext = QString::fromStdU16String(r.defaultExt);
    ext.remove(QLatin1Char('*')).remove(QLatin1Char('.'));
    if (!ext.isEmpty()) dlg.setDefaultSuffix(ext);
    if (!r.initialPath.empty()) {
        // The folder first, then the name in it: every kind of file dialog
        // then opens where the current file is, with its name filled in.
        const QFileInfo initial(QString::fromStdString(r.initialPath));
        if (initial.absoluteDir().exists()) dlg.setDirectory(initial.absolutePath());
        dlg.selectFile(initial.fileName());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first().toStdString();
}

}  // namespace

PromptAnswer QtPrompt::Ask(PromptIcon icon, PromptButtons buttons, const std::u16string& title,
                           const std::u16string& text) {
    QMessageBox box(IconOf(icon), Q(title), Q(text), ButtonsOf(buttons), QApplication::activeWindow());
    switch (box.exec()) {
        case QMessageBox::Ok:
            return PromptAnswer::OK;
        case QMessageBox::Cancel:
            return PromptAnswer::Cancel;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        case QMessageBox::Retry:
            return PromptAnswer::Retry;
        case QMessageBox::Abort:
            return PromptAnswer::Abort;
        case QMessageBox::Ignore:
            return PromptAnswer::Ignore;
        default:
            return EscapeAnswer(buttons);
    }
}

std::optional<std::string> QtPrompt::OpenFileName(const FileDialogRequest& request) {
    return RunDialog(request, false);
}

std::optional<std::string> QtPrompt::SaveFileName(const FileDialogRequest& request) {
    return RunDialog(request, true);
}

}  // namespace du21r
