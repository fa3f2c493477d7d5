/*
 * Builds, on first use, the table of tool-tip texts keyed by control object name, and supplies the
 * vertical caption beside the display sample. BuildTable appends entries in the order they are
 * assigned. AddRange gives every member of an index range of a control array the same text and
 * names each member through ControlName.
 */
#include "editor/field_help.h"

namespace du21r {

// The index is joined as it stands, with no check, so ("optCircuit", 0) gives "optCircuit_0".
std::string ControlName(const std::string& array, int index) { return array + "_" + std::to_string(index); }

namespace {

void AddRange(std::vector<FieldHelp>& t, const std::string& array, int from, int to,
              const std::u16string& text) {
    // Both ends of the range are included; a `from` greater than `to` adds nothing.
    for (int i = from; i <= to; ++i) t.push_back({ControlName(array, i), text});
}

std::vector<FieldHelp> BuildTable() {
    std::vector<FieldHelp> t;
    t.push_back({"lblVersion", u"設定を読み書きした時に得られる本体のチップバージョンを表示します"});
    AddRange(t, "cmbTelType", 1, 6, u"通報先の種類を選択します");
    AddRange(t, "txtTelNum", 1, 6,
             std::u16string(u"市外局番から電話番号を入力します。ﾌﾟｯｼｭ回線は、'#'、'*'も") +
                 u"使用できます。'-'(ﾊｲﾌﾝ)は入力不要です");
    AddRange(t, "cmdCenter", 1, 6, u"通報先の携帯メールセンターを選択するダイアログを表示します");
    AddRange(t, "lblMailCenter", 1, 6, u"現在選択されている携帯メールセンターが表示されます");
    AddRange(t, "optMustCall", 1, 6, u"必ず通報します");
    AddRange(t, "optAnyOne", 1, 6, u"何所か１ヵ所に通報できたら終了します");
    AddRange(t, "cmdOuter", 1, 6,
             std::u16string(u"ＰＢＸシステム等で、外線発信をする必要があるときは、その番号を選択します。") +
                 u"必要ない場合は「なし」を選択します");
    t.push_back({ControlName("optClearCallType", 1),
                 std::u16string(u"入力「有り」の通報が完了した後、全入力が「無し」になった時、") +
                     u"ﾒｰﾙの場合は全解除ﾒｯｾｰｼﾞ、音声の場合は音声ﾒｯｾｰｼﾞ9chで通報します"});
    t.push_back({ControlName("optClearCallType", 2),
                 std::u16string(u"ﾒｰﾙ専用。各入力が「無し」になる度に解除通報します。") +
                     u"ﾒｯｾｰｼﾞの後に、'ON'や'OFF'の文字が自動的に追加され" + u"ます。"});
    t.push_back({ControlName("optClearCallType", 3),
                 std::u16string(u"入力が解除になっても通報しません。解除通報が不要の時は､こちら") +
                     u"を選択します。"});
    // optCircuit is numbered from 0, unlike the arrays above, which start at 1.
    t.push_back({ControlName("optCircuit", 0),
                 u"電源ＯＮ時に自動で回線の種類を判定します。交換機によっては判定できないこともあります"});
    t.push_back({ControlName("optCircuit", 1), u"使用する回線はプッシュ回線（トーン信号）です"});
    t.push_back({ControlName("optCircuit", 2), u"使用する回線はダイヤル回線（パルス信号）です"});
    t.push_back(
        {"chkBlackOut", std::u16string(u"停電や復電が発生した時に通報する必要があるときは、ﾁｪｯｸ") +
                            u"します。音声では音声ﾒｯｾｰｼﾞAch、Bch、ﾒｰﾙでは停電と復電ﾒｯｾｰｼﾞで通報します"});
    AddRange(t, "chkInputType", 1, 8,
             std::u16string(u"入力端子に接続するﾘﾚｰや、ｾﾝｻｰの仕様に合わせて設定します。") +
                 u"α接点=ﾁｪｯｸなし/β接点=ﾁｪｯｸあり");
    t.push_back({"chkWakeUpTime", u"オプションのRK-15を使用する場合はチェックを入れてください"});
    AddRange(t, "txtCT", 1, 8, u"0ms～1310700ms(21分)まで設定できます");
    t.push_back({"cmbMojiLimit", u"通報先のﾒｰﾙの種類により受信できる文字数や文字種を設定します"});
    t.push_back({"txtSikibetu", u"本体を取り付けた場所などの識別に利用します"});
    AddRange(t, "txtMessage", 1, 8,
             std::u16string(u"入力信号が有りのときにﾒｰﾙに送るﾒｯｾｰｼﾞ。") + u"英数カナ文字が使用可能");
    t.push_back({"chkTelCome", u"チェックを付けるとテレコンを受け付けます"});
    t.push_back({"txtPassword", u"入力信号の確認とテレコンコマンドの為のパスワードを数字４桁で設定します"});
    // txtCmd 1..12 is split into three ranges of four with different texts: ON commands, OFF
    // commands, then pulse commands.
    AddRange(t, "txtCmd", 1, 4, u"出力信号をONにする為のコマンドを数字４桁で設定します");
    AddRange(t, "txtCmd", 5, 8, u"出力信号をOFFにする為のコマンドを数字４桁で設定します");
    AddRange(t, "txtCmd", 9, 12, u"パルス信号を出力するためのコマンドを数字４桁で設定します");
    // txtMessage 9..11 follow the 1..8 range with texts of their own, so each index of that array
    // appears once in the table.
    t.push_back({ControlName("txtMessage", 9),
                 u"入力「有り」の通報が完了した後、全入力が「無し」になった時に送信するﾒｯｾｰｼﾞ。"});
    t.push_back({ControlName("txtMessage", 10), u"停電の時、送信するﾒｯｾｰｼﾞ。"});
    t.push_back({ControlName("txtMessage", 11), u"復電の時、送信するﾒｯｾｰｼﾞ。"});
    t.push_back({"cmdTest", u"未入力のﾒｯｾｰｼﾞ欄にﾃｽﾄの為のﾒｯｾｰｼﾞを設定します。"});
    return t;
}

}  // namespace

const std::vector<FieldHelp>& FieldHelpTable() {
    // The function-local static is built on the first call only, and C++ makes that initialisation
    // happen once even if first calls run concurrently. Every later call returns the same vector.
    static const std::vector<FieldHelp> table = BuildTable();
    return table;
}

// Each character is followed by CR LF, so the label shows one character per line.
std::u16string DisplaySampleTitle() { return u"表\r\n示\r\nサ\r\nン\r\nプ\r\nル"; }

}  // namespace du21r
