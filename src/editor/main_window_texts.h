// Fixed texts of the main settings window frmSV21: captions of its pages,
// frames, labels, buttons and menus, the choice texts, the start text, the
// window title and the notices it shows. The window and its tests read them
// from here so that every caption exists exactly once.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace du21r {

// Notification kinds in the order of cmbTelType (index = TelType).
const std::array<std::u16string, 4>& TelTypeChoiceTexts();
// Guidance under the kind choice of an unused destination (lblInfo).
std::u16string DestinationInfoText();
// "通報先１" .. "通報先６".
std::u16string DestinationFrameCaption(int n);

// Captions of the three tabs of TabStrip1 (index 1..3).
std::u16string TabCaption(int tab);

// Page 1.
inline constexpr char16_t kLblTelNumCaption[] = u"通報先の電話番号";
inline constexpr char16_t kCmdCenterCaption[] = u"携帯ﾒｰﾙｾﾝﾀｰ...";
inline constexpr char16_t kCmdOuterCaption[] = u"外線発信番号...";
inline constexpr char16_t kOptMustCallCaption[] = u"必ず通報";
inline constexpr char16_t kOptAnyOneCaption[] = u"何所か１ヵ所";

// Page 2.
inline constexpr char16_t kFrame3Caption[] = u"電話回線の種類";
std::u16string CircuitCaption(int index);  // optCircuit(0..2)
inline constexpr char16_t kFrame1Caption[] = u"入力信号のチャタリング時間（ﾐﾘ秒）";
std::u16string ChatterLabelCaption(int n);  // lblCT(1..8): "入力１" ..
inline constexpr char16_t kLblCTMSCaption[] = u"ms";
inline constexpr char16_t kLabel3Caption[] =
    u"入力信号がこの時間の間、継続してＯＮ（ＯＦＦ）の時に入力変化があったとみなします";
inline constexpr char16_t kChkWakeUpTimeCaption[] = u"電源ON時に60秒間入力信号を無視する";
inline constexpr char16_t kChkTelComeCaption[] = u"テレコン";
inline constexpr char16_t kLblPasswordCaption[] = u"ﾊﾟｽﾜｰﾄﾞ";
inline constexpr char16_t kLblHelpPasswordCaption[] =
    u"入力信号の確認とテレコンコマンドの為のパスワードを数字４桁で設定します";
std::u16string CommandLabelCaption(int n);     // lblCmd(1..12)
std::u16string CommandHelpCaption(int index);  // lblHelpCmd(0..2)
inline constexpr char16_t kChkBlackOutCaption[] = u"停電や復電時に通報する";
inline constexpr char16_t kFrame7Caption[] = u"解除呼出の方法";
std::u16string ClearCallCaption(int k);  // optClearCallType(1..3)
inline constexpr char16_t kFrame4Caption[] = u"入力信号の接点仕様";
std::u16string InputTypeCaption(int n);  // chkInputType(1..8): "入力信号１" ..
inline constexpr char16_t kLabel19Caption[] = u"チェックを入れると外部入力がOFFのときに入力ありと判断します";

// Page 3.
inline constexpr char16_t kLabel1Caption[] = u"文字の種類";
inline constexpr char16_t kIdCodeCaption[] = u"識別ｺｰﾄﾞ";  // lblMes(0)
std::u16string MessageLabelCaption(int n);                 // lblMes(1..11)
inline constexpr char16_t kLabel2Caption[] = u"文字数";
inline constexpr char16_t kCmdTestCaption[] = u"ﾃｽﾄ文字列設定";

// Menus.
inline constexpr char16_t kMnuFile[] = u"ﾌｧｲﾙ(&F)";
inline constexpr char16_t kMnuNewConfigFile[] = u"新規作成(&N)";
inline constexpr char16_t kMnuOpenConfigFile[] = u"設定ファイルを開く(&O)...";
inline constexpr char16_t kMnuOverwriteFile[] = u"上書き保存(&S)";
inline constexpr char16_t kMnuMakeConfigFile[] = u"名前を付けて保存(&A)...";
inline constexpr char16_t kMnuReadTransFile[] = u"本体から設定を読み込む(&R)...";
inline constexpr char16_t kMnuLog[] = u"ログ表示...";
// The device's backups, verify and the settings sheet.
inline constexpr char16_t kMnuRestoreDevice[] = u"本体の設定を元に戻す...";
inline constexpr char16_t kMnuVerifyDevice[] = u"本体の設定と照合...";
inline constexpr char16_t kMnuPrint[] = u"印刷...";
inline constexpr char16_t kMnuExportPdf[] = u"PDFに出力...";
inline constexpr char16_t kMnuEndOfApp[] = u"終了(&X)";
inline constexpr char16_t kMnuSendData[] = u"設定ﾃﾞｰﾀ転送(&R)";
inline constexpr char16_t kMnuSelPort[] = u"通信ﾎﾟｰﾄ設定(&O)";
inline constexpr char16_t kMnuHelp[] = u"ヘルプ(&H)";
inline constexpr char16_t kMnuViewVersion[] = u"ﾊﾞｰｼﾞｮﾝ情報";

// Window title for the type and the bound file (UTF-8 path, "" = untitled).
std::u16string WindowTitle(int16_t currentType, const std::string& filePath);
// lblVersion: "本体バージョン " + version text, or "???/???" when none is known.
std::u16string VersionLabelText(const std::u16string& deviceVersionText);
// The text of lblProsessMsg set once at load.
std::u16string StartText();

// Notices.
inline constexpr char16_t kTab3RefusedText[] =
    u"通報先に携帯メールが無いのでメッセージを設定する必要はありません";
inline constexpr char16_t kClearCallNoticeTitle[] = u"注意";
std::u16string ClearCallNoticeText();

}  // namespace du21r
