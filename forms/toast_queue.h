// The message toasts of one window: one on screen at a time, the messages behind it in a short queue. A page that
// asks for a thousand messages at once gets every call answered, but the player sees a toast and a few after it,
// and the UI thread builds a few windows, not a thousand.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace forms {

class ToastQueue {
 public:
  // Shows one toast. `closed` is to be called once that toast has gone (later, not from inside the call); calling
  // it again, or after the queue is gone, does nothing.
  using ShowFunction = std::function<void(const std::string& text, std::function<void()> closed)>;
  // Messages that may wait behind the toast on screen.
  static constexpr std::size_t kMaxWaiting = 3;

  explicit ToastQueue(ShowFunction show);
  ~ToastQueue();
  ToastQueue(const ToastQueue&) = delete;
  ToastQueue& operator=(const ToastQueue&) = delete;

  // Shows the text now when no toast is on screen; otherwise it waits. A text equal to the one shown last or
  // waiting last is coalesced with it; when the queue is full, the newest text takes the last waiting place.
  void Push(std::string text);

  bool showing() const { return showing_; }
  std::size_t waiting() const { return waiting_.size(); }

 private:
  void ShowNext();
  void OnClosed(unsigned toast);

  ShowFunction show_;
  std::deque<std::string> waiting_;
  std::string last_shown_;
  bool showing_ = false;
  unsigned shown_count_ = 0;  // names the toast on screen, so that a late or repeated close is ignored
  std::shared_ptr<ToastQueue*> self_;
};

}  // namespace forms
