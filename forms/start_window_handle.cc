/*
 * Posts calls to the start window as UI thread tasks. Each task carries the raw window pointer
 * with its weak flag and tests the flag before using the pointer. A handle without a window posts
 * nothing.
 */
#include "forms/start_window_handle.h"

#include "base/thread_manager.h"
#include "forms/basic_form.h"

namespace forms {

StartWindowHandle::StartWindowHandle(BasicForm* window) : window_(window), alive_(window->GetWeakFlag()) {}

void StartWindowHandle::PostOpenGame(std::string address) const {
  if (!window_) return;
  // The shared_ptr keeps the lambda copyable, which a captured unique_ptr would not.
  auto payload = std::make_shared<std::unique_ptr<std::string>>(std::make_unique<std::string>(std::move(address)));
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_, alive = alive_, payload]() {
    if (!alive.expired()) window->OnOpenGame(std::move(*payload));
  });
}

void StartWindowHandle::PostBackToLogin() const {
  if (!window_) return;
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_, alive = alive_]() {
    if (!alive.expired()) window->OnBackToLogin();
  });
}

void StartWindowHandle::PostMove() const {
  if (!window_) return;
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_, alive = alive_]() {
    if (!alive.expired()) window->OnMoveMessage();
  });
}

}  // namespace forms
