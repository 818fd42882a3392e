// The game page's zoom: the steps a browser takes on Ctrl+plus and Ctrl+minus, and the level each game host was
// left at, kept in a small file of the player's data folder so that the game opens at it again.
#pragma once

#include <map>
#include <span>
#include <string>

namespace forms {

inline constexpr int kDefaultZoomPercent = 100;
// From 50 % to 300 %, in the steps browsers use.
std::span<const int> ZoomSteps();
// The next step above (direction > 0) or below (direction < 0) `percent`, which need not be a step itself; the
// ends stay where they are. Direction 0 gives the default level.
int NextZoomStep(int percent, int direction);
// The key a game is remembered by: the host of an http or https address with its port, in lower case; "" for any
// other address.
std::string ZoomHostOf(const std::string& address);

class ZoomMemory {
 public:
  // Reads what `file` holds; a missing, unreadable, oversized or garbled file counts as empty, and lines that make
  // no sense are skipped. Writes go to the same file.
  explicit ZoomMemory(std::string file);

  // The level remembered for `host`, else the default.
  int LevelFor(const std::string& host) const;
  // Remembers a level (the default level is forgotten, not stored) and writes the file at once, replacing it
  // whole, so that a crash leaves the old file or the new one, never a half. Answers whether the write succeeded.
  bool Remember(const std::string& host, int percent);

  // The file's text: one "host=percent" line per host.
  static std::map<std::string, int> Parse(const std::string& text);
  static std::string Format(const std::map<std::string, int>& levels);

  static constexpr std::size_t kMaxFileBytes = 64 * 1024;
  static constexpr std::size_t kMaxHosts = 200;

 private:
  std::string file_;
  std::map<std::string, int> levels_;
};

}  // namespace forms
