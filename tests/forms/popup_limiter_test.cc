// At most five addresses reach the system browser within any ten seconds.
#include "forms/rules/popup_limiter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using std::chrono::milliseconds;

TEST(PopupLimiter, AllowsFiveWithinAnyTenSeconds) {
  forms::PopupLimiter limiter;
  const auto t0 = forms::PopupLimiter::Clock::time_point{} + std::chrono::hours(1);
  int allowed = 0;
  for (int i = 0; i < 1000; ++i) allowed += limiter.Allow(t0 + milliseconds(i));
  EXPECT_EQ(allowed, 5);
  // The first open leaves the window exactly ten seconds after it: one more is allowed, not five.
  EXPECT_FALSE(limiter.Allow(t0 + milliseconds(9999)));
  EXPECT_TRUE(limiter.Allow(t0 + milliseconds(10000)));
  EXPECT_FALSE(limiter.Allow(t0 + milliseconds(10000)));
  // A sliding window: never more than five in any ten seconds, whatever the rhythm.
  forms::PopupLimiter steady;
  std::vector<int> opened;
  for (int ms = 0; ms < 60000; ms += 700)
    if (steady.Allow(t0 + milliseconds(ms))) opened.push_back(ms);
  for (std::size_t i = 5; i < opened.size(); ++i) EXPECT_GE(opened[i] - opened[i - 5], 10000);
  EXPECT_GE(opened.size(), 30u);
}

}  // namespace
