/*
 * Turns each request into a task for the UI thread holding its own copy of the weak pointer, so
 * the handle may be gone before the task runs. The pointer is resolved only there, just before
 * OnOpenGame, OnBackToLogin or OnMove is called.
 */
#include "forms/rules/start_window_handle.h"

#include "base/thread_manager.h"
#include "forms/rules/start_rules.h"

namespace forms {

void StartWindowHandle::PostOpenGame(std::string address, bool user_gesture) const {
  // The lambda is mutable so that it can move its address on instead of copying it.
  base::ThreadManager::PostTask(base::kUiThreadId,
                                [window = window_, address = std::move(address), user_gesture]() mutable {
                                  if (StartRules* start = window.get())
                                    start->OnOpenGame(std::move(address), user_gesture);
                                });
}

void StartWindowHandle::PostBackToLogin() const {
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_]() {
    if (StartRules* start = window.get()) start->OnBackToLogin();
  });
}

void StartWindowHandle::PostRedock() const {
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_]() {
    if (StartRules* start = window.get()) start->OnMove();
  });
}

}  // namespace forms
