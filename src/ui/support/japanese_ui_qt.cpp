#include "ui/support/japanese_ui_qt.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace du21r {

QString JapaneseFontFamily() {
    // Gothic (sans-serif) faces, as the device's software has always used.
    static const char* const kPreferred[] = {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic",
                                             "IPAGothic", "TakaoGothic", "VL Gothic"};
    const QStringList installed = QFontDatabase::families();
    for (const char* family : kPreferred) {
        if (installed.contains(QString::fromLatin1(family), Qt::CaseInsensitive)) return QString::fromLatin1(family);
    }
    return {};
}

bool CanShowJapanese(const QFont& font) {
    const QFontMetrics metrics(font);
    // A kana and a kanji of the system's own texts.
    return metrics.inFontUcs4(0x3042) && metrics.inFontUcs4(0x8A2D);
}

void PrepareJapaneseUi(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));

    static QTranslator translator;
    if (translator.isEmpty() &&
        translator.load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(&translator);
    }

    const QString family = JapaneseFontFamily();
    if (!family.isEmpty()) {
        QFont font = QApplication::font();
        font.setFamily(family);
        app.setFont(font);
    }
}

}  // namespace du21r
