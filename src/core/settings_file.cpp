/*
 * Reads and writes settings files as INI documents. SettingsFileKeys binds every key to its field
 * of a DeviceSettings record, together with the value used when the key is missing. The reader,
 * the writer and SettingsFileEntries all walk that one list through std::visit, so the keys, their
 * order and their value types come from a single place. ReadSettingsFile fills a scratch record
 * and copies it into Settings only when its ModelCode is kTypeA or kTypeD. WriteSettingsFile
 * refuses write-protected files, asks before replacing a file, copies the old file to "backup.ini"
 * through MakeBackup, then saves a fresh document.
 */
#include "core/settings_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <type_traits>
#include <variant>

#include "core/cls_ini.h"
#include "text/cp932.h"
#include "support/app_paths.h"
#include "support/atomic_file.h"
#include "support/du_error.h"
#include "support/syslog.h"
#include "support/user_prompt.h"

namespace du21r {
namespace {

// Source name passed to LogErrMsg by the catch handlers of the read and the write.
constexpr char16_t kModuleSource[] = u"mdlSV100FileIO.";
constexpr char16_t kReadErrorTitle[] = u"設定ファイル読み込みエラー";
constexpr char16_t kSaveTitle[] = u"設定ファイルの保存";

// A missing telecontrol command is this piece followed by the command's number.
constexpr char16_t kMissingTeleconPiece[] = u"900";

// The old file is copied whole into "backup.ini"; anything larger than this is
// no settings file and is not copied into memory.
constexpr size_t kMaxBackupBytes = 64u * 1024u * 1024u;

// Shown when ReadSettingsFile is called while TypeChosen() is false.
std::u16string NoTypeChosenText() {
    return u"指定されたファイルは、本ソフトウェアの設定" + std::u16string(u"ファイルではありません。");
}

// Shown when the file's ModelCode is neither kTypeA nor kTypeD, which includes empty files and
// files that are not code page 932 text.
std::u16string NotSettingsFileText() {
    return u"指定されたファイルは、" + std::u16string(u"Sentovarin 21V") + u" の設定ファイルではありません。";
}

std::u16string OverwriteQuestion(const std::string& path) {
    return u"既に " + FromUtf8(path) + u" は存在します。" + u"\r\n" + u"上書きしますか？";
}

// Only these two values count. Any other CurrentType blocks both reading and writing.
bool TypeChosen() { return CurrentType == kTypeA || CurrentType == kTypeD; }

// Copies the settings file about to be replaced to "backup.ini" beside the
// logs, replacing the previous backup. The backup is never readable by more
// users than the file it copies (a settings file holds the telecontrol
// password): it takes the file's permission bits, without execute bits,
// whatever the previous backup had.
bool MakeBackup(const std::string& path, SettingsWriteResult& r) {
    // stat comes first because its st_mode later gives the backup's permission bits.
    struct stat st;
    std::string bytes;
    // When stat fails, the read is not tried and the status is CannotOpen, so the errno reported
    // is the one stat left.
    const FileReadStatus read =
        ::stat(path.c_str(), &st) == 0 ? ReadWholeFile(path, bytes, kMaxBackupBytes) : FileReadStatus::CannotOpen;
    if (read != FileReadStatus::Ok) {
        r.failure = SettingsWriteFailure::OldFile;
        r.file = path;
        // errno is kept only for an open failure. A file over kMaxBackupBytes, or another read
        // status, gives 0.
        r.error = read == FileReadStatus::CannotOpen ? errno : 0;
        return false;
    }
    const std::string backup = BackupFilePath();
    ReplaceOptions options;
    // Masking with 0666 drops execute, setuid, setgid and sticky bits. For example, 0755 becomes
    // 0644, and 0600 stays 0600.
    options.mode = static_cast<int>(st.st_mode & 0666);
    options.keepOwner = false;
    // On failure ReplaceFileAtomically fills r.error. The previous backup then stays as it was.
    if (!ReplaceFileAtomically(backup, bytes, &r.error, options)) {
        r.failure = SettingsWriteFailure::Backup;
        r.file = backup;
        return false;
    }
    return true;
}

// Only a pointer to the field is kept, so the record must outlive the returned bindings. Field and
// default share T, which lets the reader's std::get<T> on missing succeed.
template <typename T>
void Bind(std::vector<SettingsKeyBinding>& keys, std::u16string key, T& field, T missing) {
    keys.push_back(SettingsKeyBinding{std::move(key), &field, std::move(missing)});
}

// Index 0 is never bound. For N = 5 the keys are key+"1" through key+"4", and they stay on
// elements 1 to 4.
template <typename T, size_t N>
void BindArray(std::vector<SettingsKeyBinding>& keys, const std::u16string& key, std::array<T, N>& fields,
               T missing) {
    for (size_t i = 1; i < N; ++i) Bind(keys, key + DecimalText(static_cast<int>(i)), fields[i], missing);
}

// Gives the value text for SettingsFileEntries: bools as "True" or "False", strings unchanged, and
// both integer types in decimal.
std::u16string ValueText(const SettingsKeyBinding& b) {
    return std::visit(
        [](auto* field) -> std::u16string {
            using T = std::remove_pointer_t<decltype(field)>;
            if constexpr (std::is_same_v<T, bool>)
                return *field ? u"True" : u"False";
            else if constexpr (std::is_same_v<T, std::u16string>)
                return *field;
            else
                return DecimalText(*field);
        },
        b.field);
}

}  // namespace

// Push order is file order: the writer adds keys in this sequence and SettingsFileEntries lists
// them in it. The explicit <int16_t> and <int32_t> are needed because a plain literal such as 0
// would deduce int and clash with the field's type.
std::vector<SettingsKeyBinding> SettingsFileKeys(DeviceSettings& s) {
    std::vector<SettingsKeyBinding> k;
    k.reserve(81);
    Bind<int16_t>(k, u"Sentovarin の機種", s.ModelCode, 0);
    Bind(k, u"全解除呼出", s.AllClearCall, false);
    Bind(k, u"個別解除呼出", s.EachClearCall, false);
    Bind(k, u"停電通報", s.PowerFailReport, false);
    Bind<int16_t>(k, u"ダイヤル種別", s.DialType, 0);
    BindArray<int16_t>(k, u"接点入力タイプ", s.InputType, 0);
    BindArray(k, u"必ず通報する", s.MustCall, false);
    BindArray(k, u"電話番号", s.TelNum, std::u16string());
    BindArray<int16_t>(k, u"通報種別", s.TelType, 0);
    Bind<int16_t>(k, u"送信最大全角文字数", s.MaxFullWidth, 50);
    Bind<int16_t>(k, u"送信最大半角文字数", s.MaxHalfWidth, 50);
    Bind(k, u"フリーメッセージ", s.AllowFree, false);
    Bind(k, u"拡張フリーメッセージ", s.AllowExt, false);
    Bind(k, u"区点コード", s.AllowKuten, false);
    Bind<int16_t>(k, u"文字制限番号", s.MojiLimitNo, 0);
    Bind(k, u"電源ON時入力無視", s.IgnoreInputAtPowerOn, false);
    Bind(k, u"着信許可", s.AllowIncoming, false);
    Bind<int16_t>(k, u"文字送信待ち時間", s.CharSendWait, 10);
    Bind<int16_t>(k, u"アボートタイマー", s.AbortTimer, 120);
    Bind<int16_t>(k, u"呼出タイマー", s.CallTimer, 30);
    Bind<std::u16string>(k, u"パスワード", s.Password, u"7391");
    // Telecon commands are numbered from 1. A missing command i reads as "900" followed by i, so
    // command 12 reads as "90012".
    for (int i = 1; i <= kTeleconCmds; ++i)
        Bind(k, u"テレコンコマンド" + DecimalText(i), s.TeleconCmd[i], kMissingTeleconPiece + DecimalText(i));
    BindArray<int32_t>(k, u"入力チャタリング時間", s.ChatterTime, 700);
    Bind<std::u16string>(k, u"識別コード", s.IdCode, u"");
    BindArray(k, u"接点メッセージ", s.ContactMessage, std::u16string());
    BindArray(k, u"センター番号", s.CenterNumber, std::u16string());
    return k;
}

std::vector<std::pair<std::u16string, std::u16string>> SettingsFileEntries(const DeviceSettings& record) {
    // The bindings only read through the pointers here.
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    // The bindings need a non-const record, but here they are only read through ValueText.
    for (const auto& b : SettingsFileKeys(const_cast<DeviceSettings&>(record)))
        entries.emplace_back(b.key, ValueText(b));
    return entries;
}

bool ReadSettingsFile(const std::string& path, SettingsReadResult* result) {
    SettingsReadResult local;
    // A null result is allowed. The local then takes the outcome, and the caller sees only the
    // return value.
    SettingsReadResult& r = result ? *result : local;
    r = SettingsReadResult{};

    if (!FileExists(path)) {
        r.failure = SettingsReadFailure::NotFound;
        return false;
    }
    // Refused before the file is opened, so a file is never read while no type is chosen.
    if (!TypeChosen()) {
        MsgBox(NoTypeChosenText(), PromptButtons::OK, PromptIcon::Information, kReadErrorTitle);
        r.failure = SettingsReadFailure::NoTypeChosen;
        return false;
    }

    // Declared outside the try so that the DuError handler can name the key whose conversion
    // failed.
    std::u16string key;
    try {
        // Values go into a scratch record so that Settings stays unchanged on any failure.
        // ResetSettings first gives a defined value to fields with no key, such as element 0 of
        // the arrays.
        DeviceSettings scratch;
        ResetSettings(scratch);

        Cls_Ini ini;
        ini.Path(path);
        ini.Read();
        // An empty file or one that is no code page 932 text leaves the document
        // empty and is turned away below as no settings file; a file that cannot
        // be read at all is a read failure.
        if (ini.ReadStatus() == IniReadStatus::Missing || ini.ReadStatus() == IniReadStatus::Unreadable) {
            r.failure = SettingsReadFailure::Unreadable;
            r.detail = u"ファイルを読み込めません。";
            WriteSysLogMsg(u"設定ファイルを読み込めません: " + FromUtf8(path));
            return false;
        }
        ini.Section(kSettingsSection);

        for (auto& b : SettingsFileKeys(scratch)) {
            key = b.key;
            std::visit(
                [&](auto* field) {
                    using T = std::remove_pointer_t<decltype(field)>;
                    // Bind keeps missing and field the same type, so this std::get does not throw.
                    const T& missing = std::get<T>(b.missing);
                    // A value that is not a number or a flag makes the getters throw DuError. The
                    // handler then reports the last key assigned above.
                    if constexpr (std::is_same_v<T, int16_t>)
                        *field = ini.GetInt(b.key, missing);
                    else if constexpr (std::is_same_v<T, int32_t>)
                        *field = ini.GetLong(b.key, missing);
                    else if constexpr (std::is_same_v<T, bool>)
                        *field = ini.GetBool(b.key, missing);
                    else
                        *field = ini.GetString(b.key, missing);
                },
                b.field);
        }

        // ModelCode is the only test of whether a file is a settings file. An empty document reads
        // it as the default 0 and ends here.
        if (scratch.ModelCode != kTypeA && scratch.ModelCode != kTypeD) {
            r.notText = ini.ReadStatus() == IniReadStatus::NotText;
            r.form = ini.Form();
            std::u16string text = NotSettingsFileText();
            if (r.form.Faulty()) text += u"\r\n" + TextFormAdvice(r.form, path);
            MsgBox(text, PromptButtons::OK, PromptIcon::Information, kReadErrorTitle);
            r.failure = SettingsReadFailure::NotSettings;
            return false;
        }
        // Reached only after every key has been read, so Settings is replaced whole or not at all.
        Settings = scratch;
        return true;
    } catch (const DuError& e) {
        r.failure = SettingsReadFailure::Unreadable;
        r.detail = e.Description() + u" (" + key + u")";
        LogErrMsg(e.Number(), r.detail + u" " + FromUtf8(path), kModuleSource, 0);
    } catch (const std::exception& e) {
        r.failure = SettingsReadFailure::Unreadable;
        r.detail = FromUtf8(e.what());
        LogErrMsg(0, r.detail + u" " + FromUtf8(path), kModuleSource, 0);
    }
    return false;
}

// Quiet probe. It shows no message, ignores CurrentType, and turns any exception or other type
// value into 0.
int16_t SettingsFileType(const std::string& path) {
    if (!FileExists(path)) return 0;
    try {
        Cls_Ini ini;
        ini.Path(path);
        ini.Read();
        ini.Section(kSettingsSection);
        const int16_t type = ini.GetInt(u"Sentovarin の機種", 0);
        return type == kTypeA || type == kTypeD ? type : 0;
    } catch (...) {
        return 0;
    }
}

std::string BackupFilePath() { return StateFilePath(kBackupFileName); }

// A missing path or one that is not a regular file counts as not protected. Mode 0444 counts as
// protected even where access() would allow writing, as it does for root.
bool SettingsFileWriteProtected(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
}

bool WriteSettingsFile(std::string& path, bool overwriteSilently, SettingsWriteResult* result) {
    SettingsWriteResult local;
    SettingsWriteResult& r = result ? *result : local;
    r = SettingsWriteResult{};
    // Without a chosen device type there is nothing to store; the existing file
    // is left alone rather than removed.
    if (!TypeChosen() || path.empty()) {
        r.failure = SettingsWriteFailure::NoTypeChosen;
        r.file = path;
        return false;
    }
    // Checked before the overwrite question, so the user is not asked about a file that would be
    // refused anyway.
    if (FileExists(path) && SettingsFileWriteProtected(path)) {
        r.failure = SettingsWriteFailure::NotWritable;
        r.file = path;
        r.error = EACCES;
        WriteSysLogMsg(u"書き込みが許可されていない設定ファイルは置き換えません: " + FromUtf8(path));
        return false;
    }
    // Preset so that an exception or a failed Save below reports Write for this path. MakeBackup
    // overwrites it with OldFile or Backup.
    r.failure = SettingsWriteFailure::Write;
    r.file = path;
    try {
        if (FileExists(path)) {
            if (!overwriteSilently) {
                PromptAnswer answer =
                    MsgBox(OverwriteQuestion(path), PromptButtons::YesNo, PromptIcon::Question, kSaveTitle);
                if (answer != PromptAnswer::Yes) {
                    r.failure = SettingsWriteFailure::Declined;
                    // Clearing path is how the caller learns that the user declined.
                    path.clear();
                    return false;
                }
            }
            // The backup must succeed before anything is written. Otherwise the old file stays in
            // place untouched.
            if (!MakeBackup(path, r)) {
                WriteSysLogMsg(u"設定ファイルのバックアップに失敗しました: " + FromUtf8(path));
                return false;
            }
        }

        // A fresh document: the file holds the section line and the key lines only.
        Cls_Ini ini;
        ini.Path(path);
        // No Read is done, so keys of the old file that are not in the binding list are dropped.
        ini.Section(kSettingsSection);
        for (auto& b : SettingsFileKeys(Settings)) {
            std::visit(
                [&](auto* field) {
                    using T = std::remove_pointer_t<decltype(field)>;
                    if constexpr (std::is_same_v<T, int16_t>)
                        ini.SetInt(b.key, *field);
                    else if constexpr (std::is_same_v<T, int32_t>)
                        ini.SetLong(b.key, *field);
                    else if constexpr (std::is_same_v<T, bool>)
                        ini.SetBool(b.key, *field);
                    else
                        ini.SetString(b.key, *field);
                },
                b.field);
        }
        if (!ini.Save(&r.error)) {
            WriteSysLogMsg(u"設定ファイルの書き込みに失敗しました: " + FromUtf8(path));
            return false;
        }
        // Clears the preset Write failure, so a successful call reports None.
        r = SettingsWriteResult{};
        return true;
    } catch (const DuError& e) {
        // Exceptions leave r.failure as Write, with r.file set to the settings path.
        LogErrMsg(e.Number(), e.Description() + u" " + FromUtf8(path), kModuleSource, 0);
    } catch (const std::exception& e) {
        LogErrMsg(0, FromUtf8(e.what()) + u" " + FromUtf8(path), kModuleSource, 0);
    }
    return false;
}

}  // namespace du21r
