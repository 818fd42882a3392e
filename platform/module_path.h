// Where the program lives: its folder is the base of "cef", "cef_temp", "resources" and config.ini.
#pragma once

#include <string>

namespace platform {

// The folder of the running program file (from /proc/self/exe), ending in "/".
std::string GetProgramFolder();
// Joins a folder and a relative name with exactly one "/" between them.
std::string JoinPath(const std::string& folder, const std::string& name);
bool IsDirectory(const std::string& path);

}  // namespace platform
