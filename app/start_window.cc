#include "app/start_window.h"

#include "forms/basic_form.h"
#include "base/thread_manager.h"
#include "forms/window_rules.h"

namespace app {

void OpenStartWindow() {
  auto* window = new forms::BasicForm();
  // A start window whose skin cannot be read has shown the kit's message box; the program then ends.
  if (!window->Create(nullptr, forms::kStartWindowClass)) {
    delete window;
    base::ThreadManager::PostQuit(base::kUiThreadId);
    return;
  }
  window->CenterWindow();
  window->ShowWindow(true, true);
}

}  // namespace app
