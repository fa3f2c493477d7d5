// Makes the desktop application look right to a Japanese user: a Japanese
// font for every window (so kana and kanji take Japanese glyph forms, not the
// Chinese ones a fallback may pick) and Qt's own Japanese texts on standard
// buttons and file dialogs when the translations are installed.
#pragma once

class QApplication;
class QString;

namespace du21r {

// Call once, right after the QApplication is created.
void PrepareJapaneseUi(QApplication& app);

// The Japanese font family chosen, or an empty string when no installed face
// covers Japanese. Cheap: one fontconfig match, remembered for the process.
QString JapaneseFontFamily();

}  // namespace du21r
