// The message toasts of one window. Every message shows a toast of its own at once, the newest over the others,
// each a step lower than the one before it so that all stay readable. Only a page that floods the screen meets the
// guard: beyond kMaxOnScreen toasts on screen or kMaxPerSecond shown within a second, a few texts wait in a short
// queue (repeats merged, the newest kept) and the rest are dropped. The page's calls are answered at once
// whatever the guard does; the UI thread builds a few windows, not a thousand.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace forms {

class ToastQueue {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  // Shows one toast at place `slot` (0 is centred over the window, each further slot a step lower). `closed` is to
  // be called once that toast has gone (later, not from inside the call); calling it again, or after the queue is
  // gone, does nothing. Answers a function that closes the toast early (null when it could not be shown).
  using ShowFunction =
      std::function<std::function<void()>(const std::string& text, int slot, std::function<void()> closed)>;
  // Runs `task` once after `delay`, on the same thread; the task may outlive the queue (it then does nothing).
  using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> task)>;

  static constexpr std::size_t kMaxOnScreen = 5;
  static constexpr std::size_t kMaxPerSecond = 10;
  // Messages that may wait while the guard holds.
  static constexpr std::size_t kMaxWaiting = 3;

  ToastQueue(ShowFunction show, Scheduler schedule, Clock clock = &std::chrono::steady_clock::now);
  ~ToastQueue();
  ToastQueue(const ToastQueue&) = delete;
  ToastQueue& operator=(const ToastQueue&) = delete;

  // Shows the text now, or lets it wait while the guard holds. A text equal to the last waiting one merges with it;
  // when the queue is full, the newest text takes the last waiting place.
  void Push(std::string text);
  // Closes every toast on screen and drops the waiting texts (the window they belong to is hidden).
  void CloseAll();

  std::size_t on_screen() const { return on_screen_.size(); }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  struct Shown {
    int slot;
    std::function<void()> close;
  };
  bool GuardHolds();
  void ShowNow(const std::string& text);
  void ShowWaiting();
  void OnClosed(unsigned toast);

  ShowFunction show_;
  Scheduler schedule_;
  Clock clock_;
  std::map<unsigned, Shown> on_screen_;                       // by the number each toast was shown under
  std::deque<std::chrono::steady_clock::time_point> recent_;  // when the toasts of the last second were shown
  std::deque<std::string> waiting_;
  unsigned shown_count_ = 0;
  bool retry_scheduled_ = false;
  std::shared_ptr<ToastQueue*> self_;
};

}  // namespace forms
