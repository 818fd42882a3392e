#include "skin/gtk/rich_edit_native.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "skin/controls/rich_edit.h"
#include "skin/core/global_manager.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

std::string CssColor(Argb c) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "rgba(%u,%u,%u,%.3f)", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF,
                ((c >> 24) & 0xFF) / 255.0);
  return buf;
}

std::string CssString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    out += c;
  }
  return out + "\"";
}

}  // namespace

// A GtkEntry (single-line, masked) or a GtkTextView in a GtkScrolledWindow (multi-line) on the window's native
// container. Every signal handler is disconnected before the widget goes.
class GtkRichEditNative final : public RichEditNative {
 public:
  GtkRichEditNative(RichEdit* owner, GtkWidget* container, bool multiline) : owner_(owner), container_(container) {
    if (multiline) {
      GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
      outer_ = base::GObjectPtr<GtkWidget>::Retain(scrolled);
      view_ = gtk_text_view_new();
      gtk_container_add(GTK_CONTAINER(scrolled), view_);
      gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_NONE);
      gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scrolled), FALSE);
      gtk_widget_show(view_);
      buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(view_));
      Connect(buffer_, "insert-text", G_CALLBACK(+[](GtkTextBuffer* b, GtkTextIter* at, gchar* text, gint len,
                                                      GtkRichEditNative* self) { self->OnBufferInsert(b, at, text, len); }));
      Connect(buffer_, "changed", G_CALLBACK(+[](GtkTextBuffer*, GtkRichEditNative* self) { self->OnChanged(); }));
    } else {
      GtkWidget* entry = gtk_entry_new();
      outer_ = base::GObjectPtr<GtkWidget>::Retain(entry);
      entry_ = entry;
      gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
      gtk_entry_set_invisible_char(GTK_ENTRY(entry), g_utf8_get_char(kRichEditMaskChar));
      Connect(entry, "insert-text", G_CALLBACK(+[](GtkEditable* e, gchar* text, gint len, gint* pos, GtkRichEditNative* self) {
        self->OnEntryInsert(e, text, len, pos);
      }));
      Connect(entry, "changed", G_CALLBACK(+[](GtkEditable*, GtkRichEditNative* self) { self->OnChanged(); }));
      // Enter in an entry would activate the window's default widget; the edit decides what Enter does.
      gtk_entry_set_activates_default(GTK_ENTRY(entry), FALSE);
    }
    GtkWidget* keys = key_widget();
    css_ = base::GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
    gtk_style_context_add_provider(gtk_widget_get_style_context(outer_.get()), GTK_STYLE_PROVIDER(css_.get()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    if (keys != outer_.get()) {
      gtk_style_context_add_provider(gtk_widget_get_style_context(keys), GTK_STYLE_PROVIDER(css_.get()),
                                     GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    Connect(keys, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, GtkRichEditNative* self) -> gboolean {
      if (self->preedit_) return FALSE;  // the input method is composing: its keys are its own
      return self->owner_->OnNativeKey(e->keyval, e->state);
    }));
    Connect(keys, "preedit-changed", G_CALLBACK(+[](GtkWidget*, gchar* preedit, GtkRichEditNative* self) {
      self->preedit_ = preedit && *preedit;
    }));
    Connect(keys, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkRichEditNative* self) -> gboolean {
      self->owner_->OnNativeFocusIn();
      return FALSE;
    }));
    Connect(keys, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, GtkRichEditNative* self) -> gboolean {
      // The kit's focus moves first, so that the click's own focus change is already the edit's.
      if (e->button == GDK_BUTTON_PRIMARY && !self->owner_->IsFocused()) self->owner_->SetFocus();
      return FALSE;
    }));
    // The kit does not see the pointer over the widget: entering or leaving it counts as a move of the window's
    // pointer to that place, so that hot tracking follows (onto the edit, off the control the pointer came from).
    std::vector<GtkWidget*> crossing{outer_.get()};
    if (keys != outer_.get()) crossing.push_back(keys);
    for (GtkWidget* w : crossing) {
      gtk_widget_add_events(w, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
      Connect(w, "enter-notify-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing* e, GtkRichEditNative*) -> gboolean {
        ForwardPointer(widget, e);
        return FALSE;
      }));
      // Leaving for the kit's area: the window may see no motion of its own at the new place.
      Connect(w, "leave-notify-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing* e, GtkRichEditNative*) -> gboolean {
        if (e->detail != GDK_NOTIFY_INFERIOR) ForwardPointer(widget, e);
        return FALSE;
      }));
    }
    // Pointer events the widget leaves unhandled must not reach the window in the widget's coordinates.
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event", "scroll-event"}) {
      Connect(outer_.get(), signal, G_CALLBACK(+[](GtkWidget*, GdkEvent*, GtkRichEditNative*) -> gboolean { return TRUE; }),
              true);
    }
    gtk_fixed_put(GTK_FIXED(container_), outer_.get(), 0, 0);
  }

  ~GtkRichEditNative() {
    signals_.clear();
    if (outer_) gtk_widget_destroy(outer_.get());
  }

  GtkWidget* container() const override { return container_; }
  bool multiline() const override { return view_ != nullptr; }
  GtkWidget* key_widget() const override { return view_ ? view_ : entry_; }
  GtkWidget* outer() const { return outer_.get(); }

  std::string GetText() const override {
    if (entry_) return gtk_entry_get_text(GTK_ENTRY(entry_));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer_, &a, &b);
    base::GCharPtr text(gtk_text_buffer_get_text(buffer_, &a, &b, TRUE));
    return text.get();
  }

  // Replaces the text; the caller has made it fit. Taken by value: the change signals rewrite the owner's copy
  // while the widget still reads this one.
  void SetText(const std::string text) override {
    if (entry_) {
      gtk_entry_set_text(GTK_ENTRY(entry_), text.c_str());
      gtk_editable_set_position(GTK_EDITABLE(entry_), -1);
    } else {
      gtk_text_buffer_set_text(buffer_, text.data(), static_cast<int>(text.size()));
      GtkTextIter end;
      gtk_text_buffer_get_end_iter(buffer_, &end);
      gtk_text_buffer_place_cursor(buffer_, &end);
    }
  }

  int Chars() const {
    if (entry_) return static_cast<int>(gtk_entry_buffer_get_length(gtk_entry_get_buffer(GTK_ENTRY(entry_))));
    return gtk_text_buffer_get_char_count(buffer_);
  }

  void GetSel(int* start, int* end) const override {
    if (entry_) {
      int s = 0, e = 0;
      if (!gtk_editable_get_selection_bounds(GTK_EDITABLE(entry_), &s, &e)) {
        s = e = gtk_editable_get_position(GTK_EDITABLE(entry_));
      }
      *start = std::min(s, e);
      *end = std::max(s, e);
      return;
    }
    GtkTextIter a, b;
    gtk_text_buffer_get_selection_bounds(buffer_, &a, &b);
    *start = gtk_text_iter_get_offset(&a);
    *end = gtk_text_iter_get_offset(&b);
  }

  void SetSel(int start, int end) override {
    if (entry_) {
      gtk_editable_select_region(GTK_EDITABLE(entry_), start, end);
      return;
    }
    GtkTextIter a, b;
    gtk_text_buffer_get_iter_at_offset(buffer_, &a, start);
    gtk_text_buffer_get_iter_at_offset(buffer_, &b, end);
    // The caret goes to the end of the selection.
    gtk_text_buffer_select_range(buffer_, &b, &a);
  }

  // Deletes the selection and inserts `text` at its place (already fitted by the caller).
  void ReplaceSel(const std::string text) override {
    // A "textchange" handler may destroy the edit in the middle of this: only locals are used after the change.
    if (entry_) {
      base::GObjectPtr<GtkWidget> keep = outer_;
      GtkEditable* e = GTK_EDITABLE(entry_);
      gtk_editable_delete_selection(e);
      int pos = gtk_editable_get_position(e);
      gtk_editable_insert_text(e, text.data(), static_cast<int>(text.size()), &pos);
      gtk_editable_set_position(e, pos);
      return;
    }
    auto keep = base::GObjectPtr<GtkTextBuffer>::Retain(buffer_);
    gtk_text_buffer_delete_selection(keep.get(), FALSE, TRUE);
    gtk_text_buffer_insert_at_cursor(keep.get(), text.data(), static_cast<int>(text.size()));
  }

  void Clipboard(const char* signal) override { g_signal_emit_by_name(key_widget(), signal); }

  bool HasFocus() const override { return gtk_widget_has_focus(key_widget()); }
  void GrabFocus() override {
    if (!gtk_widget_get_visible(outer())) return;
    GtkWidget* keys = key_widget();
    // Taking the keyboard keeps the caret and selection; an entry would otherwise select all its text.
    if (GTK_IS_ENTRY(keys)) gtk_entry_grab_focus_without_selecting(GTK_ENTRY(keys));
    else gtk_widget_grab_focus(keys);
  }
  void ReleaseFocus() override {
    GtkWidget* top = gtk_widget_get_toplevel(key_widget());
    if (GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
  }

  // Behaviour settings that are cheap to apply.
  void ApplyBehaviour(const RichEdit& e) override {
    GtkWidget* keys = key_widget();
    const bool can_focus = !e.IsNoFocus() && e.IsKeyboardEnabled();
    gtk_widget_set_can_focus(keys, can_focus);
    gtk_widget_set_sensitive(outer_.get(), e.IsEnabled());
    const float xalign = e.GetAlign().h == HorAlign::kCenter ? 0.5f : e.GetAlign().h == HorAlign::kRight ? 1.0f : 0.0f;
    if (entry_) {
      GtkEntry* entry = GTK_ENTRY(entry_);
      gtk_editable_set_editable(GTK_EDITABLE(entry_), !e.IsReadOnly());
      gtk_entry_set_visibility(entry, !e.IsPassword());
      gtk_entry_set_alignment(entry, xalign);
      gtk_entry_set_input_purpose(entry, e.IsPassword()     ? GTK_INPUT_PURPOSE_PASSWORD
                                         : e.IsNumberOnly() ? GTK_INPUT_PURPOSE_DIGITS
                                                            : GTK_INPUT_PURPOSE_FREE_FORM);
    } else {
      GtkTextView* view = GTK_TEXT_VIEW(view_);
      gtk_text_view_set_editable(view, !e.IsReadOnly());
      gtk_text_view_set_cursor_visible(view, !e.IsReadOnly());
      gtk_text_view_set_accepts_tab(view, e.IsWantTab());
      gtk_text_view_set_justification(view, e.GetAlign().h == HorAlign::kCenter  ? GTK_JUSTIFY_CENTER
                                            : e.GetAlign().h == HorAlign::kRight ? GTK_JUSTIFY_RIGHT
                                                                                 : GTK_JUSTIFY_LEFT);
      gtk_text_view_set_input_purpose(view, e.IsNumberOnly() ? GTK_INPUT_PURPOSE_DIGITS : GTK_INPUT_PURPOSE_FREE_FORM);
      // Without automatic horizontal scrolling the lines wrap, as in a multi-line edit of the classic kind.
      gtk_text_view_set_wrap_mode(view, e.IsAutoHScroll() ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
      // A bar that is on stays visible; without one the text still scrolls to the caret.
      const GtkPolicyType h = e.HasHScrollBar()   ? GTK_POLICY_ALWAYS
                              : e.IsAutoHScroll() ? GTK_POLICY_EXTERNAL
                                                  : GTK_POLICY_NEVER;
      const GtkPolicyType v = e.HasVScrollBar() ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL;
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_.get()), h, v);
    }
  }

  // The look: transparent, frameless, the skin's font and colours.
  void ApplyStyle(const RichEdit& e) override {
    std::string rule = "background-color:transparent;background-image:none;border-style:none;box-shadow:none;"
                       "outline-style:none;padding:0;margin:0;min-height:0;min-width:0;";
    rule += "color:" + CssColor(e.CurrentTextColor()) + ";";
    if (!e.GetCaretColor().empty())
      rule += "caret-color:" + CssColor(GlobalManager::GetTextColor(e.GetCaretColor())) + ";";
    if (const FontInfo* font = GlobalManager::GetFont(e.GetFont()); font && font->desc) {
      const char* family = pango_font_description_get_family(font->desc);
      if (family) rule += "font-family:" + CssString(family) + ";";
      // The kit draws text at the skin's size times the window's scale; GTK does not apply the font DPI to px.
      const double scale = e.GetWindow() ? e.GetWindow()->GetDisplayScale().kit() : 1.0;
      rule += "font-size:" + std::to_string(std::max(1, ScaleLength(std::abs(font->size), scale))) + "px;";
      const int weight = std::clamp((pango_font_description_get_weight(font->desc) + 50) / 100 * 100, 100, 900);
      rule += "font-weight:" + std::to_string(weight) + ";";
      rule += std::string("font-style:") + (font->italic ? "italic" : "normal") + ";";
      if (font->underline) rule += "text-decoration-line:underline;";
    }
    const std::string css = "entry,textview,textview text,scrolledwindow,scrolledwindow undershoot,"
                            "scrolledwindow overshoot{" + rule + "}";
    gtk_css_provider_load_from_data(css_.get(), css.data(), static_cast<gssize>(css.size()), nullptr);
  }

  // Puts the widget on `area` (container coordinates) or hides it.
  // `content_height` > 0: the height of a multi-line text, placed in the area by the vertical alignment.
  void Place(const Rect& area_in, bool visible, VerAlign valign, int content_height) override {
    GtkWidget* w = outer_.get();
    if (!visible || area_in.IsEmpty()) {
      gtk_widget_hide(w);
      return;
    }
    Rect area = area_in;
    if (entry_) {
      // A single line is as high as its text and placed in the area by the vertical alignment.
      int min_h = 0, nat_h = 0;
      gtk_widget_get_preferred_height(w, &min_h, &nat_h);
      const int h = std::min(std::max(nat_h, 1), area.height());
      if (valign == VerAlign::kCenter) area.top += (area.height() - h) / 2;
      else if (valign == VerAlign::kBottom) area.top = area.bottom - h;
      area.bottom = area.top + h;
    } else if (content_height > 0 && content_height < area.height()) {
      if (valign == VerAlign::kCenter) area.top += (area.height() - content_height) / 2;
      else if (valign == VerAlign::kBottom) area.top = area.bottom - content_height;
      area.bottom = area.top + content_height;
    }
    gtk_widget_set_size_request(w, area.width(), area.height());
    gtk_fixed_move(GTK_FIXED(container_), w, area.left, area.top);
    gtk_widget_show(w);
    if (gtk_widget_get_realized(container_)) {
      // Allocated at once, so that the widget does not show a frame at its old place.
      GtkAllocation box;
      gtk_widget_get_allocation(container_, &box);
      GtkAllocation want{area.left, area.top, area.width(), area.height()};
      if (!gtk_widget_get_has_window(container_)) {
        want.x += box.x;
        want.y += box.y;
      }
      GtkAllocation now;
      gtk_widget_get_allocation(w, &now);
      if (now.x != want.x || now.y != want.y || now.width != want.width || now.height != want.height) {
        GtkRequisition min_size;
        gtk_widget_get_preferred_size(w, &min_size, nullptr);
        gtk_widget_size_allocate(w, &want);
      }
    }
  }

 private:
  static void ForwardPointer(GtkWidget* widget, const GdkEventCrossing* e) {
    GtkWidget* top = gtk_widget_get_toplevel(widget);
    GdkWindow* top_window = GTK_IS_WINDOW(top) ? gtk_widget_get_window(top) : nullptr;
    if (!top_window) return;
    int ox = 0, oy = 0;
    gdk_window_get_origin(top_window, &ox, &oy);
    GdkEvent* motion = gdk_event_new(GDK_MOTION_NOTIFY);
    motion->motion.window = GDK_WINDOW(g_object_ref(top_window));
    motion->motion.send_event = TRUE;
    motion->motion.time = e->time;
    motion->motion.x = e->x_root - ox;
    motion->motion.y = e->y_root - oy;
    motion->motion.x_root = e->x_root;
    motion->motion.y_root = e->y_root;
    motion->motion.state = e->state;
    gdk_event_set_device(motion, gdk_event_get_device(reinterpret_cast<const GdkEvent*>(e)));
    gtk_widget_event(top, motion);
    gdk_event_free(motion);
  }

  void Connect(gpointer instance, const char* signal, GCallback cb, bool after = false) {
    const gulong id = after ? g_signal_connect_after(instance, signal, cb, this)
                            : g_signal_connect(instance, signal, cb, this);
    signals_.emplace_back(instance, id);
  }

  std::string Filter(const char* text, int len, int current) const {
    const std::string in = len < 0 ? std::string(text) : std::string(text, static_cast<size_t>(len));
    // The program's own text is not typed: "number" does not filter it, the limit does.
    const bool number = owner_->IsNumberOnly() && !owner_->IsProgrammaticChange();
    return FilterEditInput(in, current, owner_->GetLimitText(), number, owner_->IsEffectiveMultiLine());
  }

  void OnEntryInsert(GtkEditable* e, const char* text, int len, int* pos) {
    if (inserting_) return;
    const std::string in = len < 0 ? std::string(text) : std::string(text, static_cast<size_t>(len));
    const std::string out = Filter(text, len, Chars());
    if (out == in) return;
    if (!out.empty()) {
      inserting_ = true;
      gtk_editable_insert_text(e, out.data(), static_cast<int>(out.size()), pos);
      inserting_ = false;
    }
    g_signal_stop_emission_by_name(e, "insert-text");
  }

  void OnBufferInsert(GtkTextBuffer* b, GtkTextIter* at, const char* text, int len) {
    if (inserting_) return;
    const std::string in = len < 0 ? std::string(text) : std::string(text, static_cast<size_t>(len));
    const std::string out = Filter(text, len, Chars());
    if (out == in) return;
    if (!out.empty()) {
      inserting_ = true;
      // Revalidates `at` to the end of the inserted text, as the default handler would.
      gtk_text_buffer_insert(b, at, out.data(), static_cast<int>(out.size()));
      inserting_ = false;
    }
    g_signal_stop_emission_by_name(b, "insert-text");
  }

  void OnChanged() { owner_->OnNativeTextChanged(); }

  RichEdit* owner_;
  GtkWidget* container_;
  base::GObjectPtr<GtkWidget> outer_;
  GtkWidget* entry_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkTextBuffer* buffer_ = nullptr;
  base::GObjectPtr<GtkCssProvider> css_;
  std::vector<base::SignalConnection> signals_;
  bool inserting_ = false;
  bool preedit_ = false;
};

std::unique_ptr<RichEditNative> MakeRichEditNative(RichEdit& edit, GtkWidget* container, bool multiline) {
  if (!container || !GTK_IS_FIXED(container)) return nullptr;
  return std::make_unique<GtkRichEditNative>(&edit, container, multiline);
}

}  // namespace ui
