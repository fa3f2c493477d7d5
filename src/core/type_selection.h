// Rules of the type selection window frmSelSVType: its texts and what each of
// its buttons does to the application state.
#pragma once

#include <cstdint>
#include <string>

namespace du21r {

inline constexpr char16_t kSelTypeCaption[] = u"設定機種の選択";
inline constexpr char16_t kSelTypeQuitCaption[] = u"設定ソフトを終了";

// Texts set when the window loads.
struct TypeSelectionTexts {
    std::u16string lblSelTypeMsg;
    std::u16string cmdSV21A;
    std::u16string lblSV21AMsg;
    std::u16string cmdSV21D;
    std::u16string lblSV21DMsg;
    std::u16string cmdOk;
};
TypeSelectionTexts SelectionWindowTexts();

// What the user did in the selection window.
enum class SelectionCommand {
    ChooseA,        // cmdSV21A
    ChooseD,        // cmdSV21D
    Quit,           // cmdOk ("設定ソフトを終了")
    CloseFromFrame  // the window closed from its frame before a type was chosen
};

struct SelectionOutcome {
    int16_t openType = 0;         // type of the main window to open; 0 for none
    bool endApplication = false;  // EndApplication before the window unloads
};

// Sets CurrentType for a choice. Closing the window from its frame ends the
// application like the quit button, so the process never lingers with only
// the hidden window loaded.
SelectionOutcome HandleSelection(SelectionCommand command);

}  // namespace du21r
