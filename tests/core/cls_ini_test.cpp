/*
 * Checks Cls_Ini, the INI document. The tests cover reading code page 932 files with CRLF or
 * lone-CR line ends, exact-name lookups, first-match rules for repeated sections and keys, and
 * saving back in the layout that was read. They also cover the typed getters and setters with
 * their DuError numbers, and refusing files or text the class cannot take. Most tests write bytes
 * to a scratch file through Doc, call Read, then compare lookups or the saved bytes.
 */
#include "core/cls_ini.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/temp_dir.h"
#include "support/du_error.h"

namespace du21r {
namespace {

using test::Sjis;
using test::TempDir;

// Fixtures come as raw bytes from the core subfolder of the test data folder, so they can be
// compared with saved output byte for byte.
std::string Fixture(const std::string& name) {
    return TempDir::ReadBytes(std::string(DU21R_TEST_DATA_DIR) + "/core/" + name);
}

// A document read from `bytes` written to a scratch file.
struct Doc {
    // Members are initialised in declaration order, so dir must come before path. Otherwise path
    // would be built from a folder that does not exist yet.
    TempDir dir;
    std::string path = dir.File("doc.ini");
    Cls_Ini ini;
    explicit Doc(const std::string& bytes) {
        TempDir::WriteBytes(path, bytes);
        // Only the path is set here; each test calls Read itself, so it can set options such as
        // SkipUndecodableLines first.
        ini.Path(path);
    }
    std::string Saved() { return TempDir::ReadBytes(path); }
};

// Passes only when op throws a DuError with this number and source. A return without a throw is a
// failure, and any other exception type escapes to gtest.
void ExpectError(const std::function<void()>& op, int32_t number, const std::string& source) {
    try {
        op();
        ADD_FAILURE() << "no error raised, expected " << source;
    } catch (const DuError& e) {
        EXPECT_EQ(e.Number(), number);
        EXPECT_EQ(e.Source(), source);
    }
}

// Counts the entries of a folder, used to show that a failed save left no temporary file beside
// the document.
size_t FilesIn(const std::string& folder) {
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
    return n;
}

TEST(ClsIni, SixLineExampleReadsAndSavesUnchanged) {
    // A comment, an empty line and a value containing '=' all survive Read and Save byte for byte.
    // Only the first '=' splits key from value, so x=a=b gives the value a=b.
    const std::string bytes = "[A]\r\nk=1\r\n;note\r\n\r\n[B]\r\nx=a=b\r\n";
    Doc d(bytes);
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.ReadStatus(), IniReadStatus::Ok);
    EXPECT_EQ(d.ini.SectCount(), 2);
    EXPECT_EQ(d.ini.GetSect(0), u"A");
    EXPECT_EQ(d.ini.GetSect(1), u"B");
    EXPECT_EQ(d.ini.GetValue(u"B", u"x", u"-"), u"a=b");
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"1");
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), bytes);
}

TEST(ClsIni, CommentedFileKeepsItsLayoutWhenSavedBack) {
    Doc d(Fixture("ini_with_comments.ini"));
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.SectCount(), 3);
    // A leading blank makes " ;メモ" a key, not a comment; a key line before the
    // first section belongs to no section.
    EXPECT_EQ(d.ini.GetValue(u"設定", u" ;メモ", u"-"), u"字下げした行はキー");
    EXPECT_EQ(d.ini.GetValue(u"設定", u"通報種別1", u"-"), u"0");
    EXPECT_EQ(d.ini.KeyCount(-1, u""), 5);
    EXPECT_EQ(d.ini.Lines().size(), 15u);  // the lone CR ended a line too

    // These cover changing a key in place, adding keys to existing sections and adding a new
    // section. The saved fixture fixes where each of them lands.
    EXPECT_TRUE(d.ini.SetValue(u"設定", u"通報種別1", u"1"));
    EXPECT_TRUE(d.ini.SetValue(u"設定", u"パスワード", u"1234"));
    EXPECT_TRUE(d.ini.SetValue(u"履歴", u"FILE1", u"D:\\x.INI"));
    EXPECT_TRUE(d.ini.SetValue(u"新規", u"キー", u"値=値"));
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), Fixture("ini_with_comments_saved.ini"));
}

TEST(ClsIni, NamesAreExactAndBlanksBelongToThem) {
    // Nothing around '=' is trimmed, so "k = 1" stores key "k " with value " 1". Section and key
    // names are matched case-sensitively.
    Doc d("[S]\r\nk = 1\r\nK=2\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.GetValue(u"S", u"k", u"def"), u"def");
    EXPECT_EQ(d.ini.GetValue(u"S", u"k ", u"def"), u" 1");
    EXPECT_EQ(d.ini.GetValue(u"S", u"K", u"def"), u"2");
    EXPECT_EQ(d.ini.GetValue(u"s", u"K", u"def"), u"def");
    // GetKey counts key lines within the section; index 2 of a two-key section is past the end and
    // gives an empty string.
    EXPECT_EQ(d.ini.GetKey(u"S", 0), u"k ");
    EXPECT_EQ(d.ini.GetKey(u"S", 2), u"");
}

TEST(ClsIni, CommentAfterLastSectionHeaderIsLostOnSave) {
    // Comment lines after the last section header are dropped on save, while a comment before the
    // first section is kept.
    Doc d(";top\r\n[A]\r\n;inside\r\nk=1\r\n;after\r\n");
    ASSERT_TRUE(d.ini.Read());
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), ";top\r\n[A]\r\nk=1\r\n");
}

TEST(ClsIni, NewDocumentWritesOnlyItsSections) {
    TempDir dir;
    Cls_Ini ini;
    ini.Path(dir.File("new.ini"));
    // A missing file fails Read with status Missing, yet the document still takes SetValue and
    // Save.
    EXPECT_FALSE(ini.Read());
    EXPECT_EQ(ini.ReadStatus(), IniReadStatus::Missing);
    EXPECT_TRUE(ini.SetValue(u"設定", u"k", u"v"));
    EXPECT_TRUE(ini.SetValue(u"二", u"a", u"b"));
    ASSERT_TRUE(ini.Save());
    // Sections are written one empty line apart in code page 932, so the expected bytes go through
    // Sjis.
    EXPECT_EQ(TempDir::ReadBytes(ini.Path()), Sjis("[設定]\r\nk=v\r\n\r\n[二]\r\na=b\r\n"));
}

TEST(ClsIni, EmptyDocumentSavesOneEmptyLine) {
    TempDir dir;
    Cls_Ini ini;
    ini.Path(dir.File("empty.ini"));
    ASSERT_TRUE(ini.Save());
    // A document with no sections still saves a single CRLF.
    EXPECT_EQ(TempDir::ReadBytes(ini.Path()), "\r\n");
}

TEST(ClsIni, KeylessSectionIsPassedOverBySetValue) {
    Doc d("[A]\r\n[B]\r\nx=1\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.KeyCount(-1, u"A"), 0);
    // SetValue does not fill the keyless "A"; it appends another section "A", so the count goes
    // from two to three.
    ASSERT_TRUE(d.ini.SetValue(u"A", u"k", u"v"));
    EXPECT_EQ(d.ini.SectCount(), 3);
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"v");  // found in the second "A"
    ASSERT_TRUE(d.ini.Save());
    // A section after another gets an empty line before it when saved.
    EXPECT_EQ(d.Saved(), "[A]\r\n\r\n[B]\r\nx=1\r\n\r\n[A]\r\nk=v\r\n");
}

TEST(ClsIni, DuplicatedSectionsAndKeysAnswerWithTheFirst) {
    // Lookups take the first match: k reads 1 from the first key line of the first A, and j,
    // absent there, is found in the second A.
    Doc d("[A]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\nj=4\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"1");
    EXPECT_EQ(d.ini.GetValue(u"A", u"j", u"-"), u"4");  // later sections of the name are searched too
    EXPECT_EQ(d.ini.KeyCount(-1, u"A"), 2);             // the first section's count
    // A section index of 0 or more selects by position and ignores the name: index 1 is the second
    // A with two keys, and index 2 is past the end and counts 0.
    EXPECT_EQ(d.ini.KeyCount(1, u""), 2);
    EXPECT_EQ(d.ini.KeyCount(2, u""), 0);
    EXPECT_EQ(d.ini.KeyCount(-1, u""), 4);
    EXPECT_EQ(d.ini.GetKey(u"A", 1), u"k");
    EXPECT_EQ(d.ini.GetKey(u"A", 2), u"");  // later sections are not consulted
    EXPECT_EQ(d.ini.GetSect(2), u"");
    EXPECT_EQ(d.ini.GetSect(-1), u"");
}

using Entries = std::vector<std::pair<std::u16string, std::u16string>>;

// Copies each key and value out of SectionEntries into a vector of u16string pairs, so it compares
// directly with Entries.
Entries OwnedEntries(const Cls_Ini& ini, const std::u16string& section) {
    Entries entries;
    for (const auto& [key, value] : ini.SectionEntries(section)) entries.emplace_back(key, value);
    return entries;
}

TEST(ClsIni, SectionEntriesAnswerAsGetKeyAndGetValueDo) {
    // Repeated names, a name differing only in case, a later section of the
    // same name, a blank that belongs to a name, and a value holding "=".
    Doc d("[A]\r\nk=1\r\nK=2\r\nk=3\r\n;k=4\r\nk =5\r\nj=a=b\r\n[B]\r\nk=6\r\n[A]\r\nk=7\r\nm=8\r\n");
    ASSERT_TRUE(d.ini.Read());
    // SectionEntries must match the result built from KeyCount, GetKey and GetValue. This is
    // checked for a section that exists, another one, a name that differs only in case and a name
    // that does not exist.
    for (const std::u16string section : {u"A", u"B", u"a", u"C"}) {
        Entries expected;
        for (int32_t i = 0; i < d.ini.KeyCount(-1, section); ++i) {
            std::u16string key = d.ini.GetKey(section, i);
            expected.emplace_back(key, d.ini.GetValue(section, key, u""));
        }
        EXPECT_EQ(OwnedEntries(d.ini, section), expected);
    }
    // Each repeated k takes its first line's value 1, and ";k=4" is a comment, not an entry. The
    // second A's k=7 and m=8 are not included.
    EXPECT_EQ(OwnedEntries(d.ini, u"A"),
              (Entries{{u"k", u"1"}, {u"K", u"2"}, {u"k", u"1"}, {u"k ", u"5"}, {u"j", u"a=b"}}));
    EXPECT_TRUE(d.ini.SectionEntries(u"C").empty());
}

TEST(ClsIni, SectionEntriesOfALargeSectionKeepTheFirstOfEachName) {
    // Enough names that the lookup table of first lines has to grow well
    // past its starting size, each name twice.
    std::string bytes = "[N]\r\n";
    // Two rounds of n0 to n4999 make 10000 key lines. Round 0 writes 0 and round 1 writes 1, so
    // every entry, including each name's second line, must read 0.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 5000; ++i) bytes += "n" + std::to_string(i) + "=" + std::to_string(round) + "\r\n";
    Doc d(bytes);
    ASSERT_TRUE(d.ini.Read());
    const auto entries = d.ini.SectionEntries(u"N");
    ASSERT_EQ(entries.size(), 10000u);
    for (size_t k = 0; k < entries.size(); ++k) {
        // Entry k has the same name as entry k % 5000; for example, entry 5000 repeats n0.
        EXPECT_EQ(entries[k].first, entries[k % 5000].first);
        EXPECT_EQ(entries[k].second, u"0") << k;
    }
}

TEST(ClsIni, SectionHasValueAsSectionEntriesWouldSay) {
    // A repeated name keeps its first line's value, so a later value of that
    // name does not count; a later section of the same name is not looked at.
    struct Case {
        const char* bytes;
        bool has;
    };
    // In the fourth case only K holds a value, because k's first line is empty and the later k=1
    // does not count. In the fifth case j=1 sits in a second N, which is not looked at.
    const Case cases[] = {
        {"[N]\r\n", false},
        {"[N]\r\nk=\r\nj=\r\n", false},
        {"[N]\r\nk=\r\nk=1\r\n", false},
        {"[N]\r\nk=\r\nk=1\r\nK=1\r\n", true},
        {"[N]\r\nk=\r\n[N]\r\nj=1\r\n", false},
        {"[M]\r\nk=1\r\n", false},
        {"[N]\r\nk=1\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Doc d(c.bytes);
        ASSERT_TRUE(d.ini.Read());
        bool expected = false;
        // The expected flag is computed from SectionEntries, so the table checks both methods and
        // ties them to each other.
        for (const auto& [key, value] : d.ini.SectionEntries(u"N")) expected = expected || !value.empty();
        EXPECT_EQ(expected, c.has);
        EXPECT_EQ(d.ini.SectionHasValue(u"N"), c.has);
    }
}

TEST(ClsIni, ChangesAfterReadingKeepTheTemplate) {
    // Lines read and lines made by changes are saved together in the
    // template's places, also after a second save and a second read.
    Doc d(";head\r\n[A]\r\nk=1\r\n; mid\r\n\r\n[B]\r\nx=2\r\n");
    ASSERT_TRUE(d.ini.Read());
    ASSERT_TRUE(d.ini.SetValue(u"A", u"k", u"9"));
    ASSERT_TRUE(d.ini.SetValue(u"A", u"n", u"10"));
    ASSERT_TRUE(d.ini.SetValue(u"C", u"y", u"3"));
    ASSERT_TRUE(d.ini.Save());
    // The new key n goes right after A's last key, before the comment, and the new section C goes
    // at the end after an empty line.
    const std::string once = ";head\r\n[A]\r\nk=9\r\nn=10\r\n; mid\r\n\r\n[B]\r\nx=2\r\n\r\n[C]\r\ny=3\r\n";
    EXPECT_EQ(d.Saved(), once);
    // Deleting a key added by an earlier change removes only its line; the comments and layout
    // that were read stay in place.
    ASSERT_TRUE(d.ini.Delete(u"A", u"n"));
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), ";head\r\n[A]\r\nk=9\r\n; mid\r\n\r\n[B]\r\nx=2\r\n\r\n[C]\r\ny=3\r\n");

    TempDir::WriteBytes(d.dir.File("more.ini"), "[D]\r\nz=4\r\n");
    d.ini.Path(d.dir.File("more.ini"));
    // Lines now holds only the second file, but the sections from the first read remain: A, B, C
    // and D make four.
    ASSERT_TRUE(d.ini.Read());  // a second read adds its sections to those there
    EXPECT_EQ(d.ini.SectCount(), 4);
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"9");
    EXPECT_EQ(d.ini.GetValue(u"D", u"z", u"-"), u"4");
    EXPECT_EQ(d.ini.Lines(), (std::vector<std::u16string>{u"[D]", u"z=4"}));
}

TEST(ClsIni, DeleteKeysAndSections) {
    Doc d("[A]\r\nk=1\r\nk=2\r\n[A]\r\nk=3\r\n[B]\r\nk=4\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_TRUE(d.ini.Delete(u"A", u"k"));  // every matching line of every section "A"
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"-");
    EXPECT_EQ(d.ini.GetValue(u"B", u"k", u"-"), u"4");
    EXPECT_FALSE(d.ini.Delete(u"A", u"k"));
    // An empty key name deletes sections by name. Here both A sections go, leaving B as the only
    // one.
    EXPECT_TRUE(d.ini.Delete(u"A", u""));
    EXPECT_EQ(d.ini.SectCount(), 1);
    EXPECT_FALSE(d.ini.Delete(u"B", u""));  // the last section stays
    EXPECT_EQ(d.ini.SectCount(), 1);
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), "[B]\r\nk=4\r\n");

    Cls_Ini empty;
    // A document that was never read and never set has nothing to delete.
    EXPECT_FALSE(empty.Delete(u"A", u"k"));
}

TEST(ClsIni, DeleteStopsAtTheFirstKeylessSectionOfTheName) {
    // k is deleted from the first A, then the keyless second A ends the search, so the third A
    // still reads 3.
    Doc d("[A]\r\nk=1\r\n[A]\r\n[A]\r\nk=3\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_TRUE(d.ini.Delete(u"A", u"k"));
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"3");
}

TEST(ClsIni, ModeSavesEveryChangeAtOnce) {
    Doc d("[A]\r\nk=1\r\n");
    ASSERT_TRUE(d.ini.Read());
    // Mode 1 saves after every SetValue and Delete, so the file on disk changes without a call to
    // Save.
    d.ini.Mode(1);
    EXPECT_TRUE(d.ini.SetValue(u"A", u"k", u"2"));
    EXPECT_EQ(d.Saved(), "[A]\r\nk=2\r\n");
    EXPECT_TRUE(d.ini.Delete(u"A", u"k"));
    EXPECT_EQ(d.Saved(), "[A]\r\n");

    Cls_Ini noPath;
    // With no path set, SetValue returns false and adds no section.
    EXPECT_FALSE(noPath.SetValue(u"A", u"k", u"v"));
    EXPECT_EQ(noPath.SectCount(), 0);
}

TEST(ClsIni, ReadRefusesFilesItCannotTakeAndLeavesTheDocumentAsItWas) {
    TempDir dir;
    struct Case {
        const char* name;
        std::string bytes;
        IniReadStatus status;
    } cases[] = {
        {"empty", "", IniReadStatus::Empty},
        {"utf8", "[SV21設定]\r\nCOMポート=5\r\n", IniReadStatus::NotText},  // this source file is UTF-8
        {"truncated", "[A]\r\nk=\x82", IniReadStatus::NotText},
        {"binary", std::string("\x00\xFF\xFE\x80\x81\x00", 6), IniReadStatus::NotText},
    };
    for (const auto& c : cases) {
        TempDir::WriteBytes(dir.File(c.name), c.bytes);
        // A value is first set under base.ini, then the path is switched to the bad file. The
        // value shows whether the failed Read left the document as it was.
        Cls_Ini ini;
        ini.Path(dir.File("base.ini"));
        ASSERT_TRUE(ini.SetValue(u"S", u"k", u"v"));
        ini.Path(dir.File(c.name));
        EXPECT_FALSE(ini.Read()) << c.name;
        EXPECT_EQ(ini.ReadStatus(), c.status) << c.name;
        EXPECT_EQ(ini.SectCount(), 1) << c.name;
        EXPECT_EQ(ini.GetValue(u"S", u"k", u"-"), u"v") << c.name;
    }
    Cls_Ini folder;
    // A folder given as the path gives Unreadable, a status apart from Missing and Empty.
    folder.Path(dir.Path());
    EXPECT_FALSE(folder.Read());
    EXPECT_EQ(folder.ReadStatus(), IniReadStatus::Unreadable);
}

TEST(ClsIni, ReadOfAFileOnlyReadCanLeaveOutLinesThatAreNotText) {
    // Line 3 is a comment saved as UTF-8 (this source file is UTF-8), line 5 a
    // double-byte character cut short before its line end.
    const std::string bytes = Sjis("[A]\r\nk=1\r\n") + "; コメント\r\n" + Sjis("j=2\r\n") + "m=\x82\r" +
                              Sjis("[B]\r\nn=あ\r\n");
    Doc strict(bytes);
    EXPECT_FALSE(strict.ini.Read());
    EXPECT_EQ(strict.ini.ReadStatus(), IniReadStatus::NotText);

    Doc tolerant(bytes);
    // With SkipUndecodableLines the read succeeds and the skipped line numbers are listed. Keys on
    // those lines do not exist, so m gives its default.
    tolerant.ini.SkipUndecodableLines(true);
    ASSERT_TRUE(tolerant.ini.Read());
    EXPECT_EQ(tolerant.ini.ReadStatus(), IniReadStatus::Ok);
    EXPECT_EQ(tolerant.ini.SkippedLines(), (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(tolerant.ini.GetValue(u"A", u"k", u"-"), u"1");
    EXPECT_EQ(tolerant.ini.GetValue(u"A", u"j", u"-"), u"2");
    EXPECT_EQ(tolerant.ini.GetValue(u"A", u"m", u"-"), u"-");
    EXPECT_EQ(tolerant.ini.GetValue(u"B", u"n", u"-"), u"あ");

    Doc clean(Sjis("[A]\r\nk=1\r\n"));
    clean.ini.SkipUndecodableLines(true);
    ASSERT_TRUE(clean.ini.Read());
    // A file with no undecodable lines leaves SkippedLines empty, even with skipping turned on.
    EXPECT_TRUE(clean.ini.SkippedLines().empty());
}

TEST(ClsIni, LargeFilesReadAsSmallOnes) {
    // The file is read in pieces: line ends, double-byte characters and UTF-8
    // sequences at every offset a piece may end on, and lines longer than a
    // piece, must read as in a small file. Lines of 4096 bytes after a first
    // block of 4097 put a CR at every offset one short of a multiple of 4096
    // and its LF just after it.
    std::string bytes = Sjis("[S]\r\n;") + std::string(4089, 'c') + "\r\n";
    ASSERT_EQ(bytes.size(), 4097u);
    for (int i = 0; i < 40; ++i) {
        std::string line = "k" + std::to_string(1000 + i) + "=";
        // The key such as "k1000=" is 6 bytes, then 4086 'v' and the two-byte あ make 4094, plus
        // CRLF: 4096 bytes per line.
        line += std::string(4094 - line.size() - 2, 'v') + Sjis("あ");
        bytes += line + "\r\n";
    }
    // Longer than a piece, with a double-byte character across a piece's end.
    std::string longValue = "x";
    for (int i = 0; i < 35000; ++i) longValue += Sjis("あ");
    bytes += "long=" + longValue + "\r\n" + "bad=\x82\r\n" + Sjis("last=い\r\n");

    Doc strict(bytes);
    EXPECT_FALSE(strict.ini.Read());
    EXPECT_EQ(strict.ini.ReadStatus(), IniReadStatus::NotText);

    Doc d(bytes);
    d.ini.SkipUndecodableLines(true);
    ASSERT_TRUE(d.ini.Read());
    EXPECT_FALSE(d.ini.Form().Faulty());
    EXPECT_EQ(d.ini.SkippedLines(), (std::vector<int32_t>{44}));
    const auto entries = d.ini.SectionEntries(u"S");
    ASSERT_EQ(entries.size(), 42u);
    for (size_t i = 0; i < 40; ++i) {
        // The value is 4086 'v' plus one あ, so 4094 - 6 - 2 + 1 = 4087 UTF-16 units.
        EXPECT_EQ(entries[i].second.size(), 4094u - 6u - 2u + 1u) << i;
        EXPECT_EQ(entries[i].second.back(), u'あ') << i;
    }
    EXPECT_EQ(d.ini.GetValue(u"S", u"long", u"-"), u"x" + std::u16string(35000, u'あ'));
    EXPECT_EQ(d.ini.GetValue(u"S", u"last", u"-"), u"い");

    // UTF-8 with a three-byte sequence at each of those offsets is still UTF-8.
    std::string utf8 = "[S]\r\n;" + std::string(4089, 'c') + "\r\n";
    for (int i = 0; i < 40; ++i) utf8 += std::string(4093, 'u') + "\xE3\x81\x82" + "\r\n";
    Doc u(utf8);
    u.ini.SkipUndecodableLines(true);
    // The result of Read is not checked here; only Form is, which must report UTF-8 with CRLF line
    // ends.
    u.ini.Read();
    EXPECT_TRUE(u.ini.Form().utf8);
    EXPECT_FALSE(u.ini.Form().lfOnly);
}

TEST(ClsIni, WindowsSingleBytesAreText) {
    // 0x80 and 0xA0 are written by Windows' code page 932; a file holding them opens and saves back unchanged.
    const std::string bytes = Sjis("[A]\r\nk=") + "\x80\xA0\xFD\xFE\xFF" + "\r\n";
    Doc d(bytes);
    ASSERT_TRUE(d.ini.Read());
    // 0x80 reads as U+0080, and 0xA0 and 0xFD to 0xFF read as U+F8F0 to U+F8F3. Save maps each
    // back to its own byte.
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"-"), u"\u0080\uF8F0\uF8F1\uF8F2\uF8F3");
    ASSERT_TRUE(d.ini.Save());
    EXPECT_EQ(d.Saved(), bytes);
}

TEST(ClsIni, LinesEndAtCrLfOrLoneCrOnly) {
    // CRLF and a lone CR end lines, but a lone LF does not. So "\r\r\n" gives "k=1" and an empty
    // line, "j=a\nb" stays one line, and the last "\r\n" ends an empty line.
    Doc d("[A]\rk=1\r\r\nj=a\nb\r\n\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.Lines(), (std::vector<std::u16string>{u"[A]", u"k=1", u"", u"j=a\nb", u""}));
    EXPECT_EQ(d.ini.GetValue(u"A", u"j", u"-"), u"a\nb");
}

TEST(ClsIni, VeryLongLinesAreKept) {
    std::string value(200000, 'x');
    Doc d("[A]\r\nk=" + value + "\r\n");
    ASSERT_TRUE(d.ini.Read());
    EXPECT_EQ(d.ini.GetValue(u"A", u"k", u"").size(), value.size());
}

TEST(ClsIni, TypedSettersWriteTheirTextForms) {
    TempDir dir;
    Cls_Ini ini;
    ini.Path(dir.File("typed.ini"));
    ini.Section(u"T");
    // The 16-bit and 32-bit limits are written in plain decimal and flags as True or False. 0.1 as
    // a double and as a single both write "0.1", and a string keeps its blanks.
    EXPECT_TRUE(ini.SetInt(u"i", -32768));
    EXPECT_TRUE(ini.SetLong(u"l", 2147483647));
    EXPECT_TRUE(ini.SetBool(u"t", true));
    EXPECT_TRUE(ini.SetBool(u"f", false));
    EXPECT_TRUE(ini.SetDouble(u"d", 0.1));
    EXPECT_TRUE(ini.SetSingle(u"s", 0.1f));
    EXPECT_TRUE(ini.SetString(u"str", u" 文字 "));
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(
        TempDir::ReadBytes(ini.Path()),
        Sjis("[T]\r\ni=-32768\r\nl=2147483647\r\nt=True\r\nf=False\r\nd=0.1\r\ns=0.1\r\nstr= 文字 \r\n"));
    // Getters use the current Section set above, and a key that does not exist returns the given
    // default.
    EXPECT_EQ(ini.GetSingle(u"s", 0), 0.1f);
    EXPECT_EQ(ini.GetDouble(u"d", 0), 0.1);
    EXPECT_EQ(ini.GetString(u"str", u""), u" 文字 ");
    EXPECT_EQ(ini.GetDouble(u"missing", 2.5), 2.5);
}

TEST(ClsIni, TypedGettersConvertOrFail) {
    struct Case {
        std::string stored;
        std::optional<int32_t> asInt, asLong;  // nullopt: the getter fails
        int32_t intError, longError;
    } cases[] = {
        {"123", 123, 123, 0, 0},
        {" -5\t", -5, -5, 0, 0},
        {"+7", 7, 7, 0, 0},
        {"32767", 32767, 32767, 0, 0},
        {"-32768", -32768, -32768, 0, 0},
        {"32768", std::nullopt, 32768, 6, 0},
        {"-40000", std::nullopt, -40000, 6, 0},
        {"2147483648", std::nullopt, std::nullopt, 6, 6},
        {"99999999999999999999999", std::nullopt, std::nullopt, 6, 6},
        {"", std::nullopt, std::nullopt, 13, 13},
        {"abc", std::nullopt, std::nullopt, 13, 13},
        {"1.5", std::nullopt, std::nullopt, 13, 13},
        {"12x", std::nullopt, std::nullopt, 13, 13},
        {"99999999999999999999x", std::nullopt, std::nullopt, 13, 13},
        {"-", std::nullopt, std::nullopt, 13, 13},
        {"１２", std::nullopt, std::nullopt, 13, 13},  // full-width digits are no number
    };
    // GetInt fails with 6 on a whole number outside -32768 to 32767, and GetLong with 6 outside
    // the 32-bit range. Both fail with 13 on text that is not a whole number, even when its digits
    // would overflow. Blanks around the number and a '+' sign are accepted.
    for (const auto& c : cases) {
        Doc d(Sjis("[T]\r\nv=" + c.stored + "\r\n"));
        ASSERT_TRUE(d.ini.Read());
        d.ini.Section(u"T");
        if (c.asInt)
            EXPECT_EQ(d.ini.GetInt(u"v", 0), *c.asInt) << c.stored;
        else
            ExpectError([&] { d.ini.GetInt(u"v", 0); }, c.intError, "Cls_Ini.GetInt");
        if (c.asLong)
            EXPECT_EQ(d.ini.GetLong(u"v", 0), *c.asLong) << c.stored;
        else
            ExpectError([&] { d.ini.GetLong(u"v", 0); }, c.longError, "Cls_Ini.GetLong");
    }
}

TEST(ClsIni, FlagsReadWordsInAnyCaseAndNumbers) {
    struct Case {
        std::string stored;
        std::optional<bool> value;
    } cases[] = {
        {"True", true}, {"false", false}, {" TRUE ", true},      {"0", false},       {"-1", true},
        {"5", true},    {"0.0", false},   {"yes", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& c : cases) {
        Doc d("[T]\r\nv=" + c.stored + "\r\n");
        ASSERT_TRUE(d.ini.Read());
        d.ini.Section(u"T");
        // The default passed is the opposite of the expected flag, so returning the default could
        // never pass.
        if (c.value)
            EXPECT_EQ(d.ini.GetBool(u"v", !*c.value), *c.value) << c.stored;
        else
            ExpectError([&] { d.ini.GetBool(u"v", false); }, 13, "Cls_Ini.GetBool");
        EXPECT_TRUE(d.ini.GetBool(u"missing", true));
        EXPECT_FALSE(d.ini.GetBool(u"missing", false));
    }
    Doc d("[T]\r\nbig=1e300\r\nhuge=1e999\r\n");
    ASSERT_TRUE(d.ini.Read());
    d.ini.Section(u"T");
    // 1e300 fits a double but not a single, so only GetSingle fails with 6, while 1e999 is too
    // large even for a double.
    ExpectError([&] { d.ini.GetSingle(u"big", 0); }, 6, "Cls_Ini.GetSingle");
    ExpectError([&] { d.ini.GetDouble(u"huge", 0); }, 6, "Cls_Ini.GetDouble");
    EXPECT_EQ(d.ini.GetDouble(u"big", 0), 1e300);
}

TEST(ClsIni, SaveRefusesTextThatCannotBeWrittenFaithfully) {
    for (const std::u16string& value :
         {std::u16string(u"€"), std::u16string(u"a\rb"), std::u16string(u"😀")}) {
        Doc d("[A]\r\nk=old\r\n");
        ASSERT_TRUE(d.ini.Read());
        ASSERT_TRUE(d.ini.SetValue(u"A", u"k", value));
        EXPECT_FALSE(d.ini.Save());
        EXPECT_EQ(d.Saved(), "[A]\r\nk=old\r\n");
        EXPECT_EQ(FilesIn(d.dir.Path()), 1u);
    }
}

TEST(ClsIni, SaveThatFailsPartWayReturnsFalseAndKeepsTheOldFile) {
    Doc d("[A]\r\nk=old\r\n");
    ASSERT_TRUE(d.ini.Read());
    // A 10000-character value makes the file larger than the 4096-byte limit set below.
    ASSERT_TRUE(d.ini.SetValue(u"A", u"k", std::u16string(10000, u'x')));
    // Files may not grow beyond 4 KiB for a moment: the write stops part-way.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // SIGXFSZ is ignored so that going past RLIMIT_FSIZE makes the write return an error instead
    // of ending the test process.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = d.ini.Save();
    // The limit and the handler are restored right after Save, before any check, so a failed
    // expectation cannot leave them in force.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(d.Saved(), "[A]\r\nk=old\r\n");
    EXPECT_EQ(FilesIn(d.dir.Path()), 1u);  // no temporary file left behind
}

TEST(ClsIni, SaveIntoMissingFolderFails) {
    TempDir dir;
    Cls_Ini ini;
    ini.Path(dir.File("no/such/folder.ini"));
    ASSERT_TRUE(ini.SetValue(u"A", u"k", u"v"));
    EXPECT_FALSE(ini.Save());
    // A document with no path cannot save at all.
    Cls_Ini noPath;
    EXPECT_FALSE(noPath.Save());
}

TEST(ClsIni, ReleaseEmptiesTheDocument) {
    Doc d("[A]\r\nk=1\r\n");
    ASSERT_TRUE(d.ini.Read());
    d.ini.Mode(1);
    d.ini.Section(u"A");
    // Release clears the path, current section, mode and all content together.
    d.ini.Release();
    EXPECT_EQ(d.ini.Path(), "");
    EXPECT_EQ(d.ini.Section(), u"");
    EXPECT_EQ(d.ini.Mode(), 0);
    EXPECT_EQ(d.ini.SectCount(), 0);
    EXPECT_TRUE(d.ini.Lines().empty());
}

}  // namespace
}  // namespace du21r
