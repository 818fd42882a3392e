/*
 * Limits opens with a sliding window of past times.
 */
#include "forms/rules/popup_limiter.h"

namespace forms {

bool PopupLimiter::Allow(Clock::time_point now) {
  while (!allowed_.empty() && now - allowed_.front() >= kWindow) allowed_.pop_front();
  // Refusals go unrecorded, so retries do not prolong the wait.
  if (allowed_.size() >= kMaxOpens) return false;
  allowed_.push_back(now);
  return true;
}

}  // namespace forms
