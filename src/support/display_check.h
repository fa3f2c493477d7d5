// Whether the desktop application has a window system to show its windows on,
// decided before the toolkit starts: without one the toolkit aborts the
// program, while this lets the application say why and end with exit code 1.
#pragma once

#include <string>

#include "support/app_paths.h"

namespace du21r {

// "" when a window system is reachable, else the message to print. The
// platform comes from `platformArgument` (the toolkit's -platform option),
// else QT_QPA_PLATFORM (a ';'-separated list, any usable entry will do), else
// the toolkit's own choice, which needs DISPLAY (X11) or WAYLAND_DISPLAY.
// `displayArgument` is the toolkit's -display option (an X display).
std::string MissingDisplayMessage(const EnvironmentLookup& environment, const std::string& platformArgument = {},
                                  const std::string& displayArgument = {});

}  // namespace du21r
