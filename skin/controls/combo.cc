#include "skin/controls/combo.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <vector>

#include "base/gobject_ptr.h"
#include "base/thread_manager.h"
#include "skin/core/global_manager.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/markup/values.h"
#include "skin/core/tree_dump.h"
#include "skin/gtk/window_impl_base.h"

namespace ui {

namespace {

// The text an entry shows, for list items and the other text-bearing controls.
const LabelTemplate<Box>* BoxLabel(const Control* c) { return dynamic_cast<const LabelTemplate<Box>*>(c); }
const LabelTemplate<Control>* PlainLabel(const Control* c) { return dynamic_cast<const LabelTemplate<Control>*>(c); }

int ClampToRange(int v, int low, int high) { return high < low ? low : std::clamp(v, low, high); }

}  // namespace

Rect PlaceDropBox(const Rect& combo, Size size, bool popup_top, const Rect& work) {
  int w = size.cx > 0 ? size.cx : combo.width();
  int h = size.cy > 0 ? size.cy : kDefaultDropBoxHeight;
  const bool bounded = !work.IsEmpty();
  if (bounded) {
    w = std::min(w, work.width());
    h = std::min(h, work.height());
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  int x = combo.left;
  const int below = combo.bottom, above = combo.top - h;
  int y = popup_top ? above : below;
  if (bounded) {
    const bool below_fits = below + h <= work.bottom;
    const bool above_fits = above >= work.top;
    if (popup_top && !above_fits && below_fits) y = below;
    if (!popup_top && !below_fits && above_fits) y = above;
    x = ClampToRange(x, work.left, work.right - w);
    y = ClampToRange(y, work.top, work.bottom - h);
  }
  return {x, y, x + w, y + h};
}

// ---- The drop-down window ----

// The root of the drop-down window: an opaque base under the list it holds. When it goes while it still holds the
// list (the native window was destroyed from outside), the list goes back to its combo.
class ComboDropRoot : public Box {
 public:
  explicit ComboDropRoot(Combo* combo) : combo_(combo), combo_alive_(combo->GetWeakFlag()) {}
  ~ComboDropRoot() override {
    if (items_.empty() || combo_alive_.expired()) return;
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
  Combo* combo_;
  std::weak_ptr<base::WeakFlag> combo_alive_;
};

// A frameless window over every other, not managed by the window manager, that takes the pointer and keyboard
// while it is open: a press outside it or Escape closes it, as does its parent window losing the focus while no grab
// holds.
class ComboDropWindow : public WindowImplBase {
 public:
  explicit ComboDropWindow(Combo* combo) : combo_(combo), combo_alive_(combo->GetWeakFlag()) {}
  ~ComboDropWindow() override { Ungrab(); }

  std::string GetWindowClassName() const override { return "ComboWnd"; }

  // Creates the native window at `screen_rect` with `list` in it and shows it; false (the list handed back through
  // `list`) when it cannot be made.
  bool Open(GtkWindow* parent_window, const Rect& screen_rect, std::unique_ptr<Control>& list,
            const std::string& window_resource_path) {
    if (!Create(nullptr, "")) return false;
    skin_state().window_resource_path = window_resource_path;
    auto root = std::make_unique<ComboDropRoot>(combo_);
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

  std::unique_ptr<Control> TakeList() { return drop_root_ ? drop_root_->TakeList() : nullptr; }

  // Takes the window down; the object is deleted by the kit afterwards.
  void Dismiss() {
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
      if ((key == GDK_KEY_Up || key == GDK_KEY_Down) && !combo_alive_.expired()) {
        combo_->SelectNext(key == GDK_KEY_Down ? 1 : -1);
        return true;
      }
    }
    return false;
  }

  void RequestClose() {
    if (!combo_alive_.expired()) combo_->CloseDropDown();
  }

  Combo* combo_;
  std::weak_ptr<base::WeakFlag> combo_alive_;
  ComboDropRoot* drop_root_ = nullptr;
  std::vector<base::SignalConnection> connections_;
  GdkSeat* grab_seat_ = nullptr;
  bool dismissed_ = false;
};

// ---- Combo ----

Combo::Combo() : list_holder_(std::make_unique<VListBox>()), list_(list_holder_.get()) {
  list_->SetInternVisible(false);
  // An entry selected in the list (by click or program code) is the combo's selection.
  list_->AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
    if (e.sender && e.sender->GetParent() == list_) OnEntrySelected();
    return true;
  });
  // A click on an entry, selected already or not, closes the drop-down; after the events of the click have run.
  list_->AttachBubbledEvent(EventType::kClick, [this](EventArgs& e) {
    if (e.sender && e.sender->GetParent() == list_) PostClose();
    return true;
  });
}

Combo::~Combo() { CloseDropDown(); }

std::string Combo::GetInspectExtra() const {
  return "\"cursel\":" + std::to_string(GetCurSel()) + ",\"selectedtext\":" + JsonString(GetText()) +
         ",\"dropdown\":" + (IsDropDownOpen() ? "true" : "false");
}

bool Combo::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "dropbox") {
    drop_attributes_ = value;
    list_->ApplyAttributeList(value);
  } else if (name == "dropboxsize") {
    if (auto size = markup::ParseSize(value)) SetDropBoxSize(*size);
  } else if (name == "popuptop") {
    popup_top_ = markup::ParseBool(value);
  } else if (name == "vscrollbar") {
    // Taken by the combo and ignored: the list's bars come from "dropbox".
  } else {
    return Box::SetAttribute(name, value);
  }
  return true;
}

void Combo::SetDropBoxSize(Size size) { drop_size_ = {ClampLength(size.cx), ClampLength(size.cy)}; }

void Combo::SetWindow(WindowHost* window, Box* parent, bool init) {
  if (window != window_) CloseDropDown();
  Box::SetWindow(window, parent, init);
  // The entries belong to the combo's window while the list is closed (option groups, images, classes).
  if (list_holder_) list_holder_->SetWindow(window, nullptr, false);
}

void Combo::SetVisible(bool visible) {
  if (!visible) CloseDropDown();
  Box::SetVisible(visible);
}

void Combo::SetInternVisible(bool visible) {
  if (!visible) CloseDropDown();
  Box::SetInternVisible(visible);
}

void Combo::SetEnabled(bool enabled) {
  if (!enabled) CloseDropDown();
  Box::SetEnabled(enabled);
}

void Combo::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  auto alive = GetWeakFlag();
  if (enabled_) {
    // A double click's second press comes as a press too; the double click itself changes nothing more.
    if (event.type == EventType::kButtonDown) {
      Activate();
    } else if (event.type == EventType::kKeyDown && event.key == GDK_KEY_Escape) {
      CloseDropDown();
    } else if (event.type == EventType::kKeyDown && (event.key == GDK_KEY_Up || event.key == GDK_KEY_Down)) {
      SelectNext(event.key == GDK_KEY_Down ? 1 : -1);
    }
  }
  if (!alive.expired()) Box::HandleEvent(event);
}

bool Combo::Activate() {
  if (!IsActivatable()) return false;
  if (IsDropDownOpen()) {
    CloseDropDown();
    return true;
  }
  return ShowDropDown();
}

bool Combo::Add(std::unique_ptr<Control> control) { return AddAt(std::move(control), GetEntryCount()); }

bool Combo::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!list_->AddAt(std::move(control), index)) return false;
  Invalidate();
  return true;
}

bool Combo::Remove(Control* control) {
  if (!list_->Remove(control)) return false;
  Invalidate();
  return true;
}

void Combo::RemoveAll() {
  list_->RemoveAll();
  Invalidate();
}

size_t Combo::GetEntryCount() const { return list_->GetCount(); }

Control* Combo::GetEntryAt(size_t index) const { return list_->GetItemAt(index); }

int Combo::GetCurSel() const { return list_->GetCurSel(); }

bool Combo::SelectItem(int index, bool trigger) {
  if (index == GetCurSel() && index >= 0) return true;
  auto alive = GetWeakFlag();
  const bool ok = list_->SelectItem(index, trigger);
  if (!alive.expired()) Invalidate();
  return ok;
}

bool Combo::SelectNext(int step) {
  const int count = static_cast<int>(GetEntryCount());
  int i = GetCurSel();
  if (i < 0) i = step > 0 ? -1 : count;
  for (i += step; i >= 0 && i < count; i += step) {
    Control* entry = GetEntryAt(static_cast<size_t>(i));
    if (dynamic_cast<ListContainerElement*>(entry) && entry->IsOwnVisible() && entry->IsEnabled()) {
      return SelectItem(i, true);
    }
  }
  return false;
}

std::string Combo::GetText() const {
  const int sel = GetCurSel();
  if (sel < 0) return {};
  const Control* entry = GetEntryAt(static_cast<size_t>(sel));
  if (auto* label = BoxLabel(entry)) return label->GetText();
  if (auto* label = PlainLabel(entry)) return label->GetText();
  return {};
}

void Combo::OnEntrySelected() {
  Invalidate();
  SendEvent(EventType::kSelect);
}

void Combo::PaintText(cairo_t* cr) {
  const int sel = GetCurSel();
  if (sel < 0) return;
  const Control* entry = GetEntryAt(static_cast<size_t>(sel));
  const auto* label = BoxLabel(entry);
  const std::string text = GetText();
  if (text.empty()) return;
  // The selected entry's text as the entry draws it: its font, padding and colour, on one line.
  Rect area = rect_;
  std::string font;
  ColorName color = enabled_ ? GlobalManager::GetDefaultTextColor() : GlobalManager::GetDefaultDisabledTextColor();
  if (label) {
    const Rect& p = label->GetTextPadding();
    area = {area.left + p.left, area.top + p.top, area.right - p.right, area.bottom - p.bottom};
    font = label->GetFont();
    color = label->ResolveTextColorName(enabled_ ? ControlState::kNormal : ControlState::kDisabled);
  } else if (auto* plain = PlainLabel(entry)) {
    font = plain->GetFont();
    color = plain->ResolveTextColorName(enabled_ ? ControlState::kNormal : ControlState::kDisabled);
  }
  TextOptions options;
  options.style.flags = TextStyle::kLeft | TextStyle::kVCenter | TextStyle::kSingleLine;
  DrawText(cr, area, text, font, GlobalManager::GetTextColor(color), options);
}

bool Combo::ShowDropDown() {
  if (drop_ || !list_holder_ || !window_ || !IsVisible() || !IsEnabled()) return false;
  GtkWidget* container = window_->GetNativeContainer();
  if (!container) return false;
  GtkWidget* toplevel = gtk_widget_get_toplevel(container);
  GdkWindow* gw = gtk_widget_get_window(container);
  if (!gw || !GTK_IS_WINDOW(toplevel)) return false;
  // The combo on the screen: the client area's origin plus the container's place in it.
  int ox = 0, oy = 0;
  gdk_window_get_origin(gw, &ox, &oy);
  GtkAllocation alloc;
  gtk_widget_get_allocation(container, &alloc);
  if (!gtk_widget_get_has_window(container)) {
    ox += alloc.x;
    oy += alloc.y;
  }
  const Rect screen = rect_.Offset(ox, oy);
  GdkRectangle area{0, 0, 0, 0};
  if (GdkMonitor* m = gdk_display_get_monitor_at_point(gdk_window_get_display(gw), screen.left, screen.top)) {
    gdk_monitor_get_workarea(m, &area);
  }
  const Rect work{area.x, area.y, area.x + area.width, area.y + area.height};
  const Rect place = PlaceDropBox(screen, drop_size_, popup_top_, work);

  auto* drop = new ComboDropWindow(this);
  std::unique_ptr<Control> list = std::move(list_holder_);
  if (!drop->Open(GTK_WINDOW(toplevel), place, list, window_->skin_state().window_resource_path)) {
    delete drop;
    if (list) TakeBackList(std::move(list));
    return false;
  }
  drop_ = drop;
  drop_alive_ = drop->GetWeakFlag();
  // The selected entry in view.
  if (const int sel = GetCurSel(); sel >= 0) list_->SelectItem(sel, false);
  Invalidate();
  return true;
}

void Combo::CloseDropDown() {
  ComboDropWindow* drop = std::exchange(drop_, nullptr);
  if (!drop || drop_alive_.expired()) return;
  if (std::unique_ptr<Control> list = drop->TakeList()) TakeBackList(std::move(list));
  drop->Dismiss();
  Invalidate();
}

void Combo::TakeBackList(std::unique_ptr<Control> list) {
  drop_ = nullptr;
  list_holder_.reset(static_cast<VListBox*>(list.release()));
  list_holder_->SetWindow(window_, nullptr, false);
  list_holder_->SetInternVisible(false);
}

void Combo::PostClose() {
  // The click that asks for it is still being delivered inside the drop-down window.
  if (!base::ThreadManager::PostWeakTask(base::kUiThreadId, *this, [this] { CloseDropDown(); })) CloseDropDown();
}

WindowImplBase* Combo::GetDropWindow() const { return drop_alive_.expired() ? nullptr : drop_; }

}  // namespace ui
