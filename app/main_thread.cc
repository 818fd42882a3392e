#include "app/main_thread.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include "app/startup.h"
#include "skin/core/global_manager.h"
#include "skin/gtk/window_impl_base.h"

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
  const std::string resources = app::ResourceFolder();
  // The installed icon where the desktop has it, else the same crest from the program folder.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), "quellvarn")) {
    gtk_window_set_default_icon_name("quellvarn");
  } else {
    gtk_window_set_default_icon_from_file((resources + "themes/default/public/logo/crest.png").c_str(), nullptr);
  }
  ui::GlobalManager::Startup(resources, app::kThemeFolder, app::kLanguageFolder);
  app::OpenStartWindow();
}

void MainThread::Cleanup() {
  if (sigterm_source_) g_source_remove(sigterm_source_);
  if (sigint_source_) g_source_remove(sigint_source_);
  // Windows still open when the loop ended (a game window, a toast, the hidden login window) go now, with their
  // browsers, before the kit's resources and the engine.
  ui::WindowImplBase::DestroyAllWindows();
  ui::GlobalManager::Shutdown();
  base::ThreadManager::UnregisterThread(base::kUiThreadId);
}
