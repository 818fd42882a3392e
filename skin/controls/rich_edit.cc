#include "skin/controls/rich_edit.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/gobject_ptr.h"
#include "skin/core/global_manager.h"
#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {

// ---- Pure helpers ----

EditAlign ParseEditAlign(std::string_view value, EditAlign a) {
  auto has = [&](std::string_view word) { return value.find(word) != std::string_view::npos; };
  if (has("left")) a.h = HorAlign::kLeft;
  if (has("hcenter")) a.h = HorAlign::kCenter;
  if (has("right")) a.h = HorAlign::kRight;
  if (has("top")) a.v = VerAlign::kTop;
  if (has("vcenter")) a.v = VerAlign::kCenter;
  if (has("bottom")) a.v = VerAlign::kBottom;
  return a;
}

int Utf8Chars(std::string_view text) {
  int n = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

namespace {

std::string MakeValidUtf8(std::string_view text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return std::string(text);
  base::GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid.get();
}

// Byte offset of character `chars` of a valid UTF-8 text (the end when it has fewer).
size_t ByteOffsetOfChar(std::string_view text, int chars) {
  size_t i = 0;
  int n = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (n == chars) return i;
      ++n;
    }
  }
  return text.size();
}

}  // namespace

std::string FilterEditInput(std::string_view text_in, int current_chars, int limit, bool number, bool multiline) {
  const std::string text = MakeValidUtf8(text_in);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!multiline) break;
      // CR LF and a lone CR are one line break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (!number) out += '\n';
      continue;
    }
    if (number && (c < '0' || c > '9')) continue;
    out += c;
  }
  const int room = std::max(0, std::min(limit, kRichEditMaxChars) - std::max(0, current_chars));
  out.resize(ByteOffsetOfChar(out, room));
  return out;
}

std::string MaskEditText(std::string_view text) {
  std::string out;
  const int n = Utf8Chars(text);
  out.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) out += kRichEditMaskChar;
  return out;
}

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

bool IsReturnKey(unsigned keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

bool IsTabKey(unsigned keyval) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab || keyval == GDK_KEY_ISO_Left_Tab;
}

}  // namespace

// ---- The native text widget ----

// A GtkEntry (single-line, masked) or a GtkTextView in a GtkScrolledWindow (multi-line) on the window's native
// container. Every signal handler is disconnected before the widget goes.
class RichEdit::Native {
 public:
  Native(RichEdit* owner, GtkWidget* container, bool multiline) : owner_(owner), container_(container) {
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
                                                      Native* self) { self->OnBufferInsert(b, at, text, len); }));
      Connect(buffer_, "changed", G_CALLBACK(+[](GtkTextBuffer*, Native* self) { self->OnChanged(); }));
    } else {
      GtkWidget* entry = gtk_entry_new();
      outer_ = base::GObjectPtr<GtkWidget>::Retain(entry);
      entry_ = entry;
      gtk_entry_set_has_frame(GTK_ENTRY(entry), FALSE);
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
      gtk_entry_set_invisible_char(GTK_ENTRY(entry), g_utf8_get_char(kRichEditMaskChar));
      Connect(entry, "insert-text", G_CALLBACK(+[](GtkEditable* e, gchar* text, gint len, gint* pos, Native* self) {
        self->OnEntryInsert(e, text, len, pos);
      }));
      Connect(entry, "changed", G_CALLBACK(+[](GtkEditable*, Native* self) { self->OnChanged(); }));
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
    Connect(keys, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, Native* self) -> gboolean {
      if (self->preedit_) return FALSE;  // the input method is composing: its keys are its own
      return self->owner_->OnNativeKey(e->keyval, e->state);
    }));
    Connect(keys, "preedit-changed", G_CALLBACK(+[](GtkWidget*, gchar* preedit, Native* self) {
      self->preedit_ = preedit && *preedit;
    }));
    Connect(keys, "focus-in-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, Native* self) -> gboolean {
      self->owner_->OnNativeFocusIn();
      return FALSE;
    }));
    Connect(keys, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, Native* self) -> gboolean {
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
      Connect(w, "enter-notify-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing* e, Native*) -> gboolean {
        ForwardPointer(widget, e);
        return FALSE;
      }));
      // Leaving for the kit's area: the window may see no motion of its own at the new place.
      Connect(w, "leave-notify-event", G_CALLBACK(+[](GtkWidget* widget, GdkEventCrossing* e, Native*) -> gboolean {
        if (e->detail != GDK_NOTIFY_INFERIOR) ForwardPointer(widget, e);
        return FALSE;
      }));
    }
    // Pointer events the widget leaves unhandled must not reach the window in the widget's coordinates.
    for (const char* signal : {"button-press-event", "button-release-event", "motion-notify-event", "scroll-event"}) {
      Connect(outer_.get(), signal, G_CALLBACK(+[](GtkWidget*, GdkEvent*, Native*) -> gboolean { return TRUE; }),
              true);
    }
    gtk_fixed_put(GTK_FIXED(container_), outer_.get(), 0, 0);
  }

  ~Native() {
    signals_.clear();
    if (outer_) gtk_widget_destroy(outer_.get());
  }

  GtkWidget* container() const { return container_; }
  bool multiline() const { return view_ != nullptr; }
  GtkWidget* key_widget() const { return view_ ? view_ : entry_; }
  GtkWidget* outer() const { return outer_.get(); }

  std::string GetText() const {
    if (entry_) return gtk_entry_get_text(GTK_ENTRY(entry_));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(buffer_, &a, &b);
    base::GCharPtr text(gtk_text_buffer_get_text(buffer_, &a, &b, TRUE));
    return text.get();
  }

  // Replaces the text; the caller has made it fit. Taken by value: the change signals rewrite the owner's copy
  // while the widget still reads this one.
  void SetText(const std::string text) {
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

  void GetSel(int* start, int* end) const {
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

  void SetSel(int start, int end) {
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
  void ReplaceSel(const std::string text) {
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

  void Clipboard(const char* signal) { g_signal_emit_by_name(key_widget(), signal); }

  bool HasFocus() const { return gtk_widget_has_focus(key_widget()); }

  // Behaviour settings that are cheap to apply.
  void ApplyBehaviour(const RichEdit& e) {
    GtkWidget* keys = key_widget();
    const bool can_focus = !e.IsNoFocus() && e.IsKeyboardEnabled();
    gtk_widget_set_can_focus(keys, can_focus);
    gtk_widget_set_sensitive(outer_.get(), e.IsEnabled());
    const float xalign = e.align_.h == HorAlign::kCenter ? 0.5f : e.align_.h == HorAlign::kRight ? 1.0f : 0.0f;
    if (entry_) {
      GtkEntry* entry = GTK_ENTRY(entry_);
      gtk_editable_set_editable(GTK_EDITABLE(entry_), !e.read_only_);
      gtk_entry_set_visibility(entry, !e.password_);
      gtk_entry_set_alignment(entry, xalign);
      gtk_entry_set_input_purpose(entry, e.password_ ? GTK_INPUT_PURPOSE_PASSWORD
                                         : e.number_ ? GTK_INPUT_PURPOSE_DIGITS
                                                     : GTK_INPUT_PURPOSE_FREE_FORM);
    } else {
      GtkTextView* view = GTK_TEXT_VIEW(view_);
      gtk_text_view_set_editable(view, !e.read_only_);
      gtk_text_view_set_cursor_visible(view, !e.read_only_);
      gtk_text_view_set_accepts_tab(view, e.want_tab_);
      gtk_text_view_set_justification(view, e.align_.h == HorAlign::kCenter  ? GTK_JUSTIFY_CENTER
                                            : e.align_.h == HorAlign::kRight ? GTK_JUSTIFY_RIGHT
                                                                             : GTK_JUSTIFY_LEFT);
      gtk_text_view_set_input_purpose(view, e.number_ ? GTK_INPUT_PURPOSE_DIGITS : GTK_INPUT_PURPOSE_FREE_FORM);
      // Without automatic horizontal scrolling the lines wrap, as in a multi-line edit of the classic kind.
      gtk_text_view_set_wrap_mode(view, e.auto_hscroll_ ? GTK_WRAP_NONE : GTK_WRAP_WORD_CHAR);
      // A bar that is on stays visible; without one the text still scrolls to the caret.
      const GtkPolicyType h = e.hscrollbar_ ? GTK_POLICY_ALWAYS : e.auto_hscroll_ ? GTK_POLICY_EXTERNAL : GTK_POLICY_NEVER;
      const GtkPolicyType v = e.vscrollbar_ ? GTK_POLICY_ALWAYS : GTK_POLICY_EXTERNAL;
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(outer_.get()), h, v);
    }
  }

  // The look: transparent, frameless, the skin's font and colours.
  void ApplyStyle(const RichEdit& e) {
    std::string rule = "background-color:transparent;background-image:none;border-style:none;box-shadow:none;"
                       "outline-style:none;padding:0;margin:0;min-height:0;min-width:0;";
    rule += "color:" + CssColor(e.CurrentTextColor()) + ";";
    if (!e.caret_color_.empty()) rule += "caret-color:" + CssColor(GlobalManager::GetTextColor(e.caret_color_)) + ";";
    if (const FontInfo* font = GlobalManager::GetFont(e.font_); font && font->desc) {
      const char* family = pango_font_description_get_family(font->desc);
      if (family) rule += "font-family:" + CssString(family) + ";";
      rule += "font-size:" + std::to_string(std::max(1, std::abs(font->size))) + "px;";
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
  void Place(const Rect& area_in, bool visible, VerAlign valign, int content_height) {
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
    const bool number = owner_->number_ && !owner_->programmatic_;
    return FilterEditInput(in, current, owner_->limit_, number, owner_->IsEffectiveMultiLine());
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

// ---- RichEdit ----

RichEdit::RichEdit() = default;

RichEdit::~RichEdit() { native_.reset(); }

std::string RichEdit::GetInspectExtra() const {
  // The drawn text only: a password never leaves the process in clear.
  std::string out = "\"edit_text\":\"";
  for (char c : GetDisplayText()) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  out += "\"";
  out += std::string(",\"password\":") + (password_ ? "true" : "false");
  out += std::string(",\"readonly\":") + (read_only_ ? "true" : "false");
  out += std::string(",\"focused\":") + (IsFocused() ? "true" : "false");
  return out;
}

void RichEdit::SetWindow(WindowHost* window, Box* parent, bool init) {
  Box::SetWindow(window, parent, init);
  UpdateNative();
}

void RichEdit::UpdateNative() {
  GtkWidget* container = window_ ? window_->GetNativeContainer() : nullptr;
  if (container && !GTK_IS_FIXED(container)) container = nullptr;
  const bool multiline = IsEffectiveMultiLine();
  if (native_ && native_->container() == container && native_->multiline() == multiline) return;
  // The text and selection survive a change of widget.
  int start = 0, end = 0;
  GetSel(&start, &end);
  const bool had_focus = native_ && native_->HasFocus();
  native_.reset();
  native_shown_ = false;
  if (!container) return;
  native_ = std::make_unique<Native>(this, container, multiline);
  programmatic_ = true;
  native_->SetText(text_);
  native_->SetSel(start, end);
  programmatic_ = false;
  native_->ApplyBehaviour(*this);
  native_->ApplyStyle(*this);
  PlaceNative();
  if (had_focus || IsFocused()) GrabNativeFocus();
}

Rect RichEdit::GetTextArea() const {
  Rect r = rect_;
  r.left += padding_.left;
  r.top += padding_.top;
  r.right -= padding_.right;
  r.bottom -= padding_.bottom;
  if (border_width_ > 0) {
    r = {r.left + border_width_, r.top + border_width_, r.right - border_width_, r.bottom - border_width_};
  } else {
    r = {r.left + border_size_.left, r.top + border_size_.top, r.right - border_size_.right,
         r.bottom - border_size_.bottom};
  }
  if (r.IsEmpty()) return {};
  return r;
}

void RichEdit::PlaceNative() {
  if (!native_) return;
  const Rect area = GetTextArea();
  // A native widget cannot be clipped by the kit: while ancestors cut any of it off (scrolled partly out of a
  // list), it is hidden rather than drawn over its neighbours.
  Rect clip = rect_;
  for (Box* p = parent_; p; p = p->GetParent()) clip = clip.Intersect(p->GetPos());
  const bool whole = !area.IsEmpty() && area.Intersect(clip) == area;
  const bool was_shown = native_shown_;
  native_shown_ = IsVisible() && whole;
  int content_height = 0;
  if (native_->multiline() && align_.v != VerAlign::kTop && !area.IsEmpty()) {
    // Measured as the widget lays it out: wrapped at the area's width, the caret's empty last line counted.
    TextOptions o;
    o.single_line = false;
    o.end_ellipsis = false;
    const std::string text = text_.empty() || text_.back() == '\n' ? text_ + "X" : text_;
    // A little room over the measure, so that the widget never scrolls its first line away.
    content_height = MeasureText(text, font_, o, auto_hscroll_ ? 0 : area.width()).cy + 2;
  }
  native_->Place(area, native_shown_, align_.v, content_height);
  // While the widget is away the kit draws the text in its place.
  if (was_shown != native_shown_) Invalidate();
}

GtkWidget* RichEdit::GetNativeWidget() const { return native_ ? native_->key_widget() : nullptr; }

void RichEdit::SetPos(Rect rect, bool need_invalidate) {
  Box::SetPos(rect, need_invalidate);
  PlaceNative();
}

void RichEdit::SetVisible(bool visible) {
  Box::SetVisible(visible);
  PlaceNative();
}

void RichEdit::SetInternVisible(bool visible) {
  Box::SetInternVisible(visible);
  PlaceNative();
}

void RichEdit::SetEnabled(bool enabled) {
  Box::SetEnabled(enabled);
  if (native_) {
    native_->ApplyBehaviour(*this);
    native_->ApplyStyle(*this);
  }
}

bool RichEdit::SetAttribute(const std::string& name, const std::string& value) {
  using markup::ParseBool;
  // Settings of the true/false kind change only for exactly "true" or "false".
  auto true_false = [&](auto setter) {
    if (value == "true") (this->*setter)(true);
    else if (value == "false") (this->*setter)(false);
  };
  if (name == "vscrollbar") {
    EnableScrollBar(ParseBool(value), hscrollbar_);
  } else if (name == "hscrollbar") {
    EnableScrollBar(vscrollbar_, ParseBool(value));
  } else if (name == "autovscroll") {
    true_false(&RichEdit::SetAutoVScroll);
  } else if (name == "autohscroll") {
    true_false(&RichEdit::SetAutoHScroll);
  } else if (name == "multiline") {
    true_false(&RichEdit::SetMultiLine);
  } else if (name == "readonly") {
    true_false(&RichEdit::SetReadOnly);
  } else if (name == "password") {
    true_false(&RichEdit::SetPassword);
  } else if (name == "number") {
    true_false(&RichEdit::SetNumberOnly);
  } else if (name == "align") {
    SetAlign(ParseEditAlign(value, align_));
  } else if (name == "normaltextcolor") {
    const size_t start = value.find_first_not_of(" \t\r\n");
    SetTextColor(start == std::string::npos ? std::string() : value.substr(start));
  } else if (name == "disabledtextcolor") {
    SetDisabledTextColor(value);
  } else if (name == "caretcolor") {
    SetCaretColor(value);
  } else if (name == "promptmode") {
    if (value == "true") SetPromptMode(true);
  } else if (name == "promptcolor") {
    SetPromptColor(value);
  } else if (name == "prompttext") {
    SetPromptText(value);
  } else if (name == "prompttextid") {
    SetPromptTextId(value);
  } else if (name == "focusedimage") {
    SetFocusedImage(value);
  } else if (name == "font") {
    SetFont(value);
  } else if (name == "text") {
    SetText(value);
  } else if (name == "textid") {
    SetTextId(value);
  } else if (name == "wanttab") {
    SetWantTab(ParseBool(value));
  } else if (name == "wantreturnmsg") {
    SetNeedReturnMsg(ParseBool(value));
  } else if (name == "returnmsgwantctrl") {
    SetReturnMsgWantCtrl(ParseBool(value));
  } else if (name == "rich") {
    SetRich(ParseBool(value));
  } else {
    // Straight to the box set: the scroll set does not apply to an edit.
    const bool known = Box::SetAttribute(name, value);
    if (native_ && (name == "nofocus" || name == "keyboard" || name == "enabled")) native_->ApplyBehaviour(*this);
    if (name == "padding" || name.find("border") != std::string::npos) PlaceNative();
    return known;
  }
  return true;
}

// ---- Text ----

std::string RichEdit::GetText() const { return text_; }

void RichEdit::SetText(const std::string& text_in) {
  // The program's text is held to the limit and, in a single-line edit, to its first line.
  text_ = FilterEditInput(text_in, 0, limit_, false, IsEffectiveMultiLine());
  const int n = Utf8Chars(text_);
  sel_start_ = sel_end_ = n;
  if (native_) {
    programmatic_ = true;
    native_->SetText(text_);
    programmatic_ = false;
    text_ = native_->GetText();
    if (align_.v != VerAlign::kTop) PlaceNative();
  }
  Invalidate();
}

void RichEdit::SetTextId(const std::string& id) { SetText(GlobalManager::GetLanguageString(id)); }

std::string RichEdit::GetDisplayText() const { return password_ ? MaskEditText(text_) : text_; }

void RichEdit::SetLimitText(int chars) { limit_ = chars >= 1 && chars <= kRichEditMaxChars ? chars : kRichEditMaxChars; }

void RichEdit::SetSel(int start, int end) {
  const int n = Utf8Chars(text_);
  if (end < 0 || end > n) end = n;
  start = std::clamp(start, 0, n);
  if (start > end) std::swap(start, end);
  sel_start_ = start;
  sel_end_ = end;
  if (native_) native_->SetSel(start, end);
}

void RichEdit::GetSel(int* start, int* end) const {
  int s = sel_start_, e = sel_end_;
  if (native_) native_->GetSel(&s, &e);
  if (start) *start = s;
  if (end) *end = e;
}

void RichEdit::SetSelNone() {
  int s = 0, e = 0;
  GetSel(&s, &e);
  SetSel(e, e);
}

std::string RichEdit::GetSelText() const {
  int s = 0, e = 0;
  GetSel(&s, &e);
  const size_t a = ByteOffsetOfChar(text_, s), b = ByteOffsetOfChar(text_, e);
  return text_.substr(a, b - a);
}

void RichEdit::ReplaceSel(const std::string& text_in) {
  int s = 0, e = 0;
  GetSel(&s, &e);
  const int remaining = Utf8Chars(text_) - (e - s);
  const std::string text = FilterEditInput(text_in, remaining, limit_, false, IsEffectiveMultiLine());
  if (text.empty() && s == e) return;
  if (native_) {
    programmatic_ = true;
    native_->ReplaceSel(text);
    programmatic_ = false;
    text_ = native_->GetText();
    if (align_.v != VerAlign::kTop) PlaceNative();
  } else {
    const size_t a = ByteOffsetOfChar(text_, s), b = ByteOffsetOfChar(text_, e);
    text_.replace(a, b - a, text);
    sel_start_ = sel_end_ = s + Utf8Chars(text);
  }
  Invalidate();
  RaiseTextChange();
}

void RichEdit::InsertTyped(const std::string& typed) {
  if (read_only_ || !enabled_) return;
  int s = 0, e = 0;
  GetSel(&s, &e);
  const int remaining = Utf8Chars(text_) - (e - s);
  const std::string text = FilterEditInput(typed, remaining, limit_, number_, IsEffectiveMultiLine());
  if (text.empty()) return;
  if (native_) {
    // Through the widget's own insertion, so that undo, caret and the filter see it as typed.
    native_->ReplaceSel(text);
    return;
  }
  const size_t a = ByteOffsetOfChar(text_, s), b = ByteOffsetOfChar(text_, e);
  text_.replace(a, b - a, text);
  sel_start_ = sel_end_ = s + Utf8Chars(text);
  Invalidate();
  RaiseTextChange();
}

void RichEdit::Copy() {
  if (native_) native_->Clipboard("copy-clipboard");
}

void RichEdit::Cut() {
  if (read_only_) return;
  if (native_) {
    native_->Clipboard("cut-clipboard");
    return;
  }
  if (sel_start_ != sel_end_) ReplaceSel("");
}

void RichEdit::Paste() {
  if (read_only_) return;
  if (native_) native_->Clipboard("paste-clipboard");
}

void RichEdit::OnNativeTextChanged() {
  if (!native_) return;
  const std::string now = native_->GetText();
  if (now == text_) return;
  text_ = now;
  if (align_.v != VerAlign::kTop) PlaceNative();  // a centred or bottom text grows from its place
  Invalidate();  // the prompt may come or go
  if (!programmatic_) RaiseTextChange();
}

void RichEdit::RaiseTextChange() { SendEvent(EventType::kTextChange); }

// ---- Behaviour ----

void RichEdit::SetReadOnly(bool read_only) {
  read_only_ = read_only;
  if (native_) native_->ApplyBehaviour(*this);
}

void RichEdit::SetPassword(bool password) {
  if (password_ == password) return;
  password_ = password;
  UpdateNative();
  if (native_) native_->ApplyBehaviour(*this);
  Invalidate();
}

void RichEdit::SetNumberOnly(bool number) {
  number_ = number;
  if (native_) native_->ApplyBehaviour(*this);
}

void RichEdit::SetMultiLine(bool multiline) {
  if (multiline_ == multiline) return;
  multiline_ = multiline;
  if (!IsEffectiveMultiLine()) {
    // One line: what follows the first line break goes.
    const std::string one = FilterEditInput(text_, 0, kRichEditMaxChars, false, false);
    if (one != text_) SetText(one);
  }
  UpdateNative();
  Invalidate();
}

void RichEdit::SetWantTab(bool want) {
  want_tab_ = want;
  if (native_) native_->ApplyBehaviour(*this);
}

void RichEdit::SetAutoVScroll(bool on) {
  auto_vscroll_ = on;
  if (native_) native_->ApplyBehaviour(*this);
}

void RichEdit::SetAutoHScroll(bool on) {
  auto_hscroll_ = on;
  if (native_) native_->ApplyBehaviour(*this);
}

void RichEdit::EnableScrollBar(bool vertical, bool horizontal) {
  vscrollbar_ = vertical;
  hscrollbar_ = horizontal;
  if (native_) native_->ApplyBehaviour(*this);
}

bool RichEdit::IsReturnKeyEvent(unsigned modifiers) const {
  if (!want_return_msg_) return false;
  const bool ctrl = (modifiers & GDK_CONTROL_MASK) != 0;
  return ctrl == return_msg_want_ctrl_;
}

bool RichEdit::OnNativeKey(unsigned keyval, unsigned modifiers) {
  auto alive = GetWeakFlag();
  EventArgs down;
  down.type = EventType::kKeyDown;
  down.sender = this;
  down.key = keyval;
  down.modifiers = modifiers;
  // A program handler that stops the key keeps it from the text.
  if (!SendEvent(down) || alive.expired()) return true;
  if (IsReturnKey(keyval)) {
    if (IsReturnKeyEvent(modifiers)) {
      SendEvent(EventType::kReturn);
      return true;
    }
    if (IsEffectiveMultiLine()) InsertTyped("\n");
    return true;
  }
  if (IsTabKey(keyval) && !(modifiers & GDK_CONTROL_MASK)) {
    if (want_tab_ && keyval != GDK_KEY_ISO_Left_Tab) {
      InsertTyped("\t");
      return true;
    }
    // Not typed: the "tab" event, then GTK moves the focus on unless a handler stopped it.
    return !SendEvent(EventType::kTab);
  }
  return false;
}

void RichEdit::OnNativeFocusIn() {
  if (syncing_focus_ || !window_ || window_->GetFocusControl() == this) return;
  syncing_focus_ = true;
  auto alive = GetWeakFlag();
  window_->SetFocusControl(this);
  if (alive.expired()) return;
  syncing_focus_ = false;
}

void RichEdit::GrabNativeFocus() {
  if (!native_ || native_->HasFocus() || !gtk_widget_get_visible(native_->outer())) return;
  GtkWidget* keys = native_->key_widget();
  // Taking the keyboard keeps the caret and selection; an entry would otherwise select all its text.
  if (GTK_IS_ENTRY(keys)) gtk_entry_grab_focus_without_selecting(GTK_ENTRY(keys));
  else gtk_widget_grab_focus(keys);
}

void RichEdit::HandleEvent(EventArgs& event) {
  switch (event.type) {
    case EventType::kSetFocus:
      GrabNativeFocus();
      break;
    case EventType::kKillFocus:
      if (native_ && native_->HasFocus()) {
        GtkWidget* top = gtk_widget_get_toplevel(native_->key_widget());
        if (GTK_IS_WINDOW(top)) gtk_window_set_focus(GTK_WINDOW(top), nullptr);
      }
      break;
    case EventType::kButtonDown:
      // A press on the edit's own padding while it has the focus: the window took the keyboard from the widget.
      if (native_ && IsFocused()) GrabNativeFocus();
      break;
    case EventType::kKeyDown: {
      // Keys reach the kit's edit when no native widget has the keyboard: without one at all, or after a click on
      // a control that takes no focus. The edit types them itself, and its widget takes the keyboard back.
      if (!event.sender) event.sender = this;
      auto alive = GetWeakFlag();
      if (!SendEvent(event) || alive.expired()) return;
      if (native_) GrabNativeFocus();
      if (IsReturnKey(event.key)) {
        if (IsReturnKeyEvent(event.modifiers)) SendEvent(EventType::kReturn);
        else if (IsEffectiveMultiLine()) InsertTyped("\n");
      } else if (IsTabKey(event.key) && !(event.modifiers & GDK_CONTROL_MASK)) {
        if (want_tab_ && event.key != GDK_KEY_ISO_Left_Tab) InsertTyped("\t");
        else SendEvent(EventType::kTab);
      } else if (event.key == GDK_KEY_BackSpace && !read_only_ && enabled_) {
        int s = 0, e = 0;
        GetSel(&s, &e);
        if (s == e && s > 0) SetSel(s - 1, e);
        GetSel(&s, &e);
        if (s != e) ReplaceSel("");
      }
      return;
    }
    case EventType::kChar: {
      if (!event.sender) event.sender = this;
      auto alive = GetWeakFlag();
      if (!SendEvent(event) || alive.expired()) return;
      InsertTyped(event.text);
      return;
    }
    default:
      break;
  }
  Box::HandleEvent(event);
}

// ---- Look ----

void RichEdit::SetFont(const std::string& font_id) {
  font_ = font_id;
  if (native_) {
    native_->ApplyStyle(*this);
    PlaceNative();
  }
  Invalidate();
}

void RichEdit::SetTextColor(const ColorName& color) {
  text_color_ = color;
  if (native_) native_->ApplyStyle(*this);
  Invalidate();
}

void RichEdit::SetDisabledTextColor(const ColorName& color) {
  disabled_text_color_ = color;
  if (native_) native_->ApplyStyle(*this);
  Invalidate();
}

void RichEdit::SetCaretColor(const ColorName& color) {
  caret_color_ = color;
  if (native_) native_->ApplyStyle(*this);
}

void RichEdit::SetAlign(EditAlign align) {
  align_ = align;
  if (native_) {
    native_->ApplyBehaviour(*this);
    PlaceNative();
  }
  Invalidate();
}

void RichEdit::SetFocusedImage(const std::string& descriptor) {
  focused_image_.SetDescriptor(descriptor);
  Invalidate();
}

Argb RichEdit::CurrentTextColor() const {
  const ColorName& normal = text_color_.empty() ? GlobalManager::GetDefaultTextColor() : text_color_;
  if (!enabled_ && !disabled_text_color_.empty()) return GlobalManager::GetTextColor(disabled_text_color_);
  return GlobalManager::GetTextColor(normal);
}

// ---- Prompt ----

void RichEdit::SetPromptMode(bool on) {
  prompt_mode_ = on;
  Invalidate();
}

std::string RichEdit::GetPromptText() const {
  if (!prompt_text_.empty()) return prompt_text_;
  return GlobalManager::GetLanguageString(prompt_text_id_);
}

void RichEdit::SetPromptText(const std::string& text) {
  prompt_text_ = text;
  Invalidate();
}

void RichEdit::SetPromptTextId(const std::string& id) {
  prompt_text_id_ = id;
  Invalidate();
}

void RichEdit::SetPromptColor(const ColorName& color) {
  prompt_color_ = color;
  Invalidate();
}

bool RichEdit::IsPromptShown() const { return prompt_mode_ && text_.empty() && !GetPromptText().empty(); }

// ---- Painting ----

void RichEdit::PaintStatusImage(cairo_t* cr) {
  Box::PaintStatusImage(cr);
  if (IsFocused() && !focused_image_.empty()) DrawImage(cr, focused_image_);
}

TextOptions RichEdit::DrawOptions() const {
  TextOptions o;
  unsigned f = 0;
  if (align_.h == HorAlign::kCenter) f |= TextStyle::kCenter;
  else if (align_.h == HorAlign::kRight) f |= TextStyle::kRight;
  if (align_.v == VerAlign::kCenter) f |= TextStyle::kVCenter;
  else if (align_.v == VerAlign::kBottom) f |= TextStyle::kBottom;
  o.single_line = !IsEffectiveMultiLine() || auto_hscroll_;
  if (o.single_line) f |= TextStyle::kSingleLine;
  o.style.flags = f;
  o.end_ellipsis = false;
  return o;
}

void RichEdit::PaintText(cairo_t* cr) {
  const Rect area = GetTextArea();
  if (area.IsEmpty()) return;
  if (IsPromptShown()) {
    // The prompt lies under the widget's (transparent) text area, also while the edit has the focus.
    const ColorName& name = prompt_color_.empty() ? GlobalManager::GetDefaultDisabledTextColor() : prompt_color_;
    text_layout_.Draw(cr, area, GetPromptText(), font_, GlobalManager::GetTextColor(name), DrawOptions());
    return;
  }
  // The native widget draws its own text; while it is hidden by an ancestor's edge the kit draws it, cut there.
  if ((native_ && native_shown_) || text_.empty()) return;
  text_layout_.Draw(cr, area, GetDisplayText(), font_, CurrentTextColor(), DrawOptions());
}

}  // namespace ui
