// The machine's serial devices read from a device folder and a sysfs laid out
// as Linux lays them out (by-id names, USB vendor and model), the port numbers
// they stand for with the pins of the preferences, and the pins edited through
// du21r-cli ports: the preferences file stays code page 932 with CR LF lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "common/run_program.h"
#include "core/preferences.h"
#include "link/port_paths.h"
#include "link/port_selection.h"
#include "link_test_support.h"
#include "sim/device_sim.h"
#include "sim/sim_serial.h"

namespace du21r::test {
namespace {

namespace fs = std::filesystem;

// Builds a fake device folder and sysfs inside the test's temporary folder before each test, and
// points the device lookup at them with SetDeviceRoots. Every test in this file and in
// PortSelectionPinsTest therefore sees the same eight nodes, whatever serial ports the machine
// really has.
class PortPinsTest : public LinkTest {
  protected:
    void SetUp() override {
        LinkTest::SetUp();
        dev_ = dir_.Path() + "/dev";
        sys_ = dir_.Path() + "/sys";
        fs::create_directories(dev_ + "/serial/by-id");
        // The nodes are empty regular files. Of these, the listing below keeps only ttyUSB0,
        // ttyACM0, ttyUSB1, ttyUSB10 and ttyS0. It leaves out tty1, null and ttyS1, whose sysfs
        // type is 0.
        for (const char* tty :
             {"ttyUSB0", "ttyUSB1", "ttyUSB10", "ttyACM0", "ttyS0", "ttyS1", "tty1", "null"})
            TempDir::WriteBytes(dev_ + "/" + tty, "");
        // The relative target resolves from dev/serial/by-id to dev/ttyUSB0. The listing then
        // shows ttyUSB0 under this by-id name rather than as dev/ttyUSB0.
        fs::create_symlink("../../ttyUSB0",
                           dev_ + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
        // ttyUSB0 and ttyACM0 on USB devices, ttyS0 a UART, ttyS1 a port without hardware.
        UsbTty("ttyUSB0", "1-2",
               {{"idVendor", "0403"},
                {"idProduct", "6001"},
                {"manufacturer", "FTDI"},
                {"product", "FT232R USB UART"}});
        // Only the ids are given, with no manufacturer or product. Its description therefore falls
        // back to "USB 2341:0043".
        UsbTty("ttyACM0", "1-3", {{"idVendor", "2341"}, {"idProduct", "0043"}});
        // The type attribute is 4 for ttyS0, which is listed, and 0 for ttyS1, which the listing
        // leaves out.
        Attribute(sys_ + "/class/tty/ttyS0", "type", "4");
        Attribute(sys_ + "/class/tty/ttyS1", "type", "0");
        SetDeviceRoots(DeviceRoots{dev_, sys_});
    }
    void TearDown() override {
        // Restores the default roots so that tests run later never look into this temporary tree.
        SetDeviceRoots(DeviceRoots{});
        LinkTest::TearDown();
    }

    // Writes one attribute file, creating its folder first. The value gets a trailing newline, as
    // real sysfs attribute files have.
    static void Attribute(const std::string& folder, const std::string& name, const std::string& value) {
        fs::create_directories(folder);
        TempDir::WriteBytes(folder + "/" + name, value + "\n");
    }
    // Puts the vendor, product and name attributes in the USB device folder. It creates an
    // interface folder named "<usb>:1.0" below it and links class/tty/<tty>/device to that
    // interface. The attributes therefore sit one folder above the link's target. For example,
    // ttyUSB0 on "1-2" gets .../usb1/1-2/idVendor and a link to .../usb1/1-2/1-2:1.0.
    void UsbTty(const std::string& tty, const std::string& usb,
                const std::vector<std::pair<std::string, std::string>>& attributes) {
        const std::string device = sys_ + "/devices/pci0000:00/usb1/" + usb;
        for (const auto& [name, value] : attributes) Attribute(device, name, value);
        const std::string interface = device + "/" + usb + ":1.0";
        fs::create_directories(interface + "/" + tty);
        fs::create_directories(sys_ + "/class/tty/" + tty);
        fs::create_symlink(interface, sys_ + "/class/tty/" + tty + "/device");
    }

    // Copies the built du21r-cli into the temporary folder on first use and marks it executable
    // (0755). Later calls reuse the copy, and the relative-path case runs it as ./du21r-cli from
    // that folder.
    ProgramRun Cli(const std::vector<std::string>& args) {
        if (!fs::exists(dir_.File("du21r-cli"))) {
            TempDir::WriteBytes(dir_.File("du21r-cli"), TempDir::ReadBytes(BuiltProgram("du21r-cli")));
            chmod(dir_.File("du21r-cli").c_str(), 0755);
        }
        return RunProgram(dir_.File("du21r-cli"), args);
    }
    // Returns the raw bytes, so comparisons check the code page 932 encoding and the CR LF line
    // ends exactly.
    std::string Prefs() const { return TempDir::ReadBytes(dir_.File("DU21R.CFG")); }

    std::string dev_;
    std::string sys_;
};

// The expected order puts USB devices before the others and sorts names by number, so ttyUSB10
// follows ttyUSB1. A description is "manufacturer product (vendor:product)" when names exist, "USB
// vendor:product" with ids only, and empty without sysfs.
TEST_F(PortPinsTest, SerialDevicesComeInPortOrderWithTheirUsbNames) {
    const std::vector<SerialDevice> devices = ListSerialDevices();
    struct Expected {
        std::string path;
        std::string kernelName;
        std::string description;
    };
    const std::vector<Expected> expected = {
        {dev_ + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0", "ttyUSB0",
         "FTDI FT232R USB UART (0403:6001)"},
        {dev_ + "/ttyACM0", "ttyACM0", "USB 2341:0043"},  // no names in its sysfs folder
        {dev_ + "/ttyUSB1", "ttyUSB1", ""},               // no sysfs entry: nothing known about it
        {dev_ + "/ttyUSB10", "ttyUSB10", ""},             // after ttyUSB1, by number
        {dev_ + "/ttyS0", "ttyS0", ""},
    };
    // Stops here on a size mismatch so the loop never indexes past the end of devices.
    ASSERT_EQ(devices.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(devices[i].path, expected[i].path);
        EXPECT_EQ(devices[i].kernelName, expected[i].kernelName);
        EXPECT_EQ(devices[i].description, expected[i].description);
    }
}

// Ten entries, ports 0 to 9. Pinned numbers keep their pin, even a path that does not exist like
// port 0's. The free numbers take the listed devices in order, skipping any device already pinned.
// Traced: 1 gets the FTDI by-id path, ttyACM0 is taken by pin 2, 3 gets ttyUSB1, 4 gets ttyUSB10,
// 5 gets ttyS0, and 6 to 9 stay empty.
TEST_F(PortPinsTest, PortNumbersTakeThePinsFirstAndTheMachinesDevicesInOrder) {
    ASSERT_TRUE(SetPortAssignment(2, dev_ + "/ttyACM0"));
    ASSERT_TRUE(SetPortAssignment(0, "/srv/sentovarin"));
    const std::vector<PortAssignment> ports = CurrentPortAssignments();
    ASSERT_EQ(ports.size(), 10u);
    EXPECT_EQ(ports[0].port, 0);
    EXPECT_EQ(ports[0].path, "/srv/sentovarin");
    EXPECT_TRUE(ports[0].pinned);
    EXPECT_EQ(ports[1].path, dev_ + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0");
    EXPECT_EQ(ports[1].description, "FTDI FT232R USB UART (0403:6001)");
    EXPECT_FALSE(ports[1].pinned);
    EXPECT_EQ(ports[2].path, dev_ + "/ttyACM0");
    EXPECT_EQ(ports[2].description, "USB 2341:0043");
    EXPECT_TRUE(ports[2].pinned);
    EXPECT_EQ(ports[3].path, dev_ + "/ttyUSB1");
    EXPECT_EQ(ports[5].path, dev_ + "/ttyS0");
    EXPECT_EQ(ports[6].path, "");
    EXPECT_EQ(ports[9].port, 9);
}

// Only "COM" in any letter case followed by a single digit 0 to 9 gives a number. Two digits, a
// letter, another prefix, an empty name or a bare digit all give -1.
TEST_F(PortPinsTest, PortNames) {
    const std::vector<std::pair<std::string, int16_t>> cases = {{"COM1", 1},   {"com9", 9},  {"Com0", 0},
                                                                {"COM10", -1}, {"COMA", -1}, {"LPT1", -1},
                                                                {"", -1},      {"1", -1}};
    for (const auto& [name, port] : cases) EXPECT_EQ(PortNumberOf(name), port) << name;
}

// Seeds a file with other sections. The first pin appends a [ポート割当] section after one blank line
// and leaves the existing bytes unchanged.
TEST_F(PortPinsTest, PinAndUnpinRoundTripThroughTheCommandLine) {
    TempDir::WriteBytes(dir_.File("DU21R.CFG"),
                        Sjis("[SV21設定]\r\nCOMポート=4\r\n\r\n[履歴]\r\nFILE0=/home/you/現場.INI\r\n"));
    const std::string link = dir_.File("sentovarin");
    ProgramRun pin = Cli({"ports", "--pin", "COM3", link});
    EXPECT_EQ(pin.exitCode, 0) << pin.err;
    // Pinning a path that does not exist still succeeds with exit code 0, but warns on stderr.
    EXPECT_NE(pin.err.find("does not exist now"), std::string::npos) << pin.err;
    EXPECT_EQ(Prefs(), Sjis("[SV21設定]\r\nCOMポート=4\r\n\r\n[履歴]\r\nFILE0=/home/you/"
                            "現場.INI\r\n\r\n[ポート割当]\r\nCOM3=" +
                            link + "\r\n"));
    EXPECT_EQ(GetPortAssignment(3), link);

    // --pin=... and a by-id name kept as given; the listing shows both pins.
    const std::string byId = dev_ + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0";
    // Accepts the --pin=NAME form in lower case. The by-id path is stored as given, not resolved
    // to ttyUSB0.
    pin = Cli({"ports", "--pin=com1", byId});
    EXPECT_EQ(pin.exitCode, 0) << pin.err;
    EXPECT_EQ(GetPortAssignment(1), byId);
    const ProgramRun list = Cli({"ports"});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    // Listing lines are tab separated: port name, path, "pinned", then the description. COM3's
    // line ends right after the last tab because its path has no description.
    EXPECT_NE(list.out.find("COM1\t" + byId + "\tpinned\t"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("COM3\t" + link + "\tpinned\t\n"), std::string::npos) << list.out;

    // A relative path is pinned as an absolute one: the programs start elsewhere.
    ProgramRun relative =
        RunProgram("/bin/sh", {"-c", "cd '" + dir_.Path() + "' && ./du21r-cli ports --pin COM4 sim/link"});
    EXPECT_EQ(relative.exitCode, 0) << relative.err;
    EXPECT_EQ(GetPortAssignment(4), dir_.File("sim/link"));

    // Unpinning removes only the COMn key from the pin section. The separate COMポート=4 setting in
    // [SV21設定] is untouched, as GetComPort shows.
    EXPECT_EQ(Cli({"ports", "--unpin", "COM3"}).exitCode, 0);
    EXPECT_EQ(Cli({"ports", "--unpin=COM4"}).exitCode, 0);
    EXPECT_EQ(GetPortAssignment(3), "");
    EXPECT_EQ(GetPortAssignment(1), byId);
    EXPECT_EQ(GetComPort(), 4);
    EXPECT_EQ(Prefs(), Sjis("[SV21設定]\r\nCOMポート=4\r\n\r\n[履歴]\r\nFILE0=/home/you/"
                            "現場.INI\r\n\r\n[ポート割当]\r\nCOM1=" +
                            byId + "\r\n"));

    // Exit code 2 covers a port number outside 0 to 9, --pin without a path, and --pin together
    // with --unpin in one command line.
    EXPECT_EQ(Cli({"ports", "--pin", "COM12", link}).exitCode, 2);
    EXPECT_EQ(Cli({"ports", "--pin", "COM1"}).exitCode, 2);
    EXPECT_EQ(Cli({"ports", "--pin", "COM1", link, "--unpin", "COM2"}).exitCode, 2);
    EXPECT_EQ(GetPortAssignment(1), byId) << "a refused command line changes nothing";
}

// Each case breaks either the encoding (UTF-8) or the line ends (LF only). The command line
// refuses to pin with exit code 2 and names the file and the problem. The listing still works with
// exit code 0 but repeats the warning.
TEST_F(PortPinsTest, APreferencesFileFromAnotherEditorIsLeftAloneAndExplained) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"UTF-8, LF", "[ポート割当]\nCOM1=/home/you/sentovarin\n", "UTF-8"},
        {"code page 932, LF", Sjis("[ポート割当]\nCOM1=/home/you/sentovarin\n"), "LF only"},
        {"UTF-8, CR LF", "[ポート割当]\r\nCOM1=/home/you/sentovarin\r\n", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir::WriteBytes(dir_.File("DU21R.CFG"), c.bytes);
        const ProgramRun pin = Cli({"ports", "--pin", "COM2", "/dev/ttyUSB0"});
        EXPECT_EQ(pin.exitCode, 2);
        EXPECT_NE(pin.err.find(c.says), std::string::npos) << pin.err;
        EXPECT_NE(pin.err.find(dir_.File("DU21R.CFG")), std::string::npos) << pin.err;
        // The refused pin must not have rewritten the file in any way.
        EXPECT_EQ(TempDir::ReadBytes(dir_.File("DU21R.CFG")), c.bytes);
        const ProgramRun list = Cli({"ports"});
        EXPECT_EQ(list.exitCode, 0);
        EXPECT_NE(list.err.find(c.says), std::string::npos) << list.err;
        // The application's setters leave it alone too, and its windows say why.
        EXPECT_FALSE(SetComPort(5));
        EXPECT_FALSE(SetPortAssignment(2, "/dev/ttyUSB0"));
        EXPECT_EQ(TempDir::ReadBytes(dir_.File("DU21R.CFG")), c.bytes);
        const std::u16string problem = PreferencesProblemText();
        EXPECT_NE(problem.find(FromUtf8(dir_.File("DU21R.CFG"))), std::u16string::npos);
        EXPECT_NE(problem.find(u"ポート割当"), std::u16string::npos);
    }
    // A code page 932 file with CR LF lines raises no problem, so the problem text is empty.
    TempDir::WriteBytes(dir_.File("DU21R.CFG"), Sjis("[ポート割当]\r\nCOM1=/home/you/sentovarin\r\n"));
    EXPECT_EQ(PreferencesProblemText(), u"");
}

// Adds the simulated serial backend on top of the fake device tree, so port availability comes
// from devices attached to backend_.
class PortSelectionPinsTest : public PortPinsTest {
  protected:
    void SetUp() override {
        PortPinsTest::SetUp();
        SetSerialBackend(&backend_);
    }
    SimSerialBackend backend_;
    DeviceSim device_;
};

TEST_F(PortSelectionPinsTest, APinIsShownAtOnceAndStoredByOkOnly) {
    backend_.Attach(3, &device_);
    PortSelection s;
    s.Load();
    EXPECT_TRUE(s.PinsEditable());
    // The same five devices that ListSerialDevices returns.
    EXPECT_EQ(s.Devices().size(), 5u);
    // A choice shows the path, two spaces, then the description in parentheses. Without a
    // description it is the path alone.
    EXPECT_EQ(PinChoiceText(s.Devices()[0]),
              FromUtf8(dev_ + "/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1234-if00-port0  (FTDI FT232R USB "
                              "UART (0403:6001))"));
    EXPECT_EQ(PinChoiceText(s.Devices()[1]), FromUtf8(dev_ + "/ttyACM0  (USB 2341:0043)"));
    EXPECT_EQ(PinChoiceText(s.Devices()[2]), FromUtf8(dev_ + "/ttyUSB1"));
    EXPECT_EQ(s.Pin(3), "");

    // SetPin changes only this dialog's state. The stored assignment stays empty until Ok.
    s.SetPin(3, dev_ + "/ttyACM0");
    EXPECT_EQ(s.Pin(3), dev_ + "/ttyACM0");
    EXPECT_TRUE(s.Available(3));
    // Compares the last four characters of the note with the pinned mark.
    EXPECT_EQ(s.PathNote(3).substr(s.PathNote(3).size() - 4), kSelPortPinnedMark);
    EXPECT_EQ(GetPortAssignment(3), "") << "nothing stored before OK";

    // Pinning and then clearing the same port leaves no pin, and port 5 has no attached device, so
    // it is unavailable.
    s.SetPin(5, "/srv/sentovarin");
    s.SetPin(5, "");
    EXPECT_EQ(s.Pin(5), "");
    EXPECT_FALSE(s.Available(5));
    ASSERT_TRUE(s.Ok());
    EXPECT_EQ(GetPortAssignment(3), dev_ + "/ttyACM0");
    EXPECT_EQ(GetPortAssignment(5), "");
    EXPECT_EQ(CommDevicePath(3), dev_ + "/ttyACM0");

    // A new selection loads the pin that Ok stored. Clearing it and pressing Ok removes it from
    // the preferences.
    PortSelection again;
    again.Load();
    EXPECT_EQ(again.Pin(3), dev_ + "/ttyACM0");
    again.SetPin(3, "");
    ASSERT_TRUE(again.Ok());
    EXPECT_EQ(GetPortAssignment(3), "");
}

// A UTF-8 file with LF lines locks pin editing. The problem text names both faults.
TEST_F(PortSelectionPinsTest, AnUnreadablePreferencesFileLocksThePins) {
    TempDir::WriteBytes(dir_.File("DU21R.CFG"), "[ポート割当]\nCOM1=/home/you/sentovarin\n");
    PortSelection s;
    s.Load();
    EXPECT_FALSE(s.PinsEditable());
    EXPECT_NE(s.PreferencesProblem().find(u"改行がLFだけです"), std::u16string::npos);
    EXPECT_NE(s.PreferencesProblem().find(u"UTF-8"), std::u16string::npos);
}

}  // namespace
}  // namespace du21r::test
