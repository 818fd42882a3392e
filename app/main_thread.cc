#include "app/main_thread.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <signal.h>

#include <string>
#include <vector>

#include "app/start_window.h"
#include "base/gobject_ptr.h"
#include "browser/cef_native_control.h"
#include "platform/module_path.h"
#include "skin/core/global_manager.h"
#include "skin/gtk/window_impl_base.h"

namespace {

// A terminate or interrupt signal ends the program as a close of the start window does.
gboolean OnQuitSignal(gpointer) {
  base::ThreadManager::PostQuit(base::kUiThreadId);
  return G_SOURCE_CONTINUE;
}

// The installed icon where the desktop has it, else the same crest from the program folder. The files are read
// directly: asking the icon theme loads the whole theme first, which costs more than drawing the start window.
void SetDefaultIcon(const std::string& resources) {
  std::vector<std::string> dirs{g_get_user_data_dir()};
  for (const char* const* dir = g_get_system_data_dirs(); *dir; ++dir) dirs.emplace_back(*dir);
  for (const std::string& dir : dirs) {
    std::vector<base::GObjectPtr<GdkPixbuf>> icons;
    for (int size : {16, 24, 32, 48, 64, 128}) {
      const std::string name = std::to_string(size) + "x" + std::to_string(size);
      const std::string file = platform::JoinPath(dir, "icons/hicolor/" + name + "/apps/quellvarn.png");
      auto icon = base::GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
      if (icon) icons.push_back(std::move(icon));
    }
    if (icons.empty()) continue;
    GList* list = nullptr;
    for (auto it = icons.rbegin(); it != icons.rend(); ++it) list = g_list_prepend(list, it->get());
    gtk_window_set_default_icon_list(list);  // takes its own references
    g_list_free(list);
    return;
  }
  gtk_window_set_default_icon_from_file((resources + "themes/default/public/logo/crest.png").c_str(), nullptr);
}

}  // namespace

MainThread::MainThread() : base::FrameworkThread("MainThread") {}

MainThread::~MainThread() = default;

void MainThread::Init() {
  base::ThreadManager::RegisterThread(base::kUiThreadId, this);
  sigterm_source_ = g_unix_signal_add(SIGTERM, OnQuitSignal, nullptr);
  sigint_source_ = g_unix_signal_add(SIGINT, OnQuitSignal, nullptr);
  const std::string resources = platform::JoinPath(platform::GetProgramFolder(), "resources/");
  SetDefaultIcon(resources);
  comp::RegisterCefControl();
  ui::GlobalManager::Startup(resources, "themes/default", "lang/zh_CN");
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
