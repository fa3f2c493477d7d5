// The port monitor's event table, line assembly, text box rule and port search.
#include "link/port_monitor.h"

#include <gtest/gtest.h>

#include "sim/device_sim.h"
#include "sim/sim_serial.h"
#include "link_test_support.h"

namespace du21r::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

TEST(PortMonitorTableTest, KnownCodesGetTheirDescription) {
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

TEST(PortMonitorTableTest, LinesAreJoinedAcrossFeedsAndEndedByCr) {
    MonitorLineAssembler a;
    EXPECT_TRUE(a.Feed(Bytes("!A")).empty());
    EXPECT_EQ(a.PendingCode(), u"!A");
    auto lines = a.Feed(Bytes("7\r\r!B0\r!9"));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], u"!A7 通話中ON");
    EXPECT_EQ(lines[1], u"");
    EXPECT_EQ(lines[2], u"!B0");
    EXPECT_EQ(a.PendingCode(), u"!9");
    const uint8_t odd[] = {0x01, 0xB1, 0x0D};
    lines = a.Feed(odd);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], u"!9?ｱ");
}

TEST(PortMonitorTableTest, TheBoxKeepsItsLastCharactersWhenFull) {
    std::u16string box;
    const std::u16string line(98, u'x');  // 100 characters with CR LF
    for (int i = 0; i < 163; ++i) AppendMonitorLog(box, line);
    EXPECT_EQ(box.size(), 16300u);
    AppendMonitorLog(box, line);  // 16400 > 16383
    EXPECT_EQ(box.size(), 8192u);
    EXPECT_EQ(box.substr(box.size() - 2), u"\r\n");
}

class PortMonitorTest : public LinkTest {};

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
    auto lines = monitor.Tick();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], u"!A5 着信");
    EXPECT_EQ(lines[1], u"!91 1");
    EXPECT_EQ(monitor.LogText(), u"!A5 着信\r\n!91 1\r\n");
    std::u16string log;
    DecodeCp932(TempDir::ReadBytes(dir_.File("SYSTEM.LOG")), log);
    EXPECT_NE(log.find(u" !91 1\r\n"), std::u16string::npos);

    EXPECT_TRUE(monitor.Choose(2));
    EXPECT_EQ(G_CommHandle[4], -1);
    EXPECT_EQ(monitor.SelectedPort(), 2);
    monitor.CloseAll();
    EXPECT_EQ(G_CommHandle[2], -1);
}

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
