/*
 * Builds the wizard's Japanese labels and messages by joining fixed pieces, with CR LF between
 * lines for the multi-line labels. Each function returns a new string; none of them depends on
 * state other than its arguments.
 */
#include "link/wizard_texts.h"

#include "core/device_settings.h"

namespace du21r {
namespace {

// The line break used in every multi-line label.
constexpr char16_t kCrLf[] = u"\r\n";

}  // namespace

// Converts the chosen constant to a string each call.
std::u16string WizardCaption(bool readMode) { return readMode ? kWizardCaptionRead : kWizardCaptionWrite; }

// Only kTypeA selects "21NA"; every other type value, including unknown ones, selects "21ND". The
// read-mode and write-mode particles differ only in the direction of the transfer.
std::u16string WizardMainMessage(int16_t type, bool readMode) {
    std::u16string model = type == kTypeA ? u"Sentovarin 21NA" : u"Sentovarin 21ND";
    return model + (readMode ? u" から設定内容を転送します。" : u" に設定内容を転送します。") +
           u"画面の指示に従って作業をしてください。" + kCrLf + u"作業を中止するときは [ｷｬﾝｾﾙ] ボタンをクリックし" +
           u"てください。";
}

// Adjacent pieces are joined without separators, so a phrase split across two literals reads as
// one.
std::u16string WizardStep1Message() {
    return std::u16string(u"本体の電源スイッチ(POWER)をOFFにします。") + kCrLf +
           u"入力信号線やモジュラープラグ、携帯電話機のプラグ" + u"を本体に接続している場合は外します。" + kCrLf +
           u"次に、ＡＣアダプタをコンセントに差し込み、ＤＣプ" + u"ラグを本体に差し込みます。" + kCrLf +
           u"本体とパソコンを通信ケーブルで接続します。" + kCrLf + u"本体の設定スイッチ(WRITE)をONにします。" +
           u"準備が出来たら、[次へ] のボタンをクリックしてください。";
}

std::u16string WizardStep2Message() {
    return std::u16string(u"本体の電源スイッチ(POWER)をONにします。") + kCrLf +
           u"ONにすると、すぐに設定内容の転送が始まります";
}

std::u16string WizardStep3Message() {
    return std::u16string(u"設定内容の転送が終了しました。") + kCrLf + u"本体の電源スイッチ(POWER)と設定スイッ" +
           u"チ(WRITE)をOFFにして下さい。" + kCrLf + u"次に、本体から通信ケーブルを抜いてから" +
           u"[次へ]をクリックして下さい。";
}

std::u16string WizardFailureMessage() {
    return std::u16string(u"設定内容の転送が失敗しました。") + kCrLf + u"[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて" +
           u"下さい。";
}

std::u16string WizardFailureBottom() {
    return std::u16string(u"通信ケーブル、通信ポート番号、ＡＣアダプターを確認して") + u"下さい。";
}

// The read text has two lines; the write text has four, the last being the same return
// instruction.
std::u16string WizardClosingMessage(bool readMode) {
    if (readMode)
        return std::u16string(u"転送は正常に終了しました。") + kCrLf + u"[閉じる]ボタンをクリックすると設定画面に戻ります。";
    return std::u16string(u"設定は正常に終了しました。") + kCrLf +
           u"設定された内容を実際に動作させて、確認した後でご利用下さい。" + kCrLf +
           u"また、本体の取り付けは取扱説明書をご覧下さい。" + kCrLf +
           u"[閉じる]ボタンをクリックすると設定画面に戻ります。";
}

// Shown by Load in a message box when a fixed port fails its check.
std::u16string WizardPortBusyMessage() {
    return std::u16string(u"選択されているポートは使用中、もしくは使用できません。") + kCrLf +
           u"他のアプリケーションでご使用の場合は、別のポ" + u"ートを選択するかアプリケーションを終了して下さい。" +
           kCrLf + u"この設定ソフトのみをご使用の場合は、もう一度" + u"ポートを選択し直してみて下さい。";
}

}  // namespace du21r
