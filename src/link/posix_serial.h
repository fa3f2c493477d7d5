// The serial backend of Linux: a port number stands for a device path
// (port_paths.h), opened exclusively and set up raw with termios. A
// pseudo-terminal has no modem lines; on one, CTS counts as on while the other
// end is open and off once it hangs up, which is how a simulated device plugs
// in and pulls its cable.
#pragma once

#include <memory>
#include <string>

#include "link/serial_line.h"

namespace du21r {

class PosixSerialBackend : public SerialBackend {
public:
    std::unique_ptr<SerialLine> Open(int16_t port, LineAccess access, int32_t& error) override;
    std::string Describe(int16_t port) override;
    // A folder, a file, a device that is no terminal, a missing path and a
    // refused permission each get their own explanation.
    std::u16string ExplainOpenFailure(int16_t port, int32_t error) override;

    // The same on a device path.
    static std::unique_ptr<SerialLine> OpenPath(const std::string& path, LineAccess access, int32_t& error);
};

// The explanation of PosixSerialBackend::ExplainOpenFailure for a device path.
std::u16string ExplainPathOpenFailure(const std::string& path, int32_t error);

}  // namespace du21r
