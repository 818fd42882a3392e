#include "app/main_thread.h"

#include <glib-unix.h>
#include <signal.h>

#include "app/start_window.h"
#include "browser/cef_native_control.h"
#include "platform/module_path.h"
#include "skin/core/global_manager.h"

namespace {

// A terminate or interrupt signal ends the program as a close of the start window does.
gboolean OnQuitSignal(gpointer) {
  base::ThreadManager::PostQuit(base::kUiThreadId);
  return G_SOURCE_CONTINUE;
}

}  // namespace

MainThread::MainThread() : base::FrameworkThread("MainThread") {}

MainThread::~MainThread() = default;

void MainThread::Init() {
  base::ThreadManager::RegisterThread(base::kUiThreadId, this);
  sigterm_source_ = g_unix_signal_add(SIGTERM, OnQuitSignal, nullptr);
  sigint_source_ = g_unix_signal_add(SIGINT, OnQuitSignal, nullptr);
  comp::RegisterCefControl();
  ui::GlobalManager::Startup(platform::JoinPath(platform::GetProgramFolder(), "resources/"), "themes/default",
                             "lang/zh_CN");
  app::OpenStartWindow();
}

void MainThread::Cleanup() {
  if (sigterm_source_) g_source_remove(sigterm_source_);
  if (sigint_source_) g_source_remove(sigint_source_);
  ui::GlobalManager::Shutdown();
  base::ThreadManager::UnregisterThread(base::kUiThreadId);
}
