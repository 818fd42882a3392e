/*
 * Holds the text, selection and settings of an edit field and mirrors them into a native widget
 * while the window has a container for one. The kit's own copy lets the text outlive the widget,
 * which is made anew when the container or the line mode changes. Program text and keys typed
 * through the kit pass one filter; changes made in the widget come back through
 * OnNativeTextChanged, where a flag set around the program's writes holds back the change event.
 * The widget shows only while its whole text area is in view; otherwise the kit paints the text.
 */
#include "skin/controls/rich_edit.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/utf8.h"
#include "skin/core/global_manager.h"
#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {

// ---- Pure helpers ----

EditAlign ParseEditAlign(std::string_view value, EditAlign a) {
  // Words are looked for anywhere in the value, so "hcenter bottom" sets both axes, and an axis
  // that is not named keeps what `a` came with. Of two words for one axis the later test wins:
  // "left right" gives right.
  auto has = [&](std::string_view word) { return value.find(word) != std::string_view::npos; };
  if (has("left")) a.h = HorAlign::kLeft;
  if (has("hcenter")) a.h = HorAlign::kCenter;
  if (has("right")) a.h = HorAlign::kRight;
  if (has("top")) a.v = VerAlign::kTop;
  if (has("vcenter")) a.v = VerAlign::kCenter;
  if (has("bottom")) a.v = VerAlign::kBottom;
  return a;
}

namespace {

// The edit counts characters and places its selection in ints.
int Utf8Chars(std::string_view text) { return static_cast<int>(base::utf8::CountChars(text)); }

// Byte offset of character `chars` (the end when the text has fewer).
size_t ByteOffsetOfChar(std::string_view text, int chars) {
  return base::utf8::PrefixBytes(text, static_cast<size_t>(std::max(0, chars)));
}

}  // namespace

// Walks the repaired UTF-8 byte by byte. That is sound because the bytes tested here are ASCII,
// which never occur inside a longer sequence. The length is cut last, so characters dropped on the
// way do not use up room.
std::string FilterEditInput(std::string_view text_in, int current_chars, int limit, bool number, bool multiline) {
  const std::string text = base::utf8::MakeValid(text_in);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      if (!multiline) break;
      // CR LF and a lone CR are one line break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      // In a number edit the break itself is dropped but reading goes on: "1\r\n2" becomes "12".
      if (!number) out += '\n';
      continue;
    }
    if (number && (c < '0' || c > '9')) continue;
    if (c == '\0') {
      // A NUL would end the text in the widget: it shows as a broken byte does.
      out += base::utf8::kReplacement;
      continue;
    }
    out += c;
  }
  // With a limit of 10 and 8 characters already there, "abcde" is cut to "ab". A text already over
  // the limit leaves room for 0, not a negative count.
  const int room = std::max(0, std::min(limit, kRichEditMaxChars) - std::max(0, current_chars));
  // Room is counted in characters, so it is turned into bytes first; the cut then cannot split a
  // character.
  out.resize(ByteOffsetOfChar(out, room));
  return out;
}

// One mask per character, not per byte, so a masked text has as many characters as the real one
// before it.
std::string MaskEditText(std::string_view text) {
  std::string out;
  const int n = Utf8Chars(text);
  out.reserve(static_cast<size_t>(n) * 3);
  for (int i = 0; i < n; ++i) out += kRichEditMaskChar;
  return out;
}

namespace {

bool IsReturnKey(unsigned keyval) {
  return keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter || keyval == GDK_KEY_ISO_Enter;
}

bool IsTabKey(unsigned keyval) {
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_KP_Tab || keyval == GDK_KEY_ISO_Left_Tab;
}

}  // namespace


// ---- RichEdit ----

RichEdit::RichEdit() = default;

// The widget was made with a reference to this edit, so it goes while the edit's other members
// still exist.
RichEdit::~RichEdit() { native_.reset(); }

void RichEdit::SetWindow(WindowHost* window, Box* parent, bool init) {
  Box::SetWindow(window, parent, init);
  UpdateNative();
}

void RichEdit::UpdateNative() {
  GtkWidget* container = window_ ? window_->GetNativeContainer() : nullptr;
  const bool multiline = IsEffectiveMultiLine();
  // Same container and line mode: the widget is kept, and with it whatever state it holds. Callers
  // that changed another setting must apply it themselves.
  if (native_ && native_->container() == container && native_->multiline() == multiline) return;
  // The text and selection survive a change of widget.
  int start = 0, end = 0;
  // Read before the reset below, because GetSel asks the live widget for the selection.
  GetSel(&start, &end);
  const bool had_focus = native_ && native_->HasFocus();
  native_.reset();
  native_shown_ = false;
  if (!container) return;
  native_ = window_->MakeNativeEdit(*this, multiline);
  if (!native_) return;
  // The widget may report these writes as changes; the flag keeps OnNativeTextChanged from sending
  // an event for text that is only being carried over. The selection follows the text, as its
  // positions refer to it.
  programmatic_ = true;
  native_->SetText(text_);
  native_->SetSel(start, end);
  programmatic_ = false;
  native_->ApplyBehaviour(*this);
  native_->ApplyStyle(*this);
  PlaceNative();
  if (had_focus || IsFocused()) GrabNativeFocus();
}

// Takes the padding off the control's rectangle, then the border: one width for all sides when it
// is set, else the width of each side. A rectangle from 0 to 100 with padding 4 and border 1
// leaves 5 to 95. When nothing is left the result is a default rectangle.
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
  // Any cut hides the widget: an area from 90 to 110 in a parent that ends at 100 meets the clip
  // in 90 to 100, which differs from the area.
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
  // The native widget stands on the window's native container, in its pixels.
  const double scale = window_ ? window_->GetDisplayScale().kit() : 1.0;
  native_->Place(ScaleRect(area, scale), native_shown_, align_.v, ScaleLength(content_height, scale));
  // While the widget is away the kit draws the text in its place.
  if (was_shown != native_shown_) Invalidate();
}

GtkWidget* RichEdit::GetNativeWidget() const { return native_ ? native_->key_widget() : nullptr; }

void RichEdit::SetPos(Rect rect, bool need_invalidate) {
  // The box goes first, since PlaceNative works from the rectangle it stores. The visibility
  // setters below keep the same order.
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
    // The style follows too, because the text colour depends on whether the edit is enabled.
    native_->ApplyStyle(*this);
  }
}

const AttributeTable& RichEdit::Attributes() {
  using namespace markup;
  using R = RichEdit;
  using enum AttributeEffect;
  static constexpr AttributeEntry kEntries[] = {
      Entry<R>("align", [](R& r, std::string_view v) { r.SetAlign(ParseEditAlign(std::string(v), r.align_)); }),
      EnumEntry<&R::SetAutoHScroll, kTrueFalseNames>("autohscroll"),
      EnumEntry<&R::SetAutoVScroll, kTrueFalseNames>("autovscroll"),
      ColorEntry<&R::SetCaretColor>("caretcolor"),
      ColorEntry<&R::SetDisabledTextColor>("disabledtextcolor"),
      ReportEntry<R>("edit_text", [](const R& r) { return r.GetDisplayText(); }),
      ReportEntry<R>(
          "focused", [](const R& r) { return attribute_detail::Text(r.IsFocused()); }, AttributeKind::kRaw),
      TextEntry<&R::SetFocusedImage>("focusedimage"),
      TextEntry<&R::SetFont>("font"),
      Entry<R>(
          "hscrollbar", [](R& r, std::string_view v) { r.EnableScrollBar(r.vscrollbar_, ParseBool(v)); },
          [](const R& r) { return attribute_detail::Text(r.hscrollbar_); }),
      EnumEntry<&R::SetMultiLine, kTrueFalseNames>("multiline"),
      Entry<R>("normaltextcolor",
               [](R& r, std::string_view v) {
                 // A blank value ends as an empty name, for which CurrentTextColor takes the
                 // default colour. Blanks after the name are kept.
                 const size_t start = v.find_first_not_of(" \t\r\n");
                 r.SetTextColor(start == std::string_view::npos ? std::string() : std::string(v.substr(start)));
               }),
      EnumEntry<&R::SetNumberOnly, kTrueFalseNames>("number"),
      EnumEntry<&R::SetPassword, kTrueFalseNames, &R::password_>("password").Inspect(AttributeKind::kRaw),
      ColorEntry<&R::SetPromptColor>("promptcolor"),
      // Only "true" turns the mode on.
      Entry<R>("promptmode",
               [](R& r, std::string_view v) {
                 if (v == "true") r.SetPromptMode(true);
               }),
      TextEntry<&R::SetPromptText>("prompttext"),
      TextEntry<&R::SetPromptTextId>("prompttextid"),
      EnumEntry<&R::SetReadOnly, kTrueFalseNames, &R::read_only_>("readonly").Inspect(AttributeKind::kRaw),
      BoolEntry<&R::SetReturnMsgWantCtrl>("returnmsgwantctrl"),
      BoolEntry<&R::SetRich>("rich"),
      TextEntry<&R::SetText>("text"),
      TextEntry<&R::SetTextId>("textid"),
      Entry<R>(
          "vscrollbar", [](R& r, std::string_view v) { r.EnableScrollBar(ParseBool(v), r.hscrollbar_); },
          [](const R& r) { return attribute_detail::Text(r.vscrollbar_); }),
      BoolEntry<&R::SetNeedReturnMsg>("wantreturnmsg"),
      BoolEntry<&R::SetWantTab>("wanttab"),
  };
  // A new entry has to go in at its place by name, or this stops the build.
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Box::Attributes());
  return kTable;
}

void RichEdit::OnAttributeApplied(AttributeEffect effect) {
  // Settings of the box and control sets that the native part follows.
  if (native_ && HasEffect(effect, AttributeEffect::kNativeBehaviour)) native_->ApplyBehaviour(*this);
  if (HasEffect(effect, AttributeEffect::kNativePlacement)) PlaceNative();
}

// ---- Text ----

std::string RichEdit::GetText() const { return text_; }

int RichEdit::GetTextLength() const { return Utf8Chars(GetText()); }

// The number setting is not applied here, so the program may put any text into a number edit;
// InsertTyped is where it counts.
void RichEdit::SetText(const std::string& text_in) {
  // The program's text is held to the limit and, in a single-line edit, to its first line.
  text_ = FilterEditInput(text_in, 0, limit_, false, IsEffectiveMultiLine());
  const int n = Utf8Chars(text_);
  // The caret goes behind the text with nothing selected.
  sel_start_ = sel_end_ = n;
  if (native_) {
    programmatic_ = true;
    native_->SetText(text_);
    programmatic_ = false;
    // The widget has the last word on what it holds. Taking its text back keeps both copies equal,
    // so a later notice of the same text counts as no change.
    text_ = native_->GetText();
    if (align_.v != VerAlign::kTop) PlaceNative();
  }
  Invalidate();
}

void RichEdit::SetTextId(const std::string& id) { SetText(GlobalManager::GetLanguageString(id)); }

std::string RichEdit::GetDisplayText() const { return password_ ? MaskEditText(text_) : text_; }

// A limit outside the range, 0 included, means the maximum. Text already in the edit is not cut.
void RichEdit::SetLimitText(int chars) { limit_ = chars >= 1 && chars <= kRichEditMaxChars ? chars : kRichEditMaxChars; }

// Positions are characters. A negative or too large end means the end of the text, so (0, -1)
// selects everything; a reversed pair is swapped, so (5, 2) selects 2 to 5.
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
  // The user can move the caret in the widget without the stored positions following, so the
  // widget's answer replaces them.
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
  // Positions become byte offsets before cutting: in "aéb" characters 1 to 2 are bytes 1 to 3.
  const size_t a = ByteOffsetOfChar(text_, s), b = ByteOffsetOfChar(text_, e);
  return text_.substr(a, b - a);
}

void RichEdit::ReplaceSel(const std::string& text_in) {
  int s = 0, e = 0;
  GetSel(&s, &e);
  // The selected characters are about to go, so their room counts as free: at a limit of 10, a
  // full text with 3 selected takes 3 new ones.
  const int remaining = Utf8Chars(text_) - (e - s);
  const std::string text = FilterEditInput(text_in, remaining, limit_, false, IsEffectiveMultiLine());
  // An empty replacement still deletes a selection; with none there is nothing to change and no
  // event.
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
  // Sent last, when text and selection are settled: a handler may read them, change them or remove
  // the edit.
  RaiseTextChange();
}

void RichEdit::InsertTyped(const std::string& typed) {
  if (read_only_ || !enabled_) return;
  int s = 0, e = 0;
  GetSel(&s, &e);
  const int remaining = Utf8Chars(text_) - (e - s);
  const std::string text = FilterEditInput(typed, remaining, limit_, number_, IsEffectiveMultiLine());
  // Unlike ReplaceSel, input that is filtered away leaves the selection alone: a letter typed into
  // a number edit does not delete the selected digits.
  if (text.empty()) return;
  if (native_) {
    // Through the widget's own insertion, so that undo, caret and the filter see it as typed.
    native_->ReplaceSel(text);
    // No event from here: the programmatic flag is left unset, so the widget's notice reaches
    // OnNativeTextChanged, which stores the text and sends it.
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
  // Drops notices that bring nothing new, such as one for a text the edit has already stored.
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
  // Needed even after UpdateNative, which returns early when container and line mode are
  // unchanged.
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
    // Set only when something was cut, because SetText moves the caret to the end. It comes before
    // UpdateNative so that the new widget starts with a single line.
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
  // Ctrl must match exactly: when it is wanted, plain Enter is left to break the line; when it is
  // not, Ctrl+Enter does not send the return event.
  return ctrl == return_msg_want_ctrl_;
}

// Answers true when the key is dealt with and false when the widget should handle it. The weak
// pointer tells whether a key handler has destroyed the edit, after which no member may be
// touched.
bool RichEdit::OnNativeKey(unsigned keyval, unsigned modifiers) {
  auto self = base::MakeWeakPtr(this);
  EventArgs down;
  down.type = EventType::kKeyDown;
  down.sender = this;
  down.key = keyval;
  down.modifiers = modifiers;
  // A program handler that stops the key keeps it from the text.
  if (!SendEvent(down) || !self) return true;
  if (IsReturnKey(keyval)) {
    if (IsReturnKeyEvent(modifiers)) {
      SendEvent(EventType::kReturn);
      return true;
    }
    if (IsEffectiveMultiLine()) InsertTyped("\n");
    // In a single-line edit Enter is used up without any effect on the text.
    return true;
  }
  if (IsTabKey(keyval) && !(modifiers & GDK_CONTROL_MASK)) {
    // Shift+Tab arrives as ISO_Left_Tab and is not typed, so it can still move the focus back.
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
  // Giving the edit the window's focus can come back through HandleEvent to GrabNativeFocus and so
  // to here; the flag stops that circle.
  syncing_focus_ = true;
  auto self = base::MakeWeakPtr(this);
  window_->SetFocusControl(this);
  // A focus handler may have destroyed the edit, and then the flag must not be written.
  if (!self) return;
  syncing_focus_ = false;
}

void RichEdit::GrabNativeFocus() {
  if (native_ && !native_->HasFocus()) native_->GrabFocus();
}

void RichEdit::HandleEvent(EventArgs& event) {
  switch (event.type) {
    case EventType::kSetFocus:
      GrabNativeFocus();
      break;
    case EventType::kKillFocus:
      if (native_ && native_->HasFocus()) native_->ReleaseFocus();
      break;
    case EventType::kButtonDown:
      // A press on the edit's own padding while it has the focus: the window took the keyboard from the widget.
      if (native_ && IsFocused()) GrabNativeFocus();
      break;
    case EventType::kKeyDown: {
      // Keys reach the kit's edit when no native widget has the keyboard: without one at all, or after a click on
      // a control that takes no focus. The edit types them itself, and its widget takes the keyboard back.
      if (!event.sender) event.sender = this;
      auto self = base::MakeWeakPtr(this);
      if (!SendEvent(event) || !self) return;
      // After the handlers, so that a key they stop does not move the keyboard to the widget.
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
        // With no selection, Backspace selects the character before the caret and deletes it as a
        // selection: a caret at 3 becomes 2 to 3. At position 0 nothing is selected and nothing
        // happens.
        if (s == e && s > 0) SetSel(s - 1, e);
        GetSel(&s, &e);
        if (s != e) ReplaceSel("");
      }
      // Keys and characters end here and do not reach Box; the cases that break go on to it.
      return;
    }
    case EventType::kChar: {
      if (!event.sender) event.sender = this;
      auto self = base::MakeWeakPtr(this);
      if (!SendEvent(event) || !self) return;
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
    // A new font changes the measured text height, on which the place of centred and bottom text
    // depends.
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
  // A disabled edit without a disabled colour of its own keeps the normal one.
  if (!enabled_ && !disabled_text_color_.empty()) return GlobalManager::GetTextColor(disabled_text_color_);
  return GlobalManager::GetTextColor(normal);
}

// ---- Prompt ----

void RichEdit::SetPromptMode(bool on) {
  prompt_mode_ = on;
  Invalidate();
}

std::string RichEdit::GetPromptText() const {
  // A literal prompt wins over the id; the id is looked up on each call, not stored as text.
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

void RichEdit::OnDisplayScaleChanged() {
  Box::OnDisplayScaleChanged();
  if (!native_) return;
  // Both steps are needed: the style is applied again for the new scale, and the place is worked
  // out in scaled pixels.
  native_->ApplyStyle(*this);
  PlaceNative();
}

void RichEdit::ReleaseImages() {
  Box::ReleaseImages();
  focused_image_.Release();
}

void RichEdit::PaintStatusImage(cairo_t* cr) {
  Box::PaintStatusImage(cr);
  if (IsFocused() && !focused_image_.empty()) DrawImage(cr, focused_image_);
}

TextOptions RichEdit::DrawOptions() const {
  TextOptions o;
  unsigned f = 0;
  // Left and top set no flag.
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
  // Draws the masked text in password mode, so hiding the widget does not reveal what was typed.
  text_layout_.Draw(cr, area, GetDisplayText(), font_, CurrentTextColor(), DrawOptions());
}

}  // namespace ui
