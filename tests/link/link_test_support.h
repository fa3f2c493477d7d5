// Shared set-up of the device link tests: a scratch program folder with the
// shipped reference data, a pinned clock, scripted message boxes, settings
// that fill both device images, and du21r-devsim started as a child process
// serving a pseudo-terminal (DevsimProcess, common/child_process.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/child_process.h"
#include "common/scripted_prompt.h"
#include "common/temp_dir.h"
#include "core/device_settings.h"
#include "text/cp932.h"
#include "encoding/reference_data.h"
#include "link/mdl_comm.h"
#include "link/port_paths.h"
#include "link/transfer_log.h"
#include "link/transfer_protocol.h"
#include "support/app_paths.h"
#include "support/local_clock.h"

namespace du21r::test {

// Each test gets its own scratch folder as the program folder, and the ScriptedPrompt collects
// every message box shown. TearDown puts back the global hooks that tests change.
class LinkTest : public ::testing::Test {
protected:
    // The reference file is read once, and its code tables, its kTypeA center lists and its NG
    // numbers are loaded from it. CurrentType is then set to the same kTypeA, so the loaded lists
    // match the current type.
    void SetUp() override {
        SetProgramFolder(dir_.Path());
        dir_.CopyShipped({"DEFAULT.CFG"});
        const Cls_Ini reference = ReadReferenceData(dir_.File("DEFAULT.CFG"));
        LoadCodeTables(reference);
        LoadCenterLists(reference, kTypeA);
        LoadNgNumbers(reference);
        CurrentType = kTypeA;
        ResetSettings(Settings);
        // The version state is reset here because it is global and would otherwise carry over from
        // an earlier test.
        DeviceVersion = 300;
        DeviceVersionText.clear();
        // Pinning the local time makes every timestamp the code writes, such as in the transfer
        // log, the same on every run.
        SetLocalTimeSource([] { return LocalTime{2004, 5, 10, 14, 32, 5}; });
        clearComuniStatus();
    }
    // Tests install serial backends that are local variables of the test body. Clearing the
    // pointer keeps it from outliving them, and each override and hook is cleared so the next test
    // starts from defaults.
    void TearDown() override {
        SetSerialBackend(nullptr);
        ClearCommPathOverrides();
        SetLocalTimeSource({});
        SetProgramFolder("");
    }

    // "転送LOG.TXT" as UTF-8.
    std::string TransferLog() const {
        // The log file is stored in CP932. It is decoded to UTF-16 and then turned into UTF-8, so
        // tests can compare it with ordinary string literals.
        std::u16string text;
        DecodeCp932(TempDir::ReadBytes(dir_.File("転送LOG.TXT")), text);
        return ToUtf8(text);
    }
    // Each call reads the file again. Text after the last CR LF is dropped, so "a\r\nb\r\nc" gives
    // {"a", "b"}, and an empty log gives no lines.
    std::vector<std::string> TransferLogLines() const {
        std::vector<std::string> lines;
        std::string log = TransferLog();
        size_t start = 0;
        for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.push_back(log.substr(start, end - start));
        return lines;
    }
    bool LogHas(const std::string& line) const {
        for (const auto& l : TransferLogLines())
            if (l == line) return true;
        return false;
    }
    // rfind(prefix, 0) == 0 is a starts-with test, so the count covers lines that begin with
    // prefix.
    int LogCount(const std::string& prefix) const {
        int n = 0;
        for (const auto& l : TransferLogLines())
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // The title must match exactly, while the text only has to contain textPart somewhere.
    bool BoxShown(const std::u16string& title, const std::u16string& textPart) const {
        for (const auto& b : prompt_.boxes)
            if (b.title == title && b.text.find(textPart) != std::u16string::npos) return true;
        return false;
    }

    TempDir dir_;
    ScriptedPrompt prompt_;
};

// Settings that fill both images: every kind of destination, messages for a
// mobile mail, telecontrol commands, so the message image runs past 64 bytes.
inline DeviceSettings FullSettings(int variant = 0) {
    // ResetSettings runs first so every field not set below holds its default value.
    DeviceSettings s;
    ResetSettings(s);
    // The variant changes several fields. With variant 1: DialType 1, PowerFailReport false,
    // Password "1234" and ChatterTime[1] 1020. So different variants produce different images.
    s.DialType = variant % 3;
    s.AllClearCall = true;
    s.PowerFailReport = variant % 2 == 0;
    s.TelType[1] = kTelVoice;
    s.TelType[2] = kTelMail;
    s.TelType[3] = kTelRingOnly;
    s.TelNum[1] = u"0312345678";
    s.TelNum[2] = u"09012345678";
    s.TelNum[3] = u"0451234567";
    s.CenterNumber[2] = u"0570000101D2D9#D1D8#D1D7";
    s.Password = variant % 2 ? u"1234" : u"7391";
    s.InputType[3] = 1;
    s.MustCall[2] = true;
    s.ChatterTime[1] = 1000 + 20 * variant;
    s.IdCode = u"ﾋﾞﾙ1";
    s.ContactMessage[1] = u"ｶｻｲ ｹｲﾎｳ";
    s.ContactMessage[2] = u"ｹｲﾎｳ ﾅﾘ";
    s.ContactMessage[10] = u"ﾃｲﾃﾞﾝ";
    s.ContactMessage[11] = u"ﾃﾞﾝｹﾞﾝ ﾌｸｷ";
    return s;
}

// ReadBytes returns the file as a string, which is copied byte for byte into the vector.
inline std::vector<uint8_t> ReadDump(const std::string& path) {
    std::string bytes = TempDir::ReadBytes(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace du21r::test
