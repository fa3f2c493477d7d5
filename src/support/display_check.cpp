/*
 * Decides whether a window system is reachable, using only the given environment lookup and the
 * two toolkit arguments. The platform list is split into plugin names, and each name is checked
 * against the X11 or Wayland variable it needs. An entry that needs no display server, or whose
 * server is reachable, gives an empty message. Otherwise the text names the reason.
 */
#include "support/display_check.h"

#include <vector>

namespace du21r {
namespace {

// A variable counts as set only when the lookup exists and returns a non-empty value, so an empty
// DISPLAY is treated as unset.
bool Set(const EnvironmentLookup& env, const char* name) {
    if (!env) return false;
    std::optional<std::string> v = env(name);
    return v && !v->empty();
}

std::vector<std::string> Entries(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    // Runs while start <= size so that the last piece is still read; e.g. "xcb;;wayland:x" gives
    // xcb, then an empty piece that is dropped, then wayland.
    while (start <= list.size()) {
        size_t semi = list.find(';', start);
        std::string item = list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        // "xcb:option=value" names the plugin before the colon.
        item = item.substr(0, item.find(':'));
        if (!item.empty()) out.push_back(item);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}

}  // namespace

std::string MissingDisplayMessage(const EnvironmentLookup& env, const std::string& platformArgument,
                                  const std::string& displayArgument) {
    const bool x11 = !displayArgument.empty() || Set(env, "DISPLAY");
    const bool wayland = Set(env, "WAYLAND_DISPLAY");
    std::string platforms = platformArgument;
    if (platforms.empty() && env) platforms = env("QT_QPA_PLATFORM").value_or("");

    const std::vector<std::string> chosen = Entries(platforms);
    if (chosen.empty()) {
        if (x11 || wayland) return {};
    } else {
        for (const std::string& p : chosen) {
            if (p == "xcb") {
                if (x11) return {};
            } else if (p.rfind("wayland", 0) == 0) {
                if (wayland) return {};
            } else {
                return {};  // offscreen, vnc, eglfs, linuxfb, ...: no display server needed
            }
        }
    }
    std::string why = chosen.empty() ? "neither DISPLAY nor WAYLAND_DISPLAY is set"
                                     : "the platform \"" + platforms + "\" has no display to connect to";
    return "DU21R: cannot show its windows: " + why +
           ".\n"
           "Start it from a desktop session, or under a virtual X server (xvfb-run -a DU21R).\n"
           "du21r-cli works without a display.\n";
}

}  // namespace du21r
