// A transfer host with no window: the exchange's bottom lines and progress go
// nowhere, for tests and benchmarks that look at the device and the log instead.
#pragma once

#include <cstdint>
#include <string>

#include "link/transfer_protocol.h"

namespace du21r::test {

class SilentTransferHost : public TransferHost {
public:
    void ShowBottomMessage(const std::u16string&, int32_t) override {}
    void ShowProgressArea() override {}
    void SetProgress(int) override {}
};

}  // namespace du21r::test
