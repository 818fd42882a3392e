#include "skin/gtk/combo_drop_window.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <utility>
#include <vector>

#include "base/gobject_ptr.h"
#include "platform/native_window.h"
#include "skin/controls/combo.h"
#include "skin/core/box.h"
#include "skin/core/render.h"
#include "skin/core/window_host.h"
#include "skin/gtk/window_impl_base.h"

namespace ui {

// The root of the drop-down window: an opaque base under the list it holds. When it goes while it still holds the
// list (the native window was destroyed from outside), the list goes back to its combo.
class ComboDropRoot : public Box {
 public:
  explicit ComboDropRoot(Combo* combo) : combo_(base::MakeWeakPtr(combo)) {}
  ~ComboDropRoot() override {
    if (items_.empty() || !combo_) return;
    std::unique_ptr<Control> list = std::move(items_.front());
    items_.clear();
    combo_->TakeBackList(std::move(list));
  }
  std::string GetType() const override { return "ComboDropRoot"; }
  // The list leaves for its combo.
  std::unique_ptr<Control> TakeList() { return items_.empty() ? nullptr : Release(items_.front().get()); }

 protected:
  void PaintBkColor(cairo_t* cr) override {
    FillRect(cr, rect_, 0xFFFFFFFF);
    Box::PaintBkColor(cr);
  }

 private:
  base::WeakPtr<Combo> combo_;
};

// A frameless window over every other, not managed by the window manager, that takes the pointer and keyboard
// while it is open: a press outside it or Escape closes it, as does its parent window losing the focus while no grab
// holds.
class ComboDropWindow : public WindowImplBase, public ComboDropDown {
 public:
  explicit ComboDropWindow(Combo* combo) : combo_(base::MakeWeakPtr(combo)) {}
  ~ComboDropWindow() override { Ungrab(); }

  std::string GetWindowClassName() const override { return "ComboWnd"; }

  // Creates the native window at `screen_rect` with `list` in it and shows it; false (the list handed back through
  // `list`) when it cannot be made.
  bool Open(GtkWindow* parent_window, const Rect& screen_rect, std::unique_ptr<Control>& list,
            const std::string& window_resource_path) {
    if (!Create(nullptr, "")) return false;
    skin_state().window_resource_path = window_resource_path;
    auto root = std::make_unique<ComboDropRoot>(combo_.get());
    drop_root_ = root.get();
    AttachRoot(std::move(root));
    drop_root_->Add(std::move(list));
    // Laid out at once, so that the selected entry can be scrolled into view before the first paint.
    drop_root_->SetPos({0, 0, screen_rect.width(), screen_rect.height()});

    GtkWindow* w = GetNativeWindow();
    GtkWidget* widget = GTK_WIDGET(w);
    if (parent_window) gtk_window_set_transient_for(w, parent_window);
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_COMBO);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_skip_pager_hint(w, TRUE);
    gtk_window_set_keep_above(w, TRUE);
    gtk_window_set_accept_focus(w, FALSE);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK);
    Connect(widget, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* e, ComboDropWindow* self) -> gboolean {
      return self->HandleGdkEvent(e);
    }));
    Connect(widget, "map-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, ComboDropWindow* self) -> gboolean {
      self->Grab();
      return FALSE;
    }));
    Connect(widget, "destroy", G_CALLBACK(+[](GtkWidget*, ComboDropWindow* self) {
      // The server dropped the grab with the window; an ungrab later could only end someone else's.
      self->grab_seat_ = nullptr;
      self->dismissed_ = true;
      self->drop_root_ = nullptr;
    }));
    Connect(widget, "grab-broken-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, ComboDropWindow* self) -> gboolean {
      self->grab_seat_ = nullptr;
      self->RequestClose();
      return FALSE;
    }));
    if (parent_window) {
      Connect(parent_window, "notify::is-active", G_CALLBACK(+[](GObject* parent, GParamSpec*, ComboDropWindow* self) {
        // With the grab held the focus cannot leave by the window manager; it only looks inactive meanwhile.
        if (!gtk_window_is_active(GTK_WINDOW(parent)) && !self->grab_seat_) self->RequestClose();
      }));
      // Nor does it outstay its window being hidden.
      Connect(parent_window, "unmap", G_CALLBACK(+[](GtkWidget*, ComboDropWindow* self) { self->RequestClose(); }));
    }
    // Placed by us alone: the window manager neither moves nor decorates it. Sized before it is realised, so that
    // the list is never laid out at another size (which would move its scroll position).
    SetPos(screen_rect);
    gtk_widget_realize(widget);
    if (GdkWindow* gw = gtk_widget_get_window(widget)) gdk_window_set_override_redirect(gw, TRUE);
    ShowWindow(true, false);
    return true;
  }

  std::unique_ptr<Control> TakeList() override { return drop_root_ ? drop_root_->TakeList() : nullptr; }
  base::WeakPtr<ComboDropDown> GetWeakPtr() override { return base::MakeWeakPtr(this); }

  // Takes the window down; the object is deleted by the kit afterwards.
  void Dismiss() override {
    if (dismissed_) return;
    dismissed_ = true;
    Ungrab();
    connections_.clear();
    if (GtkWindow* w = GetNativeWindow()) gtk_widget_destroy(GTK_WIDGET(w));
  }

 protected:
  std::string GetSkinFolder() override { return {}; }
  std::string GetSkinFile() override { return R"(<Window shadowattached="false"><Box/></Window>)"; }

 private:
  template <typename Instance>
  void Connect(Instance* instance, const char* signal, GCallback callback) {
    connections_.emplace_back(instance, g_signal_connect(instance, signal, callback, this));
  }

  void Grab() {
    if (grab_seat_ || dismissed_) return;
    GtkWidget* widget = GTK_WIDGET(GetNativeWindow());
    GdkWindow* gw = gtk_widget_get_window(widget);
    if (!gw) return;
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gw));
    // Not owner events: every press and key comes to this window, inside it or not.
    if (seat && gdk_seat_grab(seat, gw, GDK_SEAT_CAPABILITY_ALL, FALSE, nullptr, nullptr, nullptr, nullptr) ==
                    GDK_GRAB_SUCCESS) {
      grab_seat_ = seat;
    }
  }

  void Ungrab() {
    if (GdkSeat* seat = std::exchange(grab_seat_, nullptr)) gdk_seat_ungrab(seat);
  }

  bool HandleGdkEvent(GdkEvent* e) {
    if (dismissed_) return false;
    if (e->type == GDK_BUTTON_PRESS || e->type == GDK_2BUTTON_PRESS || e->type == GDK_3BUTTON_PRESS) {
      const Size size = GetClientSize();
      const double x = e->button.x, y = e->button.y;
      if (e->button.window != gtk_widget_get_window(GTK_WIDGET(GetNativeWindow())) || x < 0 || y < 0 ||
          x >= size.cx || y >= size.cy) {
        RequestClose();
        return true;
      }
    } else if (e->type == GDK_KEY_PRESS) {
      const unsigned key = e->key.keyval;
      if (key == GDK_KEY_Escape || key == GDK_KEY_Return || key == GDK_KEY_KP_Enter) {
        RequestClose();
        return true;
      }
      if ((key == GDK_KEY_Up || key == GDK_KEY_Down) && combo_) {
        combo_->SelectNext(key == GDK_KEY_Down ? 1 : -1);
        return true;
      }
    }
    return false;
  }

  void RequestClose() {
    if (combo_) combo_->CloseDropDown();
  }

  base::WeakPtr<Combo> combo_;
  ComboDropRoot* drop_root_ = nullptr;
  std::vector<base::SignalConnection> connections_;
  GdkSeat* grab_seat_ = nullptr;
  bool dismissed_ = false;
};


ComboDropDown* OpenComboDropDown(Combo& combo, std::unique_ptr<Control>& list) {
  WindowHost* window = combo.GetWindow();
  if (!window) return nullptr;
  GtkWidget* container = window->GetNativeContainer();
  if (!container) return nullptr;
  GtkWidget* toplevel = gtk_widget_get_toplevel(container);
  GdkWindow* gw = gtk_widget_get_window(container);
  if (!gw || !GTK_IS_WINDOW(toplevel)) return nullptr;
  // The combo on the screen: the client area's origin plus the container's place in it.
  int ox = 0, oy = 0;
  gdk_window_get_origin(gw, &ox, &oy);
  GtkAllocation alloc;
  gtk_widget_get_allocation(container, &alloc);
  if (!gtk_widget_get_has_window(container)) {
    ox += alloc.x;
    oy += alloc.y;
  }
  // Placed in skin pixels, as every window is.
  const double scale = window->GetDisplayScale().kit();
  const Point origin = UnscalePoint(ox, oy, scale);
  const Rect screen = combo.GetPos().Offset(origin.x, origin.y);
  const Rect native = ScaleRect(screen, scale);
  const GdkRectangle area = platform::WorkAreaAt(gdk_window_get_display(gw), native.left, native.top);
  const Rect work = UnscaleRect({area.x, area.y, area.x + area.width, area.y + area.height}, scale);
  const Rect place = PlaceDropBox(screen, combo.GetDropBoxSize(), combo.IsPopupTop(), work);

  auto* drop = new ComboDropWindow(&combo);
  if (!drop->Open(GTK_WINDOW(toplevel), place, list, window->skin_state().window_resource_path)) {
    delete drop;
    return nullptr;
  }
  return drop;
}

}  // namespace ui
