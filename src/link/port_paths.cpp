/*
 * Maps port numbers 0 to 9 to device paths by combining run-time overrides, pins stored in the
 * preferences and a scan of the device and sysfs trees. ListSerialDevices takes the by-id links
 * first, then ttyUSB and ttyACM, then the built-in ttyS and ttyAMA ports that report hardware. It
 * keeps one entry per resolved real path, so a device reached both through a by-id link and its
 * kernel name appears once. AssignPortPaths then gives the unpinned numbers 1 to 9 the remaining
 * devices in that order. Overrides and roots are function-local statics shared by every call, so
 * SetDeviceRoots must run before any listing that should see other folders.
 */
#include "link/port_paths.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <set>

#include "core/preferences.h"

namespace du21r {
namespace {

// Element i is the override of port i; "" means none.
std::array<std::string, 10>& Overrides() {
    static std::array<std::string, 10> overrides;
    return overrides;
}

// Every /dev and sysfs lookup in this file reads these; SetDeviceRoots replaces them whole.
DeviceRoots& Roots() {
    static DeviceRoots roots;
    return roots;
}

// A missing or unreadable folder gives an empty list, not an error. Names come in readdir order,
// so callers sort them.
std::vector<std::string> ListDir(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
}

// ttyUSB2 before ttyUSB10: names compare by prefix, then by trailing number.
bool NaturalLess(const std::string& a, const std::string& b) {
    // Splits off the trailing digits: "ttyUSB10" gives ("ttyUSB", 10) and "ttyUSB2" gives
    // ("ttyUSB", 2), so 2 sorts first. A name without trailing digits gets -1 and sorts before the
    // numbered names with the same prefix.
    auto split = [](const std::string& s) {
        size_t i = s.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
        long n = i < s.size() ? std::strtol(s.c_str() + i, nullptr, 10) : -1;
        return std::make_pair(s.substr(0, i), n);
    };
    return split(a) < split(b);
}

std::string RealPath(const std::string& path) {
    char buf[PATH_MAX];
    // When the path cannot be resolved, the text as given is returned, so comparisons still work
    // on it.
    if (realpath(path.c_str(), buf)) return buf;
    return path;
}

// A built-in port is listed only when a UART was found behind it (its type is
// not 0, "unknown").
bool HasHardware(const std::string& name) {
    std::ifstream in(Roots().sys + "/class/tty/" + name + "/type");
    // A missing or unreadable type file counts as hardware present, so the port is still listed.
    if (!in) return true;
    int type = 0;
    if (!(in >> type)) return true;
    return type != 0;
}

// The first line of a sysfs attribute file, "" when there is none.
std::string Attribute(const std::string& dir, const char* name) {
    std::ifstream in(dir + "/" + name);
    std::string line;
    if (!in || !std::getline(in, line)) return {};
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// For a tty on USB: the manufacturer, the product and the vendor:product id
// of the USB device it belongs to (the nearest folder above the tty's device
// in sysfs that has an idVendor). "" for other ttys.
std::string UsbDescription(const std::string& kernelName) {
    // Both sides are resolved so the prefix test compares real paths. The loop climbs one folder
    // at a time and stops once dir is no longer below the sysfs root.
    const std::string sys = RealPath(Roots().sys);
    std::string dir = RealPath(Roots().sys + "/class/tty/" + kernelName + "/device");
    while (dir.size() > sys.size() && dir.rfind(sys, 0) == 0) {
        const std::string vendor = Attribute(dir, "idVendor");
        if (!vendor.empty()) {
            std::string name = Attribute(dir, "manufacturer");
            const std::string product = Attribute(dir, "product");
            if (!product.empty()) name += (name.empty() ? "" : " ") + product;
            const std::string id = vendor + ":" + Attribute(dir, "idProduct");
            // Example: manufacturer "A", product "B", ids 1234 and 5678 give "A B (1234:5678)";
            // with neither name it gives "USB 1234:5678".
            return name.empty() ? "USB " + id : name + " (" + id + ")";
        }
        dir = dir.substr(0, dir.rfind('/'));
    }
    return {};
}

}  // namespace

void SetDeviceRoots(const DeviceRoots& roots) { Roots() = roots; }

const DeviceRoots& CurrentDeviceRoots() { return Roots(); }

std::vector<SerialDevice> ListSerialDevices() {
    const std::string dev = Roots().dev;
    std::vector<SerialDevice> devices;
    std::set<std::string> seen;
    // The first path seen for a real device is kept, so a by-id link wins over the /dev/ttyUSB0 it
    // points to. The kernel name is taken from the resolved path.
    auto add = [&](const std::string& path) {
        std::string real = RealPath(path);
        if (!seen.insert(real).second) return;
        const std::string name = real.substr(real.rfind('/') + 1);
        devices.push_back(SerialDevice{path, name, UsbDescription(name)});
    };

    std::vector<std::string> byId = ListDir(dev + "/serial/by-id");
    std::sort(byId.begin(), byId.end());
    for (const auto& n : byId) add(dev + "/serial/by-id/" + n);

    std::vector<std::string> usb, builtIn;
    for (const auto& n : ListDir(dev)) {
        // rfind(prefix, 0) == 0 is a prefix test. Built-in names must end in a digit, so a bare
        // "ttyS" is skipped while "ttyS0" is kept.
        if (n.rfind("ttyUSB", 0) == 0 || n.rfind("ttyACM", 0) == 0) usb.push_back(n);
        else if ((n.rfind("ttyS", 0) == 0 || n.rfind("ttyAMA", 0) == 0) && n.size() > 4 &&
                 std::isdigit(static_cast<unsigned char>(n.back())))
            builtIn.push_back(n);
    }
    std::sort(usb.begin(), usb.end(), NaturalLess);
    std::sort(builtIn.begin(), builtIn.end(), NaturalLess);
    for (const auto& n : usb) add(dev + "/" + n);
    for (const auto& n : builtIn)
        if (HasHardware(n)) add(dev + "/" + n);
    return devices;
}

std::vector<std::string> MachineSerialDevices() {
    std::vector<std::string> paths;
    for (const auto& d : ListSerialDevices()) paths.push_back(d.path);
    return paths;
}

// Pins outside 0..9 or with an empty path are ignored. Taken devices are compared by real path, so
// a device pinned under another name is not handed out again. Example: pins {2: X} and devices [A,
// X, B] give 1=A, 2=X, 3=B and "" for 4 to 9, because X is skipped as taken.
std::vector<std::string> AssignPortPaths(const std::map<int, std::string>& pinned,
                                         const std::vector<std::string>& devices) {
    std::vector<std::string> paths(10);
    std::set<std::string> taken;
    for (const auto& [port, path] : pinned) {
        if (port < 0 || port > 9 || path.empty()) continue;
        paths[port] = path;
        taken.insert(RealPath(path));
    }
    size_t next = 0;
    for (int port = 1; port <= 9; ++port) {
        if (!paths[port].empty()) continue;
        while (next < devices.size() && taken.count(RealPath(devices[next]))) ++next;
        // Once the devices run out, every number after this one stays "".
        if (next >= devices.size()) break;
        paths[port] = devices[next++];
    }
    return paths;
}

// A port's own override wins at once. Otherwise overrides take the place of the stored pins for
// all numbers, so an override on another port also withholds its device from the automatic share.
// Each call rescans the machine's devices.
std::string CommDevicePath(int16_t port) {
    if (port < 0 || port > 9) return {};
    if (!Overrides()[port].empty()) return Overrides()[port];
    std::map<int, std::string> pinned;
    for (int p = 0; p <= 9; ++p) {
        std::string path = Overrides()[p].empty() ? GetPortAssignment(p) : Overrides()[p];
        if (!path.empty()) pinned[p] = path;
    }
    if (pinned.count(port)) return pinned[port];
    if (port == 0) return {};
    return AssignPortPaths(pinned, MachineSerialDevices())[port];
}

void SetCommPathOverride(int16_t port, const std::string& path) {
    if (port < 0 || port > 9) return;
    Overrides()[port] = path;
}

void ClearCommPathOverrides() {
    for (auto& p : Overrides()) p.clear();
}

// Unlike CommDevicePath, this reads only the preferences and ignores run-time overrides.
std::vector<PortAssignment> CurrentPortAssignments() {
    std::map<int, std::string> pinned;
    for (int p = 0; p <= 9; ++p) {
        std::string path = GetPortAssignment(p);
        if (!path.empty()) pinned[p] = path;
    }
    const std::vector<SerialDevice> devices = ListSerialDevices();
    std::vector<std::string> devicePaths;
    for (const auto& d : devices) devicePaths.push_back(d.path);
    const std::vector<std::string> paths = AssignPortPaths(pinned, devicePaths);

    std::vector<PortAssignment> list;
    for (int16_t port = 0; port <= 9; ++port) {
        if (port == 0 && !pinned.count(0)) continue;
        PortAssignment a;
        a.port = port;
        a.path = paths[port];
        a.pinned = pinned.count(port) > 0;
        const std::string real = RealPath(a.path);
        for (const auto& d : devices)
            if (!a.path.empty() && RealPath(d.path) == real) a.description = d.description;
        list.push_back(a);
    }
    return list;
}

// Exactly four characters: "com3" gives 3, while "COM10" gives -1 because of its length.
int16_t PortNumberOf(const std::string& name) {
    if (name.size() != 4) return -1;
    std::string prefix;
    for (size_t i = 0; i < 3; ++i) prefix += static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    if (prefix != "COM" || name[3] < '0' || name[3] > '9') return -1;
    return static_cast<int16_t>(name[3] - '0');
}

}  // namespace du21r
