/*
 * Push shows a text at once when no toast is up; otherwise the close of the current toast brings
 * up the next through OnClosed.
 */
#include "forms/toast_queue.h"

#include <utility>

namespace forms {

ToastQueue::ToastQueue(ShowFunction show) : show_(std::move(show)), self_(std::make_shared<ToastQueue*>(this)) {}

ToastQueue::~ToastQueue() = default;

void ToastQueue::Push(std::string text) {
  if (!showing_) {
    waiting_.push_back(std::move(text));
    ShowNext();
    return;
  }
  const std::string& last = waiting_.empty() ? last_shown_ : waiting_.back();
  if (text == last) return;
  // With A, B and C waiting, D leaves A, B, D.
  if (waiting_.size() >= kMaxWaiting) waiting_.pop_back();
  waiting_.push_back(std::move(text));
}

void ToastQueue::ShowNext() {
  if (showing_ || waiting_.empty()) return;
  last_shown_ = std::move(waiting_.front());
  waiting_.pop_front();
  showing_ = true;
  const unsigned toast = ++shown_count_;
  // Held weakly, so a close arriving after the queue's destruction finds nothing to call.
  std::weak_ptr<ToastQueue*> weak = self_;
  show_(last_shown_, [weak, toast]() {
    if (auto self = weak.lock()) (*self)->OnClosed(toast);
  });
}

void ToastQueue::OnClosed(unsigned toast) {
  if (!showing_ || toast != shown_count_) return;
  showing_ = false;
  ShowNext();
}

}  // namespace forms
