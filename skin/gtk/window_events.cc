// A kit window's GTK events turned into the kit's: pointer and keys through the window's input router (in the
// kit's units), the caption and edges as the window manager's move and resize, and the window's own changes (place,
// size state, activation, visibility) as the window's hooks.
#include "skin/gtk/window_impl_base.h"

#include <climits>
#include <string>
#include <utility>

#include "skin/gtk/toast.h"

namespace ui {

namespace {

// How long the pointer rests over a control before it counts as hovering ("mousehover").
constexpr guint kHoverDelayMs = 400;

GdkWindowEdge EdgeOf(HitArea area) {
  switch (area) {
    case HitArea::kLeft: return GDK_WINDOW_EDGE_WEST;
    case HitArea::kRight: return GDK_WINDOW_EDGE_EAST;
    case HitArea::kTop: return GDK_WINDOW_EDGE_NORTH;
    case HitArea::kTopLeft: return GDK_WINDOW_EDGE_NORTH_WEST;
    case HitArea::kTopRight: return GDK_WINDOW_EDGE_NORTH_EAST;
    case HitArea::kBottom: return GDK_WINDOW_EDGE_SOUTH;
    case HitArea::kBottomLeft: return GDK_WINDOW_EDGE_SOUTH_WEST;
    default: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
}

}  // namespace

void WindowImplBase::HandleConfigure(const GdkEventConfigure*) {
  const Rect pos = GetPos();
  const bool moved = pos.left != last_pos_.left || pos.top != last_pos_.top;
  last_pos_ = pos;
  if (moved) {
    OnMove();
    WriteInspect();
  }
}

void WindowImplBase::HandleWindowState(const GdkEventWindowState* e) {
  if (!(e->changed_mask & (GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_MAXIMIZED))) return;
  SizeState state = SizeState::kRestored;
  if (e->new_window_state & GDK_WINDOW_STATE_ICONIFIED) state = SizeState::kMinimized;
  else if (e->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) state = SizeState::kMaximized;
  else if (emulated_maximize_) state = SizeState::kMaximized;
  if (state == size_state_) return;
  size_state_ = state;
  ApplyShape();
  OnSizeStateChanged(state);
}

bool WindowImplBase::HandleButtonPress(const GdkEventButton* e) {
  if (e->window != gtk_widget_get_window(window_.get())) return FALSE;
  const Point p = UnscalePoint(e->x, e->y, kit_scale());
  if (e->type == GDK_2BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY && OnDoubleClick(p)) return TRUE;
  const HitArea area = HitTestPoint(p);
  if (area == HitArea::kCaption) {
    // Double clicks on the caption neither maximise nor restore.
    if (e->type == GDK_BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY) {
      gtk_window_begin_move_drag(GTK_WINDOW(window_.get()), static_cast<int>(e->button),
                                 static_cast<int>(e->x_root), static_cast<int>(e->y_root), e->time);
    }
    return TRUE;
  }
  if (area != HitArea::kClient) {
    if (e->type == GDK_BUTTON_PRESS && e->button == GDK_BUTTON_PRIMARY) {
      gtk_window_begin_resize_drag(GTK_WINDOW(window_.get()), EdgeOf(area), static_cast<int>(e->button),
                                   static_cast<int>(e->x_root), static_cast<int>(e->y_root), e->time);
    }
    return TRUE;
  }
  if (e->type == GDK_3BUTTON_PRESS) return TRUE;
  // Our controls take the keyboard: a native child that had it gives it up.
  if (FindControlAt(p)) gtk_window_set_focus(GTK_WINDOW(window_.get()), nullptr);
  if (e->button == GDK_BUTTON_PRIMARY) {
    if (e->type == GDK_2BUTTON_PRESS) router_.DoubleClick(p, e->state);
    else router_.ButtonDown(p, e->state);
  } else if (e->button == GDK_BUTTON_SECONDARY && e->type == GDK_BUTTON_PRESS) {
    router_.RightButtonDown(p, e->state);
  }
  return TRUE;
}

bool WindowImplBase::HandleButtonRelease(const GdkEventButton* e) {
  const Point p = UnscalePoint(e->x, e->y, kit_scale());
  if (e->button == GDK_BUTTON_PRIMARY) router_.ButtonUp(p, e->state);
  else if (e->button == GDK_BUTTON_SECONDARY) router_.RightButtonUp(p, e->state);
  else return FALSE;
  return TRUE;
}

bool WindowImplBase::HandleMotion(const GdkEventMotion* e) {
  SetMouseInside(true);
  router_.MouseMove(UnscalePoint(e->x, e->y, kit_scale()), e->state);
  UpdatePointerFeedback(true);
  return TRUE;
}

void WindowImplBase::UpdatePointerFeedback(bool restart_hover) {
  if (!window_ || destroyed_) return;
  GtkWidget* widget = window_.get();
  if (const CursorType cursor = router_.cursor(); cursor != shown_cursor_) {
    shown_cursor_ = cursor;
    if (GdkWindow* gw = gtk_widget_get_window(widget)) {
      const char* name = cursor == CursorType::kHand ? "pointer" : cursor == CursorType::kIBeam ? "text" : nullptr;
      auto shape = base::GObjectPtr<GdkCursor>::Adopt(
          name ? gdk_cursor_new_from_name(gdk_window_get_display(gw), name) : nullptr);
      gdk_window_set_cursor(gw, shape.get());
    }
  }
  if (std::string tooltip = router_.tooltip(); tooltip != shown_tooltip_) {
    shown_tooltip_ = std::move(tooltip);
    gtk_widget_set_tooltip_text(widget, shown_tooltip_.empty() ? nullptr : shown_tooltip_.c_str());
  }
  StopHoverTimer();
  if (!restart_hover) return;
  hover_source_ = g_timeout_add(kHoverDelayMs, +[](gpointer data) -> gboolean {
    auto* self = static_cast<WindowImplBase*>(data);
    self->hover_source_ = 0;
    self->router_.MouseHover();
    return G_SOURCE_REMOVE;
  }, this);
}

void WindowImplBase::StopHoverTimer() {
  if (hover_source_) g_source_remove(std::exchange(hover_source_, 0));
}

bool WindowImplBase::HandleLeave() {
  router_.MouseLeaveWindow();
  UpdatePointerFeedback(false);
  SetMouseInside(false);
  return FALSE;
}

void WindowImplBase::SetMouseInside(bool inside) {
  if (mouse_inside_ == inside) return;
  mouse_inside_ = inside;
  OnMouseInside(inside);
}

bool WindowImplBase::HandleScroll(const GdkEventScroll* e) {
  int delta = 0;
  switch (e->direction) {
    case GDK_SCROLL_UP: delta = 120; break;
    case GDK_SCROLL_DOWN: delta = -120; break;
    case GDK_SCROLL_SMOOTH: delta = static_cast<int>(-e->delta_y * 120); break;
    default: return FALSE;
  }
  if (delta == 0) return FALSE;
  router_.ScrollWheel(UnscalePoint(e->x, e->y, kit_scale()), delta, e->state);
  return TRUE;
}

bool WindowImplBase::HandleKey(const GdkEventKey* e, bool down) {
  // A toast never has the keyboard: Esc reaches it through the window that has, while a toast is chosen.
  if (down && e->keyval == GDK_KEY_Escape && Toast::CloseChosenToast()) return TRUE;
  // A native child with the keyboard (a web view, a text field) gets its keys from GTK.
  GtkWidget* focus_widget = gtk_window_get_focus(GTK_WINDOW(window_.get()));
  if (focus_widget && focus_widget != window_.get()) return FALSE;
  if (down && OnKeyDown(e->keyval, e->state)) return TRUE;
  if (!down) return router_.KeyUp(e->keyval, e->state);
  // With Alt held a key is a system key, as the menu keys of a window are.
  if (e->state & GDK_MOD1_MASK) return router_.SysKey(e->keyval, e->state);
  bool handled = router_.KeyDown(e->keyval, e->state);
  const gunichar ch = gdk_keyval_to_unicode(e->keyval);
  if (ch >= 0x20 && ch != 0x7f && !(e->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) {
    char utf8[8] = {};
    g_unichar_to_utf8(ch, utf8);
    handled = router_.Char(utf8, e->state) || handled;
  }
  return handled;
}

void WindowImplBase::HandleActive() {
  OnActivate(IsActive());
  // Activation may change what controls report (a browser mutes while its window is inactive).
  WriteInspect();
}

void WindowImplBase::HandleVisibility(bool visible) {
  // Shown again, the window's first configure counts as a move: its old place says nothing, and where the window
  // manager has not placed it yet, the position read meanwhile may be wrong.
  if (!visible) last_pos_ = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
  OnShowChanged(visible);
  WriteInspect();
}

}  // namespace ui
