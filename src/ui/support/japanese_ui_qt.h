// Makes the desktop application look right to a Japanese user: a Japanese
// font for every window (so kana and kanji take Japanese glyph forms, not the
// Chinese ones a fallback may pick) and Qt's own Japanese texts on standard
// buttons and file dialogs when the translations are installed.
#pragma once

class QApplication;
class QFont;
class QString;

namespace du21r {

// Call once, right after the QApplication is created.
void PrepareJapaneseUi(QApplication& app);

// The Japanese font family chosen, or an empty string when no installed face
// covers Japanese. Cheap: one fontconfig match, remembered for the process.
QString JapaneseFontFamily();

// True when `font`, itself or through the fonts the system falls back to, has
// glyphs for Japanese text. Asks only about two characters, so it costs
// nothing when the font has them.
bool CanShowJapanese(const QFont& font);

}  // namespace du21r
