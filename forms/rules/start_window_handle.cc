#include "forms/rules/start_window_handle.h"

#include "base/thread_manager.h"
#include "forms/rules/start_rules.h"

namespace forms {

void StartWindowHandle::PostOpenGame(std::string address, bool user_gesture) const {
  auto payload = std::make_shared<std::unique_ptr<std::string>>(std::make_unique<std::string>(std::move(address)));
  base::ThreadManager::PostTask(base::kUiThreadId, [window = window_, payload, user_gesture]() {
    if (StartRules* start = window.get()) start->OnOpenGame(std::move(*payload), user_gesture);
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
