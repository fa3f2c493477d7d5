// A start-up host that records what the start-up asked of it, in order.
#pragma once

#include <string>
#include <vector>

#include "core/startup.h"

namespace du21r::test {

class RecordingStartupHost : public StartupHost {
public:
    std::vector<std::string> actions;
    void SetBusyPointer(bool busy) override { actions.push_back(busy ? "busy" : "normal"); }
    void LoadCodeTables() override { actions.push_back("codes"); }
    void ShowTypeSelection() override { actions.push_back("select"); }
    void LoadHiddenLogWindow() override { actions.push_back("dontshow"); }
};

}  // namespace du21r::test
