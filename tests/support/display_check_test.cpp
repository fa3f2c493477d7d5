/*
 * Table-driven check of MissingDisplayMessage. Each case gives a fake environment, a -platform
 * argument and a -display argument, and expects an empty message exactly when a display is usable.
 * The lookup lambda answers from the case's map and gives no value for absent names, so an unset
 * variable differs from one set to "". For every unusable case, the message must also say why the
 * windows cannot be shown and name xvfb-run as the way out.
 */
#include "support/display_check.h"

#include <gtest/gtest.h>

#include <map>

namespace du21r {
namespace {

// One row: the variables that exist (absent names are unset), the two command-line arguments (""
// when not given), and whether a display should be found.
struct DisplayCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::string platformArgument;
    std::string displayArgument;
    bool usable;
};

TEST(DisplayCheckTest, Table) {
    const std::vector<DisplayCase> cases = {
        {"nothing set", {}, "", "", false},
        {"empty variables count as unset", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "", "", false},
        {"X11", {{"DISPLAY", ":0"}}, "", "", true},
        {"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, "", "", true},
        {"offscreen chosen by variable", {{"QT_QPA_PLATFORM", "offscreen"}}, "", "", true},
        {"offscreen chosen by -platform", {}, "offscreen", "", true},
        {"-platform wins over the variable", {{"QT_QPA_PLATFORM", "offscreen"}}, "xcb", "", false},
        {"xcb without DISPLAY", {{"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", "w"}}, "", "", false},
        {"xcb with options", {{"QT_QPA_PLATFORM", "xcb:nomitshm"}, {"DISPLAY", ":1"}}, "", "", true},
        {"a list: any usable entry", {{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, "", "", true},
        {"a list with none usable", {{"QT_QPA_PLATFORM", "wayland;xcb"}}, "", "", false},
        {"-display names an X display", {}, "", ":3", true},
    };
    // SCOPED_TRACE adds the case name to any failure in this iteration, so a failing row is named
    // in the output.
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The lambda captures the current case by reference and is used only within this
        // iteration, while that case is alive.
        const EnvironmentLookup env = [&](const std::string& name) -> std::optional<std::string> {
            auto it = c.env.find(name);
            if (it == c.env.end()) return std::nullopt;
            return it->second;
        };
        const std::string message = MissingDisplayMessage(env, c.platformArgument, c.displayArgument);
        // An empty message means usable. Streaming the message prints the whole text when the
        // expectation fails.
        EXPECT_EQ(message.empty(), c.usable) << message;
        if (!c.usable) {
            // Why, and what to do.
            EXPECT_NE(message.find("cannot show its windows"), std::string::npos);
            EXPECT_NE(message.find("xvfb-run"), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace du21r
