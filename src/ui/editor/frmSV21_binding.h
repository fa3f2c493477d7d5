// Helpers the pages of the main settings window (frmSV21) share when they bind
// their controls: texts for Qt, marker colours, visibility and the names of
// control arrays. Used by frmSV21*.cpp only.
#pragma once

#include <QApplication>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <string>

#include "editor/main_window_texts.h"
#include "editor/screen_rules.h"
#include "text/cp932.h"

namespace du21r::sv21 {

inline QString Q(const std::u16string& s) {
    // Labels break lines at LF; the system's texts carry CR LF.
    return QString::fromStdU16String(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
inline QString Q(const char16_t* s) { return Q(std::u16string(s)); }
inline std::u16string U(const QString& s) { return s.toStdU16String(); }

// The text of a box as the user typed or pasted it, with the lookalikes that
// Linux input gives turned into their code page 932 forms; the box then shows
// what is stored. The mapping keeps the length, so the cursor stays put.
inline std::u16string Entered(QLineEdit* box, const QString& typed) {
    const std::u16string text = MapCp932Lookalikes(U(typed));
    if (text != U(typed)) {
        const int cursor = box->cursorPosition();
        box->setText(QString::fromStdU16String(text));
        box->setCursorPosition(cursor);
    }
    return text;
}

inline QColor ColorOf(Ink ink) {
    switch (ink) {
        case Ink::ButtonText:
            return QApplication::palette().color(QPalette::ButtonText);
        case Ink::GreyText:
            return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
        default: {
            const Rgb c = RgbOf(ink);
            return QColor(c.r, c.g, c.b);
        }
    }
}

inline void SetInk(QLabel* label, Ink ink) {
    // The marker colours the label while it is enabled; a disabled label keeps
    // the grey of its disabled look.
    const QColor c = ColorOf(ink);
    if (label->palette().color(QPalette::Active, QPalette::WindowText) == c &&
        label->palette().color(QPalette::Inactive, QPalette::WindowText) == c)
        return;
    QPalette p = label->palette();
    p.setColor(QPalette::Active, QPalette::WindowText, c);
    p.setColor(QPalette::Inactive, QPalette::WindowText, c);
    label->setPalette(p);
}

inline void SetBold(QWidget* w, bool bold) {
    if (w->font().bold() == bold) return;
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

inline void SetShown(QWidget* w, bool shown) {
    if (w->isHidden() == shown) w->setVisible(shown);
}

inline void SetEnabledIf(QWidget* w, bool enabled) {
    if (w->isEnabled() != enabled) w->setEnabled(enabled);
}

// Caption colour and weight of a destination frame; only the caption changes,
// the controls inside keep their own font and colours.
inline void SetFrameCaption(QGroupBox* box, Ink ink, bool bold) {
    const QColor c = ColorOf(ink);
    const QString sheet =
        QStringLiteral(
            "QGroupBox#%1 { font-weight: %2; border: 1px solid palette(mid); border-radius: 3px;"
            " margin-top: 0.8em; padding-top: 0.4em; }"
            "QGroupBox#%1::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: %3; }")
            .arg(box->objectName(), bold ? QStringLiteral("bold") : QStringLiteral("normal"), c.name());
    if (box->styleSheet() == sheet) return;
    box->setStyleSheet(sheet);
    box->setProperty("captionColor", c);
    box->setProperty("captionBold", bold);
}

template <typename W>
W* Named(W* w, const QString& name) {
    w->setObjectName(name);
    return w;
}

inline QString ArrayName(const char* array, int index) { return QString::fromStdString(ControlName(array, index)); }

inline QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text, bool wrap = false) {
    auto* l = Named(new QLabel(text, parent), name);
    l->setWordWrap(wrap);
    return l;
}

inline std::u16string Trimmed(const std::u16string& s) {
    const size_t b = s.find_first_not_of(u' ');
    if (b == std::u16string::npos) return {};
    const size_t e = s.find_last_not_of(u' ');
    return s.substr(b, e - b + 1);
}

// Drawn in the reports of failures inside a window event.
constexpr char16_t kErrorSource[] = u"frmSV21.";

}  // namespace du21r::sv21
