/*
 * Carries a window's rectangle and maximized state across a page's full screen. The page's request
 * saves them; the window-state signal that reports full screen gone posts the restore callback to
 * the UI thread. A flag links the two, so leaving a full screen the page did not ask for restores
 * nothing.
 */
#include "forms/fullscreen_return.h"

#include "base/thread_manager.h"

namespace forms {

FullscreenReturn::~FullscreenReturn() = default;

void FullscreenReturn::Watch(GtkWindow* window, Restore restore) {
  restore_ = std::move(restore);
  if (!window) return;
  state_changed_ = base::SignalConnection(
      window, g_signal_connect(window, "window-state-event", G_CALLBACK(&FullscreenReturn::OnWindowState), this));
}

void FullscreenReturn::OnPageFullscreen(bool fullscreen, const ui::Rect& now, bool maximized) {
  // A repeated request is ignored while the flag is set, or the screen-sized rectangle would
  // replace the saved one.
  if (fullscreen && !page_fullscreen_) {
    before_ = now;
    was_maximized_ = maximized;
    page_fullscreen_ = true;
  }
}

gboolean FullscreenReturn::OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<FullscreenReturn*>(data);
  const bool left = (event->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) &&
                    !(event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN);
  if (left && self->page_fullscreen_) {
    self->page_fullscreen_ = false;
    // After the window manager's own handling of the change, not inside it.
    base::ThreadManager::PostWeakTask(base::kUiThreadId, *self, [self, before = self->before_,
                                                                 maximized = self->was_maximized_]() {
      if (self->restore_) self->restore_(before, maximized);
    });
  }
  return FALSE;
}

}  // namespace forms
