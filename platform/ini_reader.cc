#include "platform/ini_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/utf8.h"

namespace platform {
namespace {

// A config file is a few lines; anything this large is not one.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string DecodeText(std::string_view bytes) {
  if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xFE) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                     (static_cast<unsigned char>(bytes[i + 1]) << 8));
    }
    return base::utf8::FromUtf16(units);
  }
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  return std::string(bytes);
}

// Splits off the next line; a line ends in CRLF, LF or CR.
std::string_view NextLine(std::string_view& text) {
  const auto end = text.find_first_of("\r\n");
  if (end == std::string_view::npos) {
    std::string_view line = text;
    text = {};
    return line;
  }
  std::string_view line = text.substr(0, end);
  size_t skip = 1;
  if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') skip = 2;
  text.remove_prefix(end + skip);
  return line;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.substr(1, value.size() - 2);
  return value;
}

// Cuts to the first kIniValueMaxUnits UTF-16 code units, never between the two halves of a surrogate pair.
std::string CutToMaxUnits(std::string_view value) {
  std::u16string units = base::utf8::ToUtf16(value);
  if (units.size() <= kIniValueMaxUnits) return base::utf8::FromUtf16(units);
  size_t keep = kIniValueMaxUnits;
  if (units[keep - 1] >= 0xD800 && units[keep - 1] <= 0xDBFF) --keep;
  units.resize(keep);
  return base::utf8::FromUtf16(units);
}

}  // namespace

std::string ReadIniStringFromBytes(std::string_view bytes, std::string_view section, std::string_view key) {
  section = Trim(section);
  key = Trim(key);
  if (section.empty() || key.empty()) return {};

  const std::string decoded = DecodeText(bytes);
  std::string_view text = decoded;
  enum class Where { kBefore, kInside, kAfter } where = Where::kBefore;
  while (!text.empty() && where != Where::kAfter) {
    const std::string_view line = Trim(NextLine(text));
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      // Only the first section of a name is searched: leaving it ends the search.
      if (where == Where::kInside) {
        where = Where::kAfter;
        continue;
      }
      std::string_view name = line.substr(1);
      name = name.substr(0, name.find(']'));
      if (EqualsIgnoreAsciiCase(Trim(name), section)) where = Where::kInside;
      continue;
    }
    if (where != Where::kInside) continue;
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    if (!EqualsIgnoreAsciiCase(Trim(line.substr(0, eq)), key)) continue;
    return CutToMaxUnits(Unquote(Trim(line.substr(eq + 1))));
  }
  return {};
}

std::string ReadIniString(const std::string& file, const std::string& section, const std::string& key) {
  // Plain POSIX reads: a folder or a device in place of the file must give "", not an exception or a hang.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return {};
  std::string bytes;
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes) {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0 && bytes.size() <= static_cast<size_t>(kMaxFileBytes))
      bytes.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return ReadIniStringFromBytes(bytes, section, key);
}

}  // namespace platform
