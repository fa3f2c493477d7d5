/*
 * Checks the fixed texts of the type-selection window and that HandleSelection turns each command
 * into a type to open, also stored in CurrentType, or into the end of the application.
 */
#include "core/type_selection.h"

#include <gtest/gtest.h>

#include "core/device_settings.h"

namespace du21r {
namespace {

TEST(TypeSelectionTest, WindowTexts) {
    const TypeSelectionTexts t = SelectionWindowTexts();
    EXPECT_EQ(t.lblSelTypeMsg,
              u"これから設定を行う機種のボタンをクリックして下さい。\r\n"
              u"本ソフトを終了する場合は、[設定ソフトを終了]をクリックして下さい。");
    EXPECT_EQ(t.cmdSV21A, u"Sentovarin 21NA の設定");
    EXPECT_EQ(t.lblSV21AMsg, u"アナログ電話回線に接続して通報するタイプです。");
    EXPECT_EQ(t.cmdSV21D, u"Sentovarin 21ND の設定");
    EXPECT_EQ(t.lblSV21DMsg, u"デジタル携帯電話機に接続して通報するタイプです。");
    EXPECT_EQ(t.cmdOk, u"設定ソフトを終了");
}

TEST(TypeSelectionTest, EachCommandSetsTypeOrEnds) {
    struct Case {
        SelectionCommand command;
        int16_t type;
        bool ends;
    };
    // ChooseA gives type 3 and ChooseD type 4. Quit and a close from the frame give 0 and end the
    // application.
    for (const Case c : {Case{SelectionCommand::ChooseA, 3, false}, Case{SelectionCommand::ChooseD, 4, false},
                         Case{SelectionCommand::Quit, 0, true}, Case{SelectionCommand::CloseFromFrame, 0, true}}) {
        // CurrentType is reset before each case so the check sees only the value this command set.
        CurrentType = kTypeNone;
        const SelectionOutcome outcome = HandleSelection(c.command);
        EXPECT_EQ(outcome.openType, c.type);
        EXPECT_EQ(CurrentType, c.type);
        EXPECT_EQ(outcome.endApplication, c.ends);
    }
}

}  // namespace
}  // namespace du21r
