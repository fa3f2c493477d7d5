// Registration of du21r-cli commands: each command file defines a static
// Registrar with its name, usage line, one-line summary and handler.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace du21r::cli {

using Handler = int (*)(const std::vector<std::string>& args);

struct Command {
    std::string usage;
    std::string summary;
    Handler handler;
};

std::map<std::string, Command>& Registry();

struct Registrar {
    Registrar(const std::string& name, const std::string& usage, const std::string& summary, Handler handler);
};

}  // namespace du21r::cli
