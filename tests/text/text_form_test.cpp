// Telling a file saved by another tool (UTF-8, LF line ends) from the code
// page 932 text with CR LF lines that DU21R reads, and the advice given.
#include "text/text_form.h"

#include <gtest/gtest.h>

#include "common/temp_dir.h"
#include "text/cp932.h"

namespace du21r {
namespace {

using test::Sjis;

// Each case gives a file's bytes and the two expected flags. Faulty() must be true exactly when
// either flag is set.
TEST(TextFormTest, JudgesTheBytesOfAFile) {
    struct Case {
        const char* what;
        std::string bytes;
        bool utf8;
        bool lfOnly;
    };
    // Pure ASCII is never flagged UTF-8; non-ASCII text that decodes as UTF-8, or a byte order
    // mark, is needed. lfOnly needs at least one LF and no CR LF, so a CR LF file with one LF
    // line, a file with no line end and an empty file are not flagged. A truncated or overlong
    // sequence is not UTF-8.
    const std::vector<Case> cases = {
        {"code page 932, CR LF", Sjis("[SV21設定]\r\nCOMポート=3\r\n[ポート割当]\r\nCOM1=/dev/ttyUSB0\r\n"),
         false, false},
        {"code page 932, LF", Sjis("[ポート割当]\nCOM1=/dev/ttyUSB0\n"), false, true},
        {"UTF-8, LF", "[ポート割当]\nCOM1=/dev/ttyUSB0\n", true, true},
        {"UTF-8, CR LF", "[設定]\r\nSentovarin の機種=3\r\n", true, false},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF[設定]\r\n", true, false},
        {"ASCII, LF", "[A]\nk=1\n", false, true},
        {"ASCII, CR LF", "[A]\r\nk=1\r\n", false, false},
        {"CR LF with one line added by LF", "[A]\r\nk=1\r\nj=2\n", false, false},
        {"half-width katakana", Sjis("ｱｲｳ ﾃﾞﾝｹﾞﾝ\r\n"), false, false},
        {"a lone UTF-8 lead byte", "caf\xC3", false, false},
        {"an overlong UTF-8 form", "\xC0\xAF\r\n", false, false},
        {"one line without an end", "[A]", false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The judgement uses only the bytes given.
        const TextForm form = InspectTextForm(c.bytes);
        EXPECT_EQ(form.utf8, c.utf8);
        EXPECT_EQ(form.lfOnly, c.lfOnly);
        EXPECT_EQ(form.Faulty(), c.utf8 || c.lfOnly);
    }
}

TEST(TextFormTest, AdviceSaysWhyAndWhatToDoForEachFault) {
    const std::string path = "/home/you/現場.INI";
    // A form without faults gives no advice in either language.
    EXPECT_EQ(TextFormAdvice(TextForm{}, path), u"");
    EXPECT_EQ(TextFormAdviceEnglish(TextForm{}, path), "");

    // TextForm{utf8, lfOnly}: UTF-8 text with CR LF ends.
    const std::u16string utf8 = TextFormAdvice(TextForm{true, false}, path);
    EXPECT_NE(utf8.find(u"UTF-8"), std::u16string::npos);
    EXPECT_NE(utf8.find(u"iconv -f UTF-8 -t CP932 /home/you/現場.INI"), std::u16string::npos);
    // The UTF-8 advice alone says nothing about line ends.
    EXPECT_EQ(utf8.find(u"LF"), std::u16string::npos);

    const std::u16string lf = TextFormAdvice(TextForm{false, true}, path);
    EXPECT_NE(lf.find(u"改行がLFだけです"), std::u16string::npos);
    EXPECT_NE(lf.find(u"unix2dos /home/you/現場.INI"), std::u16string::npos);

    // Both faults: both reasons, one line each.
    EXPECT_EQ(TextFormAdvice(TextForm{true, true}, path), utf8 + u"\r\n" + lf);

    // Each English line starts with the prefix and the path. Paths in the commands are
    // single-quoted here, while the Japanese advice leaves them unquoted.
    const std::string english = TextFormAdviceEnglish(TextForm{true, true}, path, "du21r-cli: ");
    // rfind with start position 0 matches only at the start, so this checks that the text begins
    // with the first reason.
    EXPECT_EQ(english.rfind("du21r-cli: " + path + ": the file is UTF-8 text", 0), 0u) << english;
    EXPECT_NE(english.find("iconv -f UTF-8 -t CP932 '" + path + "'"), std::string::npos);
    EXPECT_NE(english.find("\ndu21r-cli: " + path + ": its lines end in LF only"), std::string::npos);
    EXPECT_NE(english.find("unix2dos '" + path + "'\n"), std::string::npos);
}

TEST(TextFormTest, AFileIsJudgedByItsBytes) {
    test::TempDir dir;
    test::TempDir::WriteBytes(dir.File("lf.ini"), "[設定]\nSentovarin の機種=3\n");
    EXPECT_TRUE(InspectTextFile(dir.File("lf.ini")).utf8);
    EXPECT_TRUE(InspectTextFile(dir.File("lf.ini")).lfOnly);
    // A missing file is judged not faulty.
    EXPECT_FALSE(InspectTextFile(dir.File("none.ini")).Faulty());
}

}  // namespace
}  // namespace du21r
