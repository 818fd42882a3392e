// How often the login page may hand an address to the system browser: at most kMaxOpens within any kWindow. A page
// that calls window.open in a loop, itself or from an embedded frame, opens a handful of tabs, not a thousand.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace forms {

class PopupLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxOpens = 5;
  static constexpr Clock::duration kWindow = std::chrono::seconds(10);

  // True when an address may be opened at `now`, which is then counted; false when kMaxOpens were allowed within
  // the kWindow before it. Times are expected not to go backwards.
  bool Allow(Clock::time_point now = Clock::now());

 private:
  std::deque<Clock::time_point> allowed_;  // the times of the opens within the last kWindow, oldest first
};

}  // namespace forms
