// Brings a window back to its place after a page's full screen. The engine makes the whole window full screen
// when the page asks, and only asks the window manager to leave it again: the login window would stay screen-sized
// off its dock, the game window would lose its maximized state. This notes where the window was when the page
// went full screen and, once the window has really left full screen, hands that to the window to restore.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "base/gobject_ptr.h"
#include "base/weak_callback.h"
#include "skin/geometry.h"

namespace forms {

class FullscreenReturn : public base::SupportWeakCallback {
 public:
  // (rectangle on the screen before full screen, was maximized); runs on the UI thread.
  using Restore = std::function<void(const ui::Rect& before, bool was_maximized)>;

  FullscreenReturn() = default;
  ~FullscreenReturn() override;

  // Watches `window`'s state; `restore` runs after each page full screen has ended.
  void Watch(GtkWindow* window, Restore restore);
  // The page's request, from the browser control's full-screen event (before the window's state changes).
  void OnPageFullscreen(bool fullscreen, const ui::Rect& now, bool maximized);

 private:
  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self);

  Restore restore_;
  base::SignalConnection state_changed_;
  ui::Rect before_{};
  bool was_maximized_ = false;
  bool page_fullscreen_ = false;  // from the page's request until the window has left full screen
};

}  // namespace forms
