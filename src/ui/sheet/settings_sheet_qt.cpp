/*
 * Turns a SettingsSheet into HTML and lays it out with QTextDocument on paged devices.
 * RenderSettingsSheet fixes the page and font, then prints. WriteSettingsSheetPdf renders into
 * memory first and hands the finished bytes to ReplaceFileAtomically, so the target file is
 * touched only after rendering succeeded.
 */
#include "ui/sheet/settings_sheet_qt.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextDocument>

#include "support/api_error.h"
#include "support/atomic_file.h"
#include "support/win_error_texts.h"
#include "text/cp932.h"

namespace du21r {
namespace {

QString Q(const std::u16string& text) { return QString::fromStdU16String(text); }

// Escaping runs before newlines become <br>, so the inserted tags are not escaped themselves;
// "a<b\nc" becomes "a&lt;b<br>c".
QString Cell(const std::u16string& text) { return Q(text).toHtmlEscaped().replace(QLatin1Char('\n'), "<br>"); }

// A Japanese font the PDF embeds with a text layer that reads back: Noto Sans
// Mono CJK JP when installed (the proportional Noto faces give some digits
// glyphs that the PDF's text layer cannot name), else Noto Sans CJK JP, else
// the first family that writes Japanese.
QFont SheetFont() {
    const QStringList families = QFontDatabase::families(QFontDatabase::Japanese);
    QString family;
    // The wanted names are tried in order and the search stops at the first one found, so the mono
    // face wins whenever both are installed.
    for (const char* wanted : {"Noto Sans Mono CJK JP", "Noto Sans CJK JP"}) {
        for (const QString& f : families)
            if (f == QLatin1String(wanted)) family = f;
        if (!family.isEmpty()) break;
    }
    // With no Japanese family at all, family stays empty and QFont falls back to its default
    // family.
    if (family.isEmpty() && !families.isEmpty()) family = families.front();
    QFont font(family);
    font.setPointSizeF(9);
    return font;
}

}  // namespace

QString SettingsSheetHtml(const SettingsSheet& sheet) {
    QString html = QStringLiteral(
        "<html><head><style>"
        "h1 { font-size: 15pt; margin-bottom: 6pt; }"
        "h2 { font-size: 11pt; margin-top: 10pt; margin-bottom: 3pt; }"
        "table.grid { border-collapse: collapse; }"
        "table.grid th { background-color: #e8e8e8; font-weight: normal; }"
        "td, th { padding: 2pt 4pt; }"
        "</style></head><body>");
    // Header rows form a borderless table of label and value.
    html += "<h1>" + Cell(sheet.title) + "</h1><table>";
    for (const auto& [label, value] : sheet.header)
        html += "<tr><td>" + Cell(label) + "</td><td>" + Cell(value) + "</td></tr>";
    html += "</table>";
    for (const auto& t : sheet.tables) {
        html += "<h2>" + Cell(t.heading) + "</h2>";
        html += "<table class=\"grid\" border=\"1\" cellspacing=\"0\" width=\"100%\"><tr>";
        for (const auto& c : t.columns) html += "<th>" + Cell(c) + "</th>";
        html += "</tr>";
        for (const auto& row : t.rows) {
            html += "<tr>";
            for (const auto& c : row) html += "<td>" + Cell(c) + "</td>";
            html += "</tr>";
        }
        html += "</table>";
    }
    // A spacer, then one row per signature: a 34-pixel-high cell whose bottom border is the line
    // to sign on, with the label resting on it.
    html += "<p style=\"margin-top: 24pt;\"></p><table width=\"100%\" cellspacing=\"0\">";
    for (const auto& s : sheet.signatures)
        html += "<tr><td height=\"34\" style=\"border-bottom: 1px solid black;\" valign=\"bottom\">" + Cell(s) +
                "</td></tr>";
    html += "</table></body></html>";
    return html;
}

bool RenderSettingsSheet(const SettingsSheet& sheet, QPagedPaintDevice& device) {
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QTextDocument doc;
    doc.setDefaultFont(SheetFont());
    doc.setHtml(SettingsSheetHtml(sheet));
    doc.print(&device);
    // Success means the laid-out document has at least one page.
    return doc.pageCount() > 0;
}

bool WriteSettingsSheetPdf(const SettingsSheet& sheet, const std::string& path, std::string& error) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("DU21R"));
        writer.setTitle(Q(sheet.title));
        writer.setResolution(300);
        if (!RenderSettingsSheet(sheet, writer)) {
            // A failed render returns before any file is touched.
            error = path + ": the PDF cannot be made";
            return false;
        }
    }
    int err = 0;
    // On failure err holds an errno value, mapped to a Windows error code and then to its message
    // text in UTF-8.
    if (!ReplaceFileAtomically(path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &err)) {
        error = path + ": " + ToUtf8(WinErrorText(WindowsErrorFromErrno(err)));
        return false;
    }
    return true;
}

}  // namespace du21r
