/*
 * Tests the about-box helpers: its fixed title and version texts, which values make it disable the
 * main window, and the search for a system-information program. The search takes folders in the
 * given order and, within each folder, the names in order, accepting only an entry that can be
 * run. StartSysInfo is driven through a recording launcher, so no process ever starts. A scripted
 * prompt catches message boxes: a found and started program shows none, while a missing program or
 * a failed start shows exactly one OK box.
 */
#include "support/about_box.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "common/scripted_prompt.h"
#include "common/temp_dir.h"

namespace du21r {
namespace {

using test::ScriptedPrompt;
using test::TempDir;

TEST(AboutBoxTest, TitleAndVersionTexts) {
    EXPECT_EQ(AboutTitleText(),
              u"非常通報装置 Sentovarin 21V 専用設定ソフトウェア\r\n\r\n本ソフトウェアは本体付属品(非売品)です。");
    EXPECT_EQ(AboutVersionText(), u"Version 3.1.2");
    // The version is built from the three numbers joined by dots after the word Version, so {10,
    // 0, 205} gives "Version 10.0.205".
    EXPECT_EQ(AboutVersionText({10, 0, 205}), u"Version 10.0.205");
    EXPECT_FALSE(AboutDescriptionText().empty());
}

TEST(AboutBoxTest, DisablesMainWindowOnlyOnceATypeIsChosen) {
    // Of the values checked, only 3 and 4 disable the main window; 0 and 5 leave it enabled.
    EXPECT_FALSE(AboutDisablesMainWindow(0));
    EXPECT_TRUE(AboutDisablesMainWindow(3));
    EXPECT_TRUE(AboutDisablesMainWindow(4));
    EXPECT_FALSE(AboutDisablesMainWindow(5));
}

// Records each path asked for and answers with result, so a test can see what would start and can
// make a start fail.
class RecordingLauncher : public ProgramLauncher {
public:
    bool result = true;
    std::vector<std::string> started;
    bool Start(const std::string& path) override {
        started.push_back(path);
        return result;
    }
};

// The mode alone decides whether the search counts the file as runnable; the shell header just
// gives it content.
void MakeFile(const std::string& path, mode_t mode) {
    TempDir::WriteBytes(path, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// dir is declared before first and second, so it already exists when their initialisers call
// dir.File.
struct SysInfoFolders {
    TempDir dir;
    std::string first = dir.File("first");
    std::string second = dir.File("second");
    SysInfoFolders() {
        ::mkdir(first.c_str(), 0755);
        ::mkdir(second.c_str(), 0755);
    }
    // The search order is first, then second.
    std::vector<std::string> Folders() const { return {first, second}; }
};

TEST(AboutBoxTest, FindsFirstExecutableFolderByFolderThenName) {
    SysInfoFolders f;
    const std::vector<std::string> names{"hardinfo2", "hardinfo"};
    EXPECT_EQ(FindSysInfoProgram(f.Folders(), names), "");

    MakeFile(f.second + "/hardinfo2", 0755);
    EXPECT_EQ(FindSysInfoProgram(f.Folders(), names), f.second + "/hardinfo2");

    // With second/hardinfo2 still present, first/hardinfo now wins although hardinfo2 leads the
    // name list, so folder order outranks name order.
    MakeFile(f.first + "/hardinfo", 0755);
    EXPECT_EQ(FindSysInfoProgram(f.Folders(), names), f.first + "/hardinfo");
}

// A folder with the right name in first and a non-executable 0644 file in second are both passed
// over, so the result is empty.
TEST(AboutBoxTest, IgnoresFoldersAndFilesThatCannotRun) {
    SysInfoFolders f;
    ::mkdir((f.first + "/hardinfo").c_str(), 0755);
    MakeFile(f.second + "/hardinfo", 0644);
    EXPECT_EQ(FindSysInfoProgram(f.Folders(), {"hardinfo"}), "");
}

TEST(AboutBoxTest, StartSysInfoStartsTheProgramFound) {
    SysInfoFolders f;
    MakeFile(f.first + "/kinfocenter", 0755);
    ScriptedPrompt prompt;
    RecordingLauncher launcher;
    EXPECT_TRUE(StartSysInfo(launcher, f.Folders(), {"kinfocenter"}));
    EXPECT_EQ(launcher.started, std::vector<std::string>{f.first + "/kinfocenter"});
    EXPECT_TRUE(prompt.boxes.empty());
}

TEST(AboutBoxTest, StartSysInfoTellsTheUserWhenNothingStarts) {
    SysInfoFolders f;
    struct Case {
        bool programPresent;
        bool launchSucceeds;
    };
    // Case one finds nothing, so the launcher is never called; case two finds the file, but the
    // start fails after one call. Both return false and show the same single box.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        if (c.programPresent) MakeFile(f.first + "/hardinfo", 0755);
        ScriptedPrompt prompt;
        RecordingLauncher launcher;
        launcher.result = c.launchSucceeds;
        EXPECT_FALSE(StartSysInfo(launcher, f.Folders(), {"hardinfo"}));
        EXPECT_EQ(launcher.started.size(), c.programPresent ? 1u : 0u);
        ASSERT_EQ(prompt.boxes.size(), 1u);
        EXPECT_EQ(prompt.boxes[0].text, u"現時点ではｼｽﾃﾑ情報を使用できません");
        EXPECT_EQ(prompt.boxes[0].buttons, PromptButtons::OK);
    }
}

}  // namespace
}  // namespace du21r
