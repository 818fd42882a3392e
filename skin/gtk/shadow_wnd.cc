/*
 * Keeps a skinned window directly under its owner by listening to the owner's GTK signals.
 * CreateFor opens the window, connects it in Watch and places it once. After that an owner's move,
 * map or change of activation runs FollowOwner, an unmap hides the shadow and a destroy closes it.
 * The owner is held weakly, so FollowOwner does nothing once it is gone.
 */
#include "skin/gtk/shadow_wnd.h"

#include <memory>
#include <utility>

#include "skin/gtk/open_window.h"

namespace ui {

ShadowWnd* ShadowWnd::CreateFor(WindowImplBase* owner) {
  if (!owner || !owner->GetNativeWindow()) return nullptr;
  std::unique_ptr<ShadowWnd> made(new ShadowWnd());
  made->owner_ = base::MakeWeakPtr(owner);
  ShadowWnd* shadow = OpenWindow(std::move(made), nullptr, "ShadowWindow");
  if (!shadow) return nullptr;
  shadow->Watch(owner);
  // An owner that is already shown may send no further map signal, so it is followed right away;
  // for a hidden owner this does nothing.
  shadow->FollowOwner();
  return shadow;
}

void ShadowWnd::OnCreated() {
  GtkWindow* w = GetNativeWindow();
  gtk_window_set_accept_focus(w, FALSE);
  gtk_window_set_focus_on_map(w, FALSE);
  gtk_window_set_skip_taskbar_hint(w, TRUE);
  gtk_window_set_skip_pager_hint(w, TRUE);
  gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
  gtk_widget_set_sensitive(GTK_WIDGET(w), FALSE);
  // An empty input shape: every press goes to what lies below.
  cairo_region_t* empty = cairo_region_create();
  // GTK keeps its own copy of the region; null here would bring back the full input area.
  gtk_widget_input_shape_combine_region(GTK_WIDGET(w), empty);
  cairo_region_destroy(empty);
}

void ShadowWnd::Watch(WindowImplBase* owner) {
  GtkWidget* o = GTK_WIDGET(owner->GetNativeWindow());
  auto follow = +[](GtkWidget*, GdkEvent*, ShadowWnd* self) -> gboolean {
    self->FollowOwner();
    return FALSE;
  };
  owner_signals_.emplace_back(o, g_signal_connect_after(o, "configure-event", G_CALLBACK(follow), this));
  owner_signals_.emplace_back(o, g_signal_connect_after(o, "map", G_CALLBACK(+[](GtkWidget*, ShadowWnd* self) {
    self->FollowOwner();
  }), this));
  owner_signals_.emplace_back(o, g_signal_connect_after(o, "notify::is-active", G_CALLBACK(+[](GObject*, GParamSpec*,
                                                                                                ShadowWnd* self) {
    self->FollowOwner();
  }), this));
  owner_signals_.emplace_back(o, g_signal_connect(o, "unmap", G_CALLBACK(+[](GtkWidget*, ShadowWnd* self) {
    self->ShowWindow(false);
  }), this));
  owner_signals_.emplace_back(o, g_signal_connect(o, "destroy", G_CALLBACK(+[](GtkWidget*, ShadowWnd* self) {
    // Disconnected first, so no later owner signal calls back. Close fades before it destroys,
    // hence the immediate hide.
    self->owner_signals_.clear();
    self->ShowWindow(false);
    self->Close();
  }), this));
}

void ShadowWnd::FollowOwner() {
  WindowImplBase* owner = owner_.get();
  if (!owner || !owner->IsWindowVisible()) return;
  Rect r = owner->GetPos();
  const WindowSettings& s = GetSettings();
  if (s.shadow_attached) {
    // An owner at 100,100 to 500,400 with corners of 10 gives 90,90 to 510,410.
    r = {r.left - s.shadow_corner.left, r.top - s.shadow_corner.top, r.right + s.shadow_corner.right,
         r.bottom + s.shadow_corner.bottom};
  }
  SetPos(r);
  ShowWindow(true, false);
  GdkWindow* mine = gtk_widget_get_window(GTK_WIDGET(GetNativeWindow()));
  GdkWindow* theirs = gtk_widget_get_window(GTK_WIDGET(owner->GetNativeWindow()));
  // A GDK window exists only once its widget is realized. FALSE means below the sibling.
  if (mine && theirs) gdk_window_restack(mine, theirs, FALSE);
}

}  // namespace ui
