/*
 * Keeps a zoom level per host in a sorted map, filled from the file at construction and written
 * back by Remember when a level is set or dropped. ZoomHostOf makes the map's keys from addresses,
 * and NextZoomStep picks levels from the one table of steps. Parse and Remember both accept only
 * levels from that table, so LevelFor never answers anything else.
 */
#include "forms/rules/zoom_memory.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "base/gobject_ptr.h"

namespace forms {

namespace {

// Must stay in ascending order: NextZoomStep finds its neighbours by binary search.
constexpr std::array<int, 13> kSteps = {50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool IsHostChar(char c) {
  return g_ascii_isalnum(c) || c == '.' || c == '-' || c == ':' || c == '[' || c == ']' || c == '_';
}

bool IsStep(int percent) { return std::find(kSteps.begin(), kSteps.end(), percent) != kSteps.end(); }

}  // namespace

std::span<const int> ZoomSteps() { return kSteps; }

int NextZoomStep(int percent, int direction) {
  if (direction == 0) return kDefaultZoomPercent;
  if (direction > 0) {
    // upper_bound skips an equal step and lower_bound stops at it, so both directions leave the
    // current level: 100 goes up to 110 or down to 90, and 105, between steps, to 110 or 100.
    auto above = std::upper_bound(kSteps.begin(), kSteps.end(), percent);
    return above == kSteps.end() ? kSteps.back() : *above;
  }
  auto below = std::lower_bound(kSteps.begin(), kSteps.end(), percent);
  return below == kSteps.begin() ? kSteps.front() : *std::prev(below);
}

std::string ZoomHostOf(const std::string& address) {
  std::string_view rest(address);
  std::string_view scheme;
  if (rest.size() >= 7 && g_ascii_strncasecmp(rest.data(), "http://", 7) == 0) {
    rest.remove_prefix(7);
  } else if (rest.size() >= 8 && g_ascii_strncasecmp(rest.data(), "https://", 8) == 0) {
    rest.remove_prefix(8);
  } else {
    return {};
  }
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
  if (rest.empty() || !std::all_of(rest.begin(), rest.end(), IsHostChar)) return {};
  base::GCharPtr lower(g_ascii_strdown(rest.data(), static_cast<gssize>(rest.size())));
  return lower.get();
}

ZoomMemory::ZoomMemory(std::string file) : file_(std::move(file)) {
  // Only a small regular file is read: a huge or special one (a FIFO would block) is ignored.
  GStatBuf info;
  if (file_.empty() || g_stat(file_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > kMaxFileBytes) {
    return;
  }
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(file_.c_str(), &contents, &length, nullptr)) return;
  base::GCharPtr owned(contents);
  // Checked again on what was read, as the file may have grown since g_stat.
  if (length > kMaxFileBytes) return;
  levels_ = Parse(std::string(contents, length));
}

int ZoomMemory::LevelFor(const std::string& host) const {
  const auto it = levels_.find(host);
  return it == levels_.end() ? kDefaultZoomPercent : it->second;
}

bool ZoomMemory::Remember(const std::string& host, int percent) {
  if (host.empty() || !IsStep(percent)) return false;
  if (percent == kDefaultZoomPercent) {
    // Nothing was stored for this host, so the file needs no rewriting.
    if (levels_.erase(host) == 0) return true;
  } else {
    // A full map still takes a new level for a host it already holds.
    if (levels_.size() >= kMaxHosts && !levels_.count(host)) return false;
    levels_[host] = percent;
  }
  // Without a file the level lasts as long as this object, and the answer is false.
  if (file_.empty()) return false;
  const std::string text = Format(levels_);
  // g_file_set_contents writes a temporary file beside it and renames it over the old one.
  return g_file_set_contents(file_.c_str(), text.data(), static_cast<gssize>(text.size()), nullptr);
}

std::map<std::string, int> ZoomMemory::Parse(const std::string& text) {
  std::map<std::string, int> levels;
  std::string_view rest(text);
  while (!rest.empty() && levels.size() < kMaxHosts) {
    const auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // The last line may lack its newline; npos + 1 would wrap to 0 and read the text again from
    // the start.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view host = Trim(line.substr(0, eq));
    const std::string_view value = Trim(line.substr(eq + 1));
    int percent = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), percent);
    // The number must fill the whole value: "110%" is skipped, as is 105, which is no step.
    if (ec != std::errc() || ptr != value.data() + value.size() || !IsStep(percent)) continue;
    if (host.empty() || host.size() > 255 || !std::all_of(host.begin(), host.end(), IsHostChar)) continue;
    base::GCharPtr lower(g_ascii_strdown(host.data(), static_cast<gssize>(host.size())));
    // emplace keeps the first level when a host appears twice.
    levels.emplace(lower.get(), percent);
  }
  return levels;
}

std::string ZoomMemory::Format(const std::map<std::string, int>& levels) {
  std::string text;
  for (const auto& [host, percent] : levels) text += host + "=" + std::to_string(percent) + "\n";
  return text;
}

}  // namespace forms
