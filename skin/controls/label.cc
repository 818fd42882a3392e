/*
 * Implements the text layer shared by plain labels and text-bearing containers, as a template over
 * the base class. Setters store a value and ask for a new arrangement, a repaint or both.
 * EstimateSize and PaintText both take the text from GetText and share one TextLayout per control,
 * made on first use. Colours are kept as names per state and turned into values when painting, so
 * the fallbacks between states are worked out each time.
 */
#include "skin/controls/label.h"

#include <algorithm>
#include <type_traits>

#include "skin/core/global_manager.h"
#include "skin/markup/values.h"

namespace ui {

// Words are found as substrings and applied in the fixed order of the tests, whatever their order
// in the value; "vcenter" also matches the "center" test. Each step clears the flags it replaces
// and leaves the rest. Starting from left, top and single line, "right bottom" first gives right
// and top without single line, then right, bottom and single line.
TextStyle ApplyAlignWords(TextStyle style, const std::string& value) {
  unsigned f = style.flags;
  auto has = [&](const char* word) { return value.find(word) != std::string::npos; };
  if (has("left")) {
    f &= ~(TextStyle::kCenter | TextStyle::kRight | TextStyle::kVCenter | TextStyle::kSingleLine);
    f |= TextStyle::kLeft;
  }
  if (has("center")) {
    f &= ~(TextStyle::kLeft | TextStyle::kRight);
    f |= TextStyle::kCenter;
  }
  if (has("right")) {
    f &= ~(TextStyle::kLeft | TextStyle::kCenter | TextStyle::kVCenter | TextStyle::kSingleLine);
    f |= TextStyle::kRight;
  }
  if (has("top")) {
    f &= ~(TextStyle::kBottom | TextStyle::kVCenter);
    f |= TextStyle::kTop | TextStyle::kSingleLine;
  }
  if (has("vcenter")) {
    f &= ~(TextStyle::kTop | TextStyle::kBottom);
    f |= TextStyle::kCenter | TextStyle::kVCenter | TextStyle::kSingleLine;
  }
  if (has("bottom")) {
    f &= ~(TextStyle::kTop | TextStyle::kVCenter);
    f |= TextStyle::kBottom | TextStyle::kSingleLine;
  }
  return TextStyle{f};
}

template <typename Base>
LabelTemplate<Base>::LabelTemplate() {
  // Text controls size to their text; the container forms (LabelBox, ButtonBox, ...) stretch like any box.
  if constexpr (!std::is_base_of_v<Box, Base>) {
    this->fixed_width_ = kLengthAuto;
    this->fixed_height_ = kLengthAuto;
  }
  text_style_.flags = TextStyle::kLeft | TextStyle::kTop | TextStyle::kSingleLine;
}

template <typename Base>
const AttributeTable& LabelTemplate<Base>::Attributes() {
  using L = LabelTemplate<Base>;
  using enum AttributeEffect;
  using enum ControlState;
  static constexpr AttributeEntry kEntries[] = {
      Entry<L>("align",
               [](L& l, std::string_view v) { l.SetTextStyle(ApplyAlignWords(l.text_style_, std::string(v))); }),
      Entry<L>(
          "disabledtextcolor",
          [](L& l, std::string_view v) {
            l.SetStateTextColor(kDisabled, ColorName(v));
            // Set even for an empty value, which is how ResolveTextColorName tells an empty colour
            // from one never given.
            l.disabled_text_color_set_ = true;
          },
          [](const L& l) { return l.GetStateTextColor(kDisabled); }),
      BoolEntry<&L::end_ellipsis_>("endellipsis", kRepaint),
      TextEntry<&L::SetFont, &L::font_>("font"),
      Entry<L>(
          "hottextcolor",
          [](L& l, std::string_view v) {
            l.SetStateTextColor(kHot, ColorName(v));
            // Only the attribute turns fade_hot_ on; SetStateTextColor called from code leaves it
            // as it is.
            l.fade_hot_ = true;
          },
          [](const L& l) { return l.GetStateTextColor(kHot); }),
      BoolEntry<&L::line_limit_>("linelimit", kRepaint),
      StateEntry<&L::SetStateTextColor, kNormal, &L::GetStateTextColor>("normaltextcolor"),
      StateEntry<&L::SetStateTextColor, kPushed, &L::GetStateTextColor>("pushedtextcolor"),
      BoolEntry<&L::SetSingleLine, &L::single_line_>("singleline"),
      TextEntry<&L::SetText, &L::text_>("text"),
      TextEntry<&L::SetTextId, &L::text_id_>("textid"),
      RectEntry<&L::SetTextPadding, &L::text_padding_>("textpadding"),
  };
  // Entries must stay in name order, or the build stops here. The table is linked to the one of
  // the base class.
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Base::Attributes());
  return kTable;
}

template <typename Base>
std::string LabelTemplate<Base>::GetText() const {
  if (!text_.empty()) return text_;
  return GlobalManager::GetLanguageString(text_id_);
}

template <typename Base>
void LabelTemplate<Base>::SetText(const std::string& text) {
  // The same text costs nothing. A change needs a new arrangement only when a side is sized to the
  // text; otherwise a repaint is enough.
  if (text_ == text) return;
  text_ = text;
  if (this->fixed_width_ == kLengthAuto || this->fixed_height_ == kLengthAuto) this->Arrange();
  this->Invalidate();
}

template <typename Base>
void LabelTemplate<Base>::SetTextId(const std::string& id) {
  if (text_id_ == id) return;
  text_id_ = id;
  if (this->fixed_width_ == kLengthAuto || this->fixed_height_ == kLengthAuto) this->Arrange();
  this->Invalidate();
}

template <typename Base>
void LabelTemplate<Base>::SetFont(const std::string& font_id) {
  font_ = font_id;
  if (this->fixed_width_ == kLengthAuto || this->fixed_height_ == kLengthAuto) this->Arrange();
  this->Invalidate();
}

template <typename Base>
void LabelTemplate<Base>::SetTextStyle(TextStyle style) {
  text_style_ = style;
  this->Invalidate();
}

template <typename Base>
void LabelTemplate<Base>::SetTextPadding(const Rect& r) {
  text_padding_ = ClampLength(r);
  this->Arrange();
}

template <typename Base>
void LabelTemplate<Base>::SetSingleLine(bool s) {
  single_line_ = s;
  this->Arrange();
}

template <typename Base>
void LabelTemplate<Base>::SetStateTextColor(ControlState s, const ColorName& c) {
  switch (s) {
    case ControlState::kHot: text_colors_.Make().hot = c; break;
    case ControlState::kPushed: text_colors_.Make().pushed = c; break;
    case ControlState::kDisabled: text_colors_.Make().disabled = c; break;
    // Any state without a case of its own writes the normal colour.
    default: text_colors_.Make().normal = c; break;
  }
  this->Invalidate();
}

// Pushed falls back to hot and then to normal, hot falls back to normal, and an unset normal takes
// the global default. With only a hot colour "red" given, pushed gives "red" and normal gives the
// default.
template <typename Base>
ColorName LabelTemplate<Base>::ResolveTextColorName(ControlState s) const {
  const StateColors& colors = text_colors_.get();
  const ColorName normal = colors.normal.empty() ? GlobalManager::GetDefaultTextColor() : colors.normal;
  switch (s) {
    case ControlState::kPushed:
      if (!colors.pushed.empty()) return colors.pushed;
      if (!colors.hot.empty()) return colors.hot;
      return normal;
    case ControlState::kHot:
      return colors.hot.empty() ? normal : colors.hot;
    case ControlState::kDisabled:
      // Unset, the disabled colour is the default disabled colour; set empty, the normal colour stands in.
      if (!disabled_text_color_set_) return GlobalManager::GetDefaultDisabledTextColor();
      return colors.disabled.empty() ? normal : colors.disabled;
    default:
      return normal;
  }
}

template <typename Base>
ColorName LabelTemplate<Base>::CurrentTextColorName() const {
  if (!this->enabled_) return ResolveTextColorName(ControlState::kDisabled);
  ControlState s = this->state_;
  // A control shown hot (fully faded in) without the mouse over it, as with state="hot".
  if (s == ControlState::kNormal && this->hot_alpha_ >= 255) s = ControlState::kHot;
  return ResolveTextColorName(s);
}

template <typename Base>
TextLayout& LabelTemplate<Base>::Layout() {
  if (!text_layout_) text_layout_ = std::make_unique<TextLayout>();
  return *text_layout_;
}

template <typename Base>
Size LabelTemplate<Base>::EstimateSize(Size available) {
  Size base = Base::EstimateSize(available);
  const bool auto_w = this->fixed_width_ == kLengthAuto, auto_h = this->fixed_height_ == kLengthAuto;
  // With both sides fixed the text has no say, so no layout is made or measured.
  if (!auto_w && !auto_h) return base;
  const int pad_w = text_padding_.left + text_padding_.right;
  const int pad_h = text_padding_.top + text_padding_.bottom;
  int wrap_width = 0;
  if (!single_line_) {
    // The padding comes off before wrapping: a fixed width of 200 with 10 left and 10 right wraps
    // at 180, and a max_width_ of 150 lowers that to 130.
    wrap_width = this->fixed_width_ >= 0 ? this->fixed_width_ - pad_w : available.cx - pad_w;
    if (this->max_width_ < kDefaultMaxLength) wrap_width = std::min(wrap_width, this->max_width_ - pad_w);
  }
  TextOptions options;
  options.style = text_style_;
  options.single_line = single_line_;
  // Padding wider than the space would make the width negative, so it is held at 0, the value
  // single-line text passes too.
  const Size text = Layout().Measure(GetText(), font_, options, std::max(wrap_width, 0));
  Size out = base;
  // The base estimate is the floor, so short text does not make the control smaller than its base
  // class asks for.
  if (auto_w) out.cx = std::max(base.cx, text.cx + pad_w);
  if (auto_h) out.cy = std::max(base.cy, text.cy + pad_h);
  return out;
}

template <typename Base>
void LabelTemplate<Base>::PaintText(cairo_t* cr) {
  const std::string text = GetText();
  if (text.empty()) return;
  const Rect& r = this->rect_;
  const Rect area{r.left + text_padding_.left, r.top + text_padding_.top, r.right - text_padding_.right,
                  r.bottom - text_padding_.bottom};
  TextOptions options;
  options.style = text_style_;
  options.single_line = single_line_;
  options.end_ellipsis = end_ellipsis_;
  options.line_limit = line_limit_;
  const ColorName color = CurrentTextColorName();
  // Blending is for the time between the two ends of the fade; with no hot colour, or while pushed
  // or disabled, the resolved colour is drawn as it is.
  const bool fading = this->enabled_ && this->state_ != ControlState::kPushed && this->hot_alpha_ > 0 &&
                      this->hot_alpha_ < 255 && !text_colors_.get().hot.empty();
  if (fading) {
    // Cross-fade between the normal and the hot colour with the hot fade.
    const Argb from = GlobalManager::GetTextColor(ResolveTextColorName(ControlState::kNormal));
    const Argb to = GlobalManager::GetTextColor(text_colors_.get().hot);
    const int a = this->hot_alpha_;
    auto mix = [a](Argb x, Argb y, int shift) {
      // Signed ints let a channel fall as well as rise: from 200 to 100 at a = 51 the step is -100
      // * 51 / 255 = -20, giving 180.
      const int cx = (x >> shift) & 0xFF, cy = (y >> shift) & 0xFF;
      return static_cast<Argb>((cx + (cy - cx) * a / 255) & 0xFF) << shift;
    };
    const Argb blended = mix(from, to, 24) | mix(from, to, 16) | mix(from, to, 8) | mix(from, to, 0);
    Layout().Draw(cr, area, text, font_, blended, options);
    return;
  }
  Layout().Draw(cr, area, text, font_, GlobalManager::GetTextColor(color), options);
}

// The members are defined in this source file, so other files can use the template only with the
// bases instantiated here.
template class LabelTemplate<Control>;
template class LabelTemplate<Box>;

Label::Label() = default;

LabelBox::LabelBox() = default;

}  // namespace ui
