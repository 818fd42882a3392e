// The engine settings the program fills before the engine starts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace comp {

// The memory a web process may use before the engine ends it (its page then shows the crash handling), from the
// machine's memory: a quarter of it, so that a runaway page ends long before it takes the machine, and at least
// 1.5 GB. Past kMaxWebProcessMemoryMb a page is no game.
inline constexpr std::uint64_t kMinWebProcessMemoryMb = 1536;
inline constexpr std::uint64_t kMaxWebProcessMemoryMb = 8192;
constexpr std::uint64_t WebProcessMemoryLimitMb(std::uint64_t machine_mb) {
  return std::clamp<std::uint64_t>(machine_mb / 4, kMinWebProcessMemoryMb, kMaxWebProcessMemoryMb);
}
// The engine's cleanup thresholds, as parts of the limit. Above them it collects garbage and drops caches at every
// look (kMemoryPollSeconds): a game that keeps much live data (1 GB on an 8 GB machine) plays below them, without
// a full collection every half second.
inline constexpr double kMemoryConservativeThreshold = 0.6;
inline constexpr double kMemoryStrictThreshold = 0.8;
inline constexpr double kMemoryKillThreshold = 1.0;
inline constexpr double kMemoryPollSeconds = 0.5;

struct EngineSettings {
  // The web-process sandbox (bubblewrap) is on unless a desktop cannot run it (QUELLVARN_DISABLE_SANDBOX=1).
  bool no_sandbox = false;
  // Network cache, persistent cookies and local storage.
  std::string cache_path;
  // Where the engine's own messages go.
  std::string log_file;
  // There is no message-loop or windowless-rendering setting: WebKitGTK emits every signal on the UI thread's own
  // GLib loop, and every view draws into its widget on the host window.
};

}  // namespace comp
