#include "forms/rules/toast_queue.h"

#include <algorithm>
#include <set>
#include <utility>

namespace forms {

namespace {
constexpr std::chrono::milliseconds kRateWindow{1000};
}

ToastQueue::ToastQueue(ShowFunction show, Scheduler schedule, Clock clock)
    : show_(std::move(show)),
      schedule_(std::move(schedule)),
      clock_(std::move(clock)),
      self_(std::make_shared<ToastQueue*>(this)) {}

ToastQueue::~ToastQueue() = default;

void ToastQueue::Push(std::string text) {
  if (waiting_.empty() && !GuardHolds()) {
    ShowNow(text);
    return;
  }
  if (!waiting_.empty() && waiting_.back() == text) return;
  if (waiting_.size() >= kMaxWaiting) waiting_.pop_back();
  waiting_.push_back(std::move(text));
  ShowWaiting();
}

void ToastQueue::CloseAll() {
  waiting_.clear();
  // Each close reports back later; the toasts leave the screen now.
  auto shown = std::exchange(on_screen_, {});
  for (auto& [toast, entry] : shown) {
    if (entry.close) entry.close();
  }
}

bool ToastQueue::GuardHolds() {
  const auto now = clock_();
  while (!recent_.empty() && now - recent_.front() >= kRateWindow) recent_.pop_front();
  return on_screen_.size() >= kMaxOnScreen || recent_.size() >= kMaxPerSecond;
}

void ToastQueue::ShowNow(const std::string& text) {
  std::set<int> taken;
  for (const auto& [toast, entry] : on_screen_) taken.insert(entry.slot);
  int slot = 0;
  while (taken.count(slot)) ++slot;
  const unsigned toast = ++shown_count_;
  recent_.push_back(clock_());
  // Counted on screen before it is shown: a show that fails reports its close later, like any other.
  on_screen_[toast] = Shown{slot, nullptr};
  std::weak_ptr<ToastQueue*> weak = self_;
  std::function<void()> close = show_(text, slot, [weak, toast]() {
    if (auto self = weak.lock()) (*self)->OnClosed(toast);
  });
  if (auto it = on_screen_.find(toast); it != on_screen_.end()) it->second.close = std::move(close);
}

void ToastQueue::ShowWaiting() {
  while (!waiting_.empty() && !GuardHolds()) {
    std::string text = std::move(waiting_.front());
    waiting_.pop_front();
    ShowNow(text);
  }
  // Held by the rate alone: nothing may close to wake the queue, so it looks again when the second has passed.
  if (waiting_.empty() || on_screen_.size() >= kMaxOnScreen || retry_scheduled_ || !schedule_) return;
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(recent_.front() + kRateWindow - clock_());
  retry_scheduled_ = true;
  std::weak_ptr<ToastQueue*> weak = self_;
  schedule_(std::max(wait, std::chrono::milliseconds(1)), [weak]() {
    if (auto self = weak.lock()) {
      (*self)->retry_scheduled_ = false;
      (*self)->ShowWaiting();
    }
  });
}

void ToastQueue::OnClosed(unsigned toast) {
  if (on_screen_.erase(toast) == 0) return;
  ShowWaiting();
}

}  // namespace forms
