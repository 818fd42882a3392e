#include "app/startup.h"

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "app/engine_module.h"
#include "base/gobject_ptr.h"
#include "base/thread_manager.h"
#include "forms/gtk/basic_form.h"
#include "forms/rules/config.h"
#include "platform/data_folder.h"
#include "platform/ini_reader.h"
#include "platform/module_path.h"
#include "platform/native_window.h"
#include "skin/core/image.h"
#include "skin/gtk/open_window.h"
#include "skin/gtk/window_impl_base.h"
#include "skin/markup/paths.h"

namespace app {

std::string ResourceFolder() { return platform::JoinPath(platform::GetProgramFolder(), "resources/"); }

void PrefetchStartArt() {
  const std::string theme = ui::markup::MakeResourcePath(ResourceFolder(), kThemeFolder);
  const std::string folder = ui::markup::WithTrailingSlash(forms::BasicForm::kSkinFolder);
  ui::ImageCache::Prefetch(folder + forms::BasicForm::kSkinFile, theme, folder);
}

void OpenStartWindow() {
  // Key "scale" of section "display" overrides the desktop's scale for every window.
  const std::string scale = platform::ReadIniString(platform::FindConfigFile(), forms::kDisplaySection, "scale");
  ui::WindowImplBase::SetConfiguredScale(ui::ParseScaleSetting(scale));
  // Its rules give it its title.
  forms::BasicForm* window = ui::OpenWindow(std::make_unique<forms::BasicForm>(&LoadEngineWindows), nullptr);
  // A start window whose skin cannot be read has shown the kit's message box; the program then ends.
  if (!window) {
    base::ThreadManager::PostQuit(base::kUiThreadId);
    return;
  }
  window->CenterWindow();
  window->ShowWindow(true, true);
}

void BringWindowsToFront(const std::string& startup_id) {
  // The player's windows: visible, focusable and in the task bar (not toasts, shadows or drop-down lists). Owners
  // first, so that a docked window ends up above its owner.
  std::vector<base::GObjectPtr<GtkWindow>> owners, owned;
  GList* all = gtk_window_list_toplevels();
  for (GList* item = all; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gtk_window_get_accept_focus(window) ||
        gtk_window_get_skip_taskbar_hint(window)) {
      continue;
    }
    (gtk_window_get_transient_for(window) ? owned : owners).push_back(base::GObjectPtr<GtkWindow>::Retain(window));
  }
  g_list_free(all);
  owners.insert(owners.end(), owned.begin(), owned.end());
  for (size_t i = 0; i < owners.size(); ++i) {
    GtkWindow* window = owners[i].get();
    // The last window presented takes the focus: it gets the desktop's startup id when there is one.
    if (i + 1 == owners.size() && !startup_id.empty()) {
      gtk_window_set_startup_id(window, startup_id.c_str());
    } else {
      platform::PresentWindow(window);
    }
  }
}

}  // namespace app
