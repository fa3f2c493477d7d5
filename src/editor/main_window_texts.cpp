/*
 * Produces the fixed captions and messages of the main window's controls. These range from
 * index-based helpers for numbered control arrays to the window title, which is built from the
 * current type and the file path. Numbers inside captions are full-width digits, made by
 * offsetting from the full-width zero. Texts of several lines join them with CR LF.
 */
#include "editor/main_window_texts.h"

#include "core/device_settings.h"
#include "text/cp932.h"

namespace du21r {
namespace {

// Meant for a single digit 0..9: for example, 3 gives '０' + 3 = '３'. A value of 10 or more does
// not become two digits.
std::u16string FullWidthDigit(int d) { return std::u16string(1, static_cast<char16_t>(u'０' + d)); }

const std::u16string kCrLf = u"\r\n";

}  // namespace

const std::array<std::u16string, 4>& TelTypeChoiceTexts() {
    static const std::array<std::u16string, 4> texts = {
        u"一般電話機、携帯、ＰＨＳ等（録音した音声で通報）",
        u"携帯メール（携帯電話に文字メッセージで通報）",
        u"タダ電通報（呼出音を鳴らし電話を切ります）",
        u"(設定しない)",
    };
    return texts;
}

std::u16string DestinationInfoText() {
    return std::u16string(u"↑通報先の種類を選択して下さい。") + kCrLf +
           u"１）一般電話機、携帯、ＰＨＳ等（録音した音声で通報）" + kCrLf +
           u"２）携帯メール（携帯電話に文字メッセージで通報）" + kCrLf +
           u"３）タダ電通報（呼出音を鳴らし電話を切ります）";
}

std::u16string DestinationFrameCaption(int n) { return u"通報先" + FullWidthDigit(n); }

// Tabs 1 and 2 have their own captions; any other value, 0 or 3 included, gets the message-editing
// caption.
std::u16string TabCaption(int tab) {
    switch (tab) {
        case 1:
            return u"通報先の設定";
        case 2:
            return u"全体の設定";
        default:
            return u"送信メッセージ編集";
    }
}

// Index 0 is automatic detection and 1 is push. Every other index, not only 2, shows the dial-line
// caption.
std::u16string CircuitCaption(int index) {
    switch (index) {
        case 0:
            return u"自動判定";
        case 1:
            return u"プッシュ回線";
        default:
            return u"ダイヤル回線";
    }
}

std::u16string ChatterLabelCaption(int n) { return u"入力" + FullWidthDigit(n); }

std::u16string CommandLabelCaption(int n) {
    // Worked example: n = 6 gives output (5 % 4) + 1 = 2 and, being in 5..8, the OFF caption for
    // output ２. n = 11 gives output 3 with the pulse caption.
    const int output = (n - 1) % 4 + 1;
    if (n <= 4) return u"出力" + FullWidthDigit(output) + u" ON";
    if (n <= 8) return u"出力" + FullWidthDigit(output) + u" OFF";
    return u"パルス出力" + FullWidthDigit(output);
}

std::u16string CommandHelpCaption(int index) {
    switch (index) {
        case 0:
            return u"出力信号をONにする為のコマンドを数字４桁で設定します";
        case 1:
            return u"出力信号をOFFにする為のコマンドを数字４桁で設定します";
        default:
            return u"パルス信号を出力する為のコマンドを４桁で設定します";
    }
}

std::u16string ClearCallCaption(int k) {
    switch (k) {
        case 1:
            return u"全ての入力信号が解除になると解除呼出を行います";
        case 2:
            return u"各入力信号が解除する度に解除呼出を行います";
        default:
            return u"解除呼出を行わない";
    }
}

std::u16string InputTypeCaption(int n) { return u"入力信号" + FullWidthDigit(n); }

// 0 is the ID code, 1..8 are inputs, 9 is all-clear and 10 is power failure. Every value above 10
// gets the power-restored caption.
std::u16string MessageLabelCaption(int n) {
    if (n == 0) return kIdCodeCaption;
    if (n <= 8) return u"入力信号" + FullWidthDigit(n);
    if (n == 9) return u"全解除";
    if (n == 10) return u"停電";
    return u"復電";
}

// Any type other than kTypeA gets the digital-line title. An empty path gives the untitled prefix;
// otherwise the path, converted from UTF-8, is put before the title.
std::u16string WindowTitle(int16_t currentType, const std::string& filePath) {
    std::u16string title = u"非常通報装置";
    title += u" ";
    if (currentType == kTypeA) {
        title += u"Sentovarin 21NA";
        title += u"の設定(アナログ回線タイプ)";
    } else {
        title += u"Sentovarin 21ND";
        title += u"の設定(デジタル回線タイプ)";
    }
    if (filePath.empty()) return u"(無題) - " + title;
    return FromUtf8(filePath) + u" - " + title;
}

std::u16string VersionLabelText(const std::u16string& deviceVersionText) {
    // An empty version text shows question-mark placeholders. Each second question mark is escaped
    // so that no two in a row can form a trigraph such as the one ending in a slash.
    return std::u16string(u"本体バージョン ") +
           (deviceVersionText.empty() ? u"?\?\?/?\?\?" : deviceVersionText);
}

std::u16string StartText() {
    std::u16string s;
    s += u"このプログラムでは、";
    s += u"非常通報装置";
    s += u"(";
    s += u"Sentovarin 21V";
    s += u")の";
    s += u"動作設定を行います。";
    s += u"設定の前に、";
    s += u"Sentovarin 21V";
    s += u" 本体、";
    s += u"ＡＣアダプター、通信ケーブルを準備して下さい。";
    s += kCrLf;
    s += u"設定の手順：１．この画面の設定項目を入力、選択します。";
    s += kCrLf;
    s += u"　　　　　　２．画面上部のメニューから[通信ポート設定";
    s += u"(O)]を選択して通信ポートを決定します。";
    s += kCrLf;
    s += u"　　　　　　３．メニューから[設定データ転送(R)]を選択";
    s += u"します。";
    s += kCrLf;
    s += u"注意：各入力ボックスの左右横枠内に表示される文字が赤色";
    s += u"の場合は、使用できない文字か桁数オーバーの文字です。";
    return s;
}

// The note is built to match the per-input clear call. That option appends a space and OFF or ON
// to each message, so four characters fewer are left under the character limit.
std::u16string ClearCallNoticeText() {
    return std::u16string(u"[各入力信号が解除する度に解除呼出を行います]を選択すると、") + kCrLf +
           u"メッセージの末尾に空白1文字とOFFかONのメッセージが" + kCrLf + u"追加されます。" + kCrLf + kCrLf +
           u"[文字数制限]で設定された桁数から４桁少ないものがメッセージ" + kCrLf +
           u"の最大文字数になりますので注意してください。";
}

}  // namespace du21r
