// Brings a window back to its place after a page's full screen. The engine makes the whole window full screen
// when the page asks, and only asks the window manager to leave it again: the login window would stay screen-sized
// off its dock, the game window would lose its maximized state. This notes where the window was when the page
// went full screen and, once the window has really left full screen, hands that to the window to restore. The
// browser's place is noted too: while it keeps its screen-sized request, the window cannot get smaller.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "base/gobject_ptr.h"
#include "base/weak_callback.h"
#include "skin/markup/geometry.h"

namespace forms {

class FullscreenReturn : public base::SupportWeakCallback {
 public:
  struct Before {
    ui::Rect window;  // on the screen
    bool maximized = false;
    ui::Rect browser;  // the browser control, in the window
  };
  // Runs on the UI thread.
  using Restore = std::function<void(const Before& before)>;

  FullscreenReturn() = default;
  ~FullscreenReturn() override;

  // Watches `window`'s state; `restore` runs after each page full screen has ended.
  void Watch(GtkWindow* window, Restore restore);
  // The page's request, from the browser control's full-screen event (before the window's state changes).
  void OnPageFullscreen(bool fullscreen, const Before& now);
  // Moves and sizes the watched window after it has left full screen (`rect` in native pixels); its contents must
  // already ask for no more room.
  void PlaceWindow(GtkWindow* window, const ui::Rect& rect);

 private:
  static gboolean OnWindowState(GtkWidget* widget, GdkEventWindowState* event, gpointer self);
  static gboolean OnConfigure(GtkWidget* widget, GdkEventConfigure* event, gpointer self);

  Restore restore_;
  base::SignalConnection state_changed_;
  base::SignalConnection configured_;
  GtkWindow* pending_window_ = nullptr;  // waits for the window manager's answer to the size one pixel off
  ui::Rect pending_size_{};
  Before before_{};
  bool page_fullscreen_ = false;  // from the page's request until the window has left full screen
};

}  // namespace forms
