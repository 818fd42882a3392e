#include "forms/gtk/fullscreen_return.h"

#include <algorithm>
#include <utility>

#include "base/thread_manager.h"

namespace forms {

FullscreenReturn::~FullscreenReturn() = default;

void FullscreenReturn::Watch(GtkWindow* window, Restore restore) {
  restore_ = std::move(restore);
  if (!window) return;
  state_changed_ = base::SignalConnection(
      window, g_signal_connect(window, "window-state-event", G_CALLBACK(&FullscreenReturn::OnWindowState), this));
  configured_ = base::SignalConnection(
      window, g_signal_connect(window, "configure-event", G_CALLBACK(&FullscreenReturn::OnConfigure), this));
}

void FullscreenReturn::OnPageFullscreen(bool fullscreen, const Before& now) {
  if (fullscreen && !page_fullscreen_) {
    before_ = now;
    page_fullscreen_ = true;
  }
}

gboolean FullscreenReturn::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<FullscreenReturn*>(data);
  const bool left =
      (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) && !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN);
  if (left && self->page_fullscreen_) {
    self->page_fullscreen_ = false;
    // After the window manager's own handling of the change, not inside it.
    base::ThreadManager::PostWeakTask(base::kUiThreadId, *self, [self, before = self->before_]() {
      if (self->restore_) self->restore_(before);
    });
  }
  return FALSE;
}

void FullscreenReturn::PlaceWindow(GtkWindow* window, const ui::Rect& rect) {
  if (!window) return;
  // GTK drops a resize to the size it asked for last as done already, but it was the window manager that made
  // the window screen-sized: a size one pixel off goes out first, and the exact one once the window manager has
  // answered it. By then the size hints that kept the window screen-sized have gone out too.
  gtk_window_move(window, rect.left, rect.top);
  gtk_window_resize(window, std::max(1, rect.width()), std::max(1, rect.height()) + 1);
  pending_size_ = rect;
  pending_window_ = window;
}

gboolean FullscreenReturn::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<FullscreenReturn*>(data);
  if (GtkWindow* window = std::exchange(self->pending_window_, nullptr)) {
    gtk_window_resize(window, std::max(1, self->pending_size_.width()), std::max(1, self->pending_size_.height()));
  }
  return FALSE;
}

}  // namespace forms
