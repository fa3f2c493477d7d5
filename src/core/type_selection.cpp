/*
 * Supplies the texts of the type selection window and turns each of its commands into a change of
 * application state. HandleSelection sets the global CurrentType for a model choice and reports
 * which main window to open; quitting and closing from the frame both request the end of the
 * application.
 */
#include "core/type_selection.h"

#include "core/device_settings.h"

namespace du21r {

TypeSelectionTexts SelectionWindowTexts() {
    TypeSelectionTexts t;
    t.lblSelTypeMsg = std::u16string(u"これから設定を行う機種のボタンをクリックして下さい。") + u"\r\n" +
                      u"本ソフトを終了する場合は、[設定ソフトを終了]をクリックして下さい。";
    t.cmdSV21A = ModelName(kTypeA) + u" の設定";
    t.lblSV21AMsg = u"アナログ電話回線に接続して通報するタイプです。";
    t.cmdSV21D = ModelName(kTypeD) + u" の設定";
    t.lblSV21DMsg = u"デジタル携帯電話機に接続して通報するタイプです。";
    t.cmdOk = kSelTypeQuitCaption;
    return t;
}

SelectionOutcome HandleSelection(SelectionCommand command) {
    SelectionOutcome outcome;
    switch (command) {
        case SelectionCommand::ChooseA:
            CurrentType = kTypeA;
            outcome.openType = kTypeA;
            break;
        case SelectionCommand::ChooseD:
            CurrentType = kTypeD;
            outcome.openType = kTypeD;
            break;
        // Both commands share one branch and leave openType at 0, so no main window is requested.
        case SelectionCommand::Quit:
        case SelectionCommand::CloseFromFrame:
            outcome.endApplication = true;
            break;
    }
    return outcome;
}

}  // namespace du21r
