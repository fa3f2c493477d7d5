// Which device path each port number stands for. The preferences section
// "ポート割当" can pin any COMn to a path; the unpinned numbers 1 to 9 stand for
// the serial devices the machine has, in a stable order: USB adapters first
// (by their /dev/serial/by-id names, then ttyUSB and ttyACM), then the built-in
// ports that have hardware behind them. A number left over stands for no device.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace du21r {

// Where the machine's device files and its sysfs are: "/dev" and "/sys", or
// folders laid out like them (tests).
struct DeviceRoots {
    std::string dev = "/dev";
    std::string sys = "/sys";
};
void SetDeviceRoots(const DeviceRoots& roots);
const DeviceRoots& CurrentDeviceRoots();

// One serial device of the machine.
struct SerialDevice {
    std::string path;         // as the port numbers use it: the by-id name when there is one
    std::string kernelName;   // the tty behind it: ttyUSB0, ttyS1
    std::string description;  // USB: manufacturer, product and vendor:product id where known; else ""
};

// The machine's serial devices in the order the port numbers take them.
std::vector<SerialDevice> ListSerialDevices();
// Their paths alone.
std::vector<std::string> MachineSerialDevices();

// What a port number stands for now, for listing: the path, whether it is
// pinned in the preferences, and the device's description when the path is one
// of the machine's serial devices.
struct PortAssignment {
    int16_t port = 0;
    std::string path;  // "" when the number stands for no device
    bool pinned = false;
    std::string description;
};
// Ports 1 to 9, and port 0 when it is pinned.
std::vector<PortAssignment> CurrentPortAssignments();

// "COM1" (any case) to 1; port numbers 0 to 9. -1 when the text names none.
int16_t PortNumberOf(const std::string& name);

// Assigns paths to port numbers 1..9: pinned numbers keep their path, the
// others take the devices not pinned elsewhere in order. Port 0 only ever has a
// pinned path. Element i is the path of port i ("" for none).
std::vector<std::string> AssignPortPaths(const std::map<int, std::string>& pinned,
                                         const std::vector<std::string>& devices);

// The device path of `port` (0..9) now: a run-time override first, then the
// preferences and the machine's devices. "" when the number stands for no device.
std::string CommDevicePath(int16_t port);

// Makes `port` stand for `path` for the rest of this run without touching the
// preferences (the command line's --port PATH, tests). An empty path removes it.
void SetCommPathOverride(int16_t port, const std::string& path);
void ClearCommPathOverrides();

}  // namespace du21r
