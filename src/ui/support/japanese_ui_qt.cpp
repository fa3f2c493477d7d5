#include "ui/support/japanese_ui_qt.h"

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace du21r {
namespace {

// Gothic (sans-serif) faces, as the device's software has always used.
constexpr const char* kPreferred[] = {"Noto Sans CJK JP", "Noto Sans JP", "IPAexGothic",
                                      "IPAGothic",        "TakaoGothic",  "VL Gothic"};

// One question to fontconfig: the face it would draw Japanese text with, the
// preferred families first. Listing every family instead would load the whole
// font database before the first window could be shown.
QString MatchJapaneseFamily() {
    if (!FcInit()) return {};
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) return {};
    for (const char* family : kPreferred) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcLangSet* japanese = FcLangSetCreate();
    FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, japanese);
    FcLangSetDestroy(japanese);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    QString family;
    if (match != nullptr) {
        // The best match may still be a face without Japanese (when none is
        // installed): that counts as none.
        FcLangSet* langs = nullptr;
        FcChar8* name = nullptr;
        if (FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual &&
            FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch) {
            family = QString::fromUtf8(reinterpret_cast<const char*>(name));
        }
        FcPatternDestroy(match);
    }
    return family;
}

}  // namespace

QString JapaneseFontFamily() {
    static const QString family = MatchJapaneseFamily();
    return family;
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
