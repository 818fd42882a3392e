// Reads one value from an INI file by the rules the Windows private-profile functions follow, so that a config.ini
// written for the Windows client reads the same here.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The longest value, in UTF-16 code units, as read into a 256-character buffer.
constexpr size_t kIniValueMaxUnits = 255;

// The value of `key` in `section` of `file`, as UTF-8. A missing file, folder, section or key gives "".
std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key);

// The same over the file's bytes (UTF-8, or UTF-16LE with its byte-order mark).
std::string ReadIniStringFromBytes(std::string_view bytes, std::string_view section, std::string_view key);

}  // namespace platform
