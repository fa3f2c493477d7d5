// The port monitor's event table, line assembly, text box rule and port search.
#include "link/port_monitor.h"

#include <gtest/gtest.h>

#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

// Turns text into the raw bytes that Feed takes.
std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PortMonitorTableTest, KnownCodesGetTheirDescription) {
    // The table has 22 entries. A known code is shown as the code, a space and its description.
    // Unknown codes such as "!B0", and the lower-case "!a7", are shown bare, so lookup is
    // case-sensitive, and an empty code stays empty.
    EXPECT_EQ(MonitorEventTable().size(), 22u);
    struct Case {
        const char16_t* code;
        const char16_t* shown;
    } cases[] = {
        {u"!A7", u"!A7 通話中ON"},  {u"!22", u"!22 着信音"},   {u"!2A", u"!2A 着信音"},
        {u"!9B", u"!9B *"},         {u"!9A", u"!9A 0"},        {u"!99", u"!99 9"},
        {u"!AA", u"!AA ダイヤル終了"}, {u"!E7", u"!E7 理由値RT"}, {u"!B0", u"!B0"},
        {u"!a7", u"!a7"},           {u"", u""},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeMonitorLine(c.code), c.shown);
}

// Feed returns only finished lines and keeps the unfinished tail as PendingCode across calls.
TEST(PortMonitorTableTest, LinesAreJoinedAcrossFeedsAndEndedByCr) {
    MonitorLineAssembler a;
    EXPECT_TRUE(a.Feed(Bytes("!A")).empty());
    EXPECT_EQ(a.PendingCode(), u"!A");
    // Tracing "7\r\r!B0\r!9": the first CR completes "!A7", the second CR gives an empty line, the
    // next gives "!B0", and "!9" is left pending.
    auto lines = a.Feed(Bytes("7\r\r!B0\r!9"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"!A7 通話中ON");
    EXPECT_EQ(lines[1], u"");
    EXPECT_EQ(lines[2], u"!B0");
    EXPECT_EQ(a.PendingCode(), u"!9");
    // The control byte shows up as '?' in the finished line, and the following byte is decoded as
    // text.
    const uint8_t odd[] = {0x01, 0xB1, 0x0D};
    lines = a.Feed(odd);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"!9?ｱ");
}

// Each line adds 100 characters. 163 lines make 16300, which is under the 16383 limit. The 164th
// makes 16400, so the box is cut to its last 8192 characters, which still end on CR LF.
TEST(PortMonitorTableTest, TheBoxKeepsItsLastCharactersWhenFull) {
    std::u16string box;
    const std::u16string line(98, u'x');  // 100 characters with CR LF
    for (int i = 0; i < 163; ++i) AppendMonitorLog(box, line);
    EXPECT_EQ(box.size(), 16300u);
    AppendMonitorLog(box, line);  // 16400 > 16383
    EXPECT_EQ(box.size(), 8192u);
    EXPECT_EQ(box.substr(box.size() - 2), u"\r\n");
}

// A stream without CR cannot grow the pending line without end: it is cut into
// lines of the limit's length, and nothing received is lost.
TEST(PortMonitorTableTest, APendingLineWithoutCrIsCutAtTheLimit) {
    // One hundred chunks of 1000 'x' arrive with no CR. The pending text stays below the limit,
    // every line cut off is exactly the limit's length, and lines plus pending add up to all
    // 100000 bytes.
    MonitorLineAssembler a;
    std::vector<std::u16string> lines;
    const std::vector<uint8_t> chunk(1000, 'x');
    for (int i = 0; i < 100; ++i) {
        for (auto& l : a.Feed(chunk)) lines.push_back(std::move(l));
        EXPECT_LT(a.PendingCode().size(), kMonitorPendingLimit);
    }
    size_t total = a.PendingCode().size();
    for (const auto& l : lines) {
        EXPECT_EQ(l.size(), kMonitorPendingLimit);
        total += l.size();
    }
    EXPECT_EQ(total, 100000u);
    // An ordinary event code is untouched by the limit.
    a.Clear();
    auto codes = a.Feed(Bytes("!A7\r"));
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0], u"!A7 通話中ON");
}

TEST(PortMonitorTableTest, TheLogLimitAllowsABurstThenTenLinesASecond) {
    struct Case {
        int64_t spacingMs;  // between lines
        int lines;
        int allowed;
    } cases[] = {
        {0, 100, 100},                       // a burst within the limit
        {0, 1000, 100},                      // a flood: the burst only
        {1, 1000, 100 + 999 * 10 / 1000},    // one line a millisecond for a second
        {100, 500, 500},                     // ten a second are always let through
        {50, 600, 100 + (599 * 50 * 10) / 1000 + 1},
    };
    for (const auto& c : cases) {
        MonitorLogLimiter limiter;
        int allowed = 0;
        for (int i = 0; i < c.lines; ++i) allowed += limiter.Allow(1000000 + i * c.spacingMs) ? 1 : 0;
        EXPECT_NEAR(allowed, c.allowed, 1) << c.spacingMs << " " << c.lines;
        // Dropped counts every line the limiter refused.
        EXPECT_EQ(limiter.Dropped(), c.lines - allowed);
    }
}

class PortMonitorTest : public LinkTest {};

TEST_F(PortMonitorTest, AFloodingDeviceIsRateLimitedInTheSystemLog) {
    DeviceSim working;
    working.MutableConfig().modelCode.clear();
    SimSerialBackend backend;
    backend.Attach(3, &working);
    SetSerialBackend(&backend);
    PortMonitor monitor;
    int64_t now = 5000;
    // The injected clock stays fixed through the flood, so the limiter gets no time to let further
    // lines through.
    monitor.SetClock([&] { return now; });
    ASSERT_EQ(monitor.OpenAll(), 1);
    working.SendEvent("!A5");
    monitor.Tick();
    ASSERT_EQ(monitor.SelectedPort(), 3);
    size_t shown = 0;
    for (int i = 0; i < 500; ++i) {
        working.SendEvent("!91");
        shown += monitor.Tick().size();
    }
    // The window gets the 500 flood lines, plus the "!A5" read on the first loop tick, because the
    // selecting tick read nothing.
    EXPECT_EQ(shown, 501u) << "the window still shows every line";
    // Of the 501 lines, 100 go to the log and 401 are dropped. After the minute has passed, "!A6"
    // is logged, and the line with the dropped count is written too.
    now += 60000;  // a minute later the device speaks once more
    working.SendEvent("!A6");
    monitor.Tick();
    monitor.CloseAll();

    std::u16string log;
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    // The monitor's lines: the burst, the count left out, the last event.
    size_t lines = 0;
    // Monitor lines are recognised in SYSTEM.LOG by " !" before the event code, or by the text of
    // the dropped-count notice.
    for (size_t start = 0, end; (end = log.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
        const std::u16string line = log.substr(start, end - start);
        if (line.find(u" !") != std::u16string::npos || line.find(u"行をログに記録しませんでした") != std::u16string::npos)
            ++lines;
    }
    EXPECT_EQ(lines, static_cast<size_t>(kMonitorLogBurst) + 2);
    EXPECT_NE(log.find(MonitorLogDroppedLine(401)), std::u16string::npos);
    EXPECT_NE(log.find(u" !A6 通話中OFF\r\n"), std::u16string::npos);
}



// Both ports are opened and nothing is selected (port 0) until one of them speaks. Then the
// speaking port is kept and the other is closed, and its menu entry is no longer checked.
TEST_F(PortMonitorTest, SearchSettlesOnThePortThatSpeaks) {
    DeviceSim quiet, working;
    quiet.MutableConfig().modelCode.clear();
    working.MutableConfig().modelCode.clear();
    SimSerialBackend backend;
    backend.Attach(2, &quiet);
    backend.Attach(4, &working);
    SetSerialBackend(&backend);
    PortMonitor monitor;
    ASSERT_EQ(monitor.OpenAll(), 2);
    EXPECT_EQ(monitor.Caption(), u"通信ポート監視中 - VE110");
    EXPECT_TRUE(monitor.Tick().empty());
    EXPECT_EQ(monitor.SelectedPort(), 0);

    working.SendEvent("!A5");
    EXPECT_TRUE(monitor.Tick().empty());  // the tick that chooses reads nothing
    EXPECT_EQ(monitor.SelectedPort(), 4);
    EXPECT_EQ(monitor.Caption(), u"COM4オープン中 - VE110");
    EXPECT_EQ(G_CommHandle[2], -1);
    EXPECT_TRUE(monitor.MenuChecked(4));
    EXPECT_FALSE(monitor.MenuChecked(2));

    working.SendEvent("!91");
    // The next tick returns the "!A5" held back while choosing, together with "!91". LogText ends
    // each line with CR LF.
    auto lines = monitor.Tick();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"!A5 着信");
    EXPECT_EQ(lines[1], u"!91 1");
    EXPECT_EQ(monitor.LogText(), u"!A5 着信\r\n!91 1\r\n");
    std::u16string log;
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    EXPECT_NE(log.find(u" !91 1\r\n"), std::u16string::npos);

    // Choosing port 2 by hand closes port 4. CloseAll then leaves both handle slots at -1.
    EXPECT_TRUE(monitor.Choose(2));
    EXPECT_EQ(G_CommHandle[4], -1);
    EXPECT_EQ(monitor.SelectedPort(), 2);
    monitor.CloseAll();
    EXPECT_EQ(G_CommHandle[2], -1);
}

// With no device attached, nothing opens, the caption says the port is closed, and the menu entry
// for port 1 is disabled.
TEST_F(PortMonitorTest, NoPortAtAll) {
    SimSerialBackend backend;
    SetSerialBackend(&backend);
    PortMonitor monitor;
    EXPECT_EQ(monitor.OpenAll(), 0);
    EXPECT_EQ(monitor.Caption(), u"ポートは閉じています - VE110");
    EXPECT_FALSE(PortMonitor::MenuEnabled(1));
}

}  // namespace
}  // namespace du21r::test
