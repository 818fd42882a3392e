// The attributes every control knows: size and placement, colours, images, borders, state, fades.
#include <string>

#include "skin/core/control.h"
#include "skin/markup/values.h"

namespace ui {
namespace {

// Binds each skin attribute name every control knows to code that parses the value and stores it
// through a setter or straight into a field, and for many names to code that turns the stored
// value back into text. Word values such as alignments, cursors and states go through small name
// tables, and sizes through a pair of helpers that also understand "stretch" and "auto". The
// bindings form one constant array, which a static table wraps on first use and then shares
// between all controls. Some attributes change more than their own value, so the order in which a
// skin lists them can matter.
constexpr EnumNames<CursorType> kCursorNames[] = {
    {"arrow", CursorType::kArrow}, {"hand", CursorType::kHand}, {"ibeam", CursorType::kIBeam}};
constexpr EnumNames<HorAlign> kHorAlignNames[] = {
    {"left", HorAlign::kLeft}, {"center", HorAlign::kCenter}, {"right", HorAlign::kRight}};
constexpr EnumNames<VerAlign> kVerAlignNames[] = {
    {"top", VerAlign::kTop}, {"center", VerAlign::kCenter}, {"bottom", VerAlign::kBottom}};
// The "state" entry reads this list both ways: Parse turns a skin word into a state for the
// setter, and Text turns the current state back into its word.
constexpr EnumNames<ControlState> kStateNames[] = {{"normal", ControlState::kNormal},
                                                   {"hot", ControlState::kHot},
                                                   {"pushed", ControlState::kPushed},
                                                   {"disabled", ControlState::kDisabled}};

// Inverse of ParseLength for the "width" and "height" getters: -1 gives "stretch", -2 gives "auto"
// and 120 gives "120", so text read back can be applied again.
std::string LengthText(int v) {
  return v == kLengthStretch ? "stretch" : v == kLengthAuto ? "auto" : std::to_string(v);
}
// "width" and "height": a number of pixels, "stretch" or "auto"; other negative numbers (a literal "-1" or "-2"
// included) leave the size as it was.
bool ParseLength(std::string_view value, int* out) {
  if (value == "stretch") {
    *out = kLengthStretch;
  } else if (value == "auto") {
    *out = kLengthAuto;
  } else {
    *out = markup::ParseInt(value);
    // The parsed number is already in *out here, so a caller must not use it after false. "-1"
    // parses to the same value as kLengthStretch yet is refused, since only the word may select
    // stretching; "0" is accepted.
    if (*out < 0) return false;
  }
  return true;
}

}  // namespace

// The entries must be built inside a member of Control, because their lambdas and member pointers
// name protected fields such as extras_ and fade_hot_.
const AttributeTable& Control::Attributes() {
  using namespace markup;
  using C = Control;
  using enum ControlState;
  using enum AttributeEffect;
  // The lambdas capture nothing and get the control as an argument, so one array serves every
  // instance. Entries without a getter, such as "hotimage" and "fadevisible", can be set but not
  // read back. Getters reach rare attributes through extras_.get(), which creates nothing; only
  // the setters call Make(). The single border sides write their field without a setter and
  // therefore list kRepaint themselves.
  static constexpr AttributeEntry kEntries[] = {
      IntEntry<&C::SetAlpha, &C::alpha_>("alpha"),
      ColorEntry<&C::SetBkColor, &C::bk_color_>("bkcolor"),
      Entry<C>(
          "bkcolor1", [](C& c, std::string_view v) { c.extras_.Make().bk_color1 = v; },
          [](const C& c) { return c.extras_.get().bk_color1; }, kRepaint),
      Entry<C>(
          "bkimage", [](C& c, std::string_view v) { c.SetBkImage(std::string(v)); },
          [](const C& c) { return c.bk_image_.descriptor(); }),
      ColorEntry<&C::SetBorderColor, &C::border_color_>("bordercolor", kNativePlacement),
      SizeEntry<&C::SetBorderRound, &C::border_round_>("borderround", kNativePlacement),
      Entry<C>(
          "bordersize",
          [](C& c, std::string_view v) {
            // The four-number form is tried first; a value that is no rectangle, such as "2",
            // falls through to the one-number form, which picks the int overload of SetBorderSize.
            if (auto r = ParseRect(v)) {
              c.SetBorderSize(*r);
            } else {
              c.SetBorderSize(ParseInt(v));
            }
          },
          [](const C& c) {
            // Any nonzero side takes precedence: with a width of 2 and a bottom side of 3, the
            // four sides are returned and the 2 does not show.
            return c.border_size_ == Rect{} ? std::to_string(c.border_width_) : attribute_detail::Text(c.border_size_);
          },
          kNativePlacement),
      Entry<C>(
          "bottombordersize", [](C& c, std::string_view v) { c.border_size_.bottom = ClampLength(ParseInt(v)); },
          [](const C& c) { return std::to_string(c.border_size_.bottom); }, kRepaint | kNativePlacement),
      Entry<C>(
          "cache",
          [](C& c, std::string_view v) {
            c.cache_ = ParseBool(v);
            // Switching the cache off frees the off-screen copy at once. Switching it on draws
            // nothing here; PaintFromCache makes the copy when the control is painted.
            if (!c.cache_) c.cache_surface_.reset();
          },
          [](const C& c) { return attribute_detail::Text(c.cache_); }, kRepaint),
      TextEntry<&C::ApplyClasses, &C::class_>("class"),
      EnumEntry<&C::cursor_, kCursorNames>("cursortype"),
      Entry<C>(
          "dataid", [](C& c, std::string_view v) { c.extras_.Make().data_id = v; },
          [](const C& c) { return c.extras_.get().data_id; }),
      StateEntry<&C::SetStateColor, kDisabled, &C::GetStateColor>("disabledcolor"),
      StateEntry<&C::SetStateImage, kDisabled>("disabledimage"),
      BoolEntry<&C::SetEnabled, &C::enabled_>("enabled", kNativeBehaviour),
      BoolEntry<&C::fade_alpha_>("fadealpha"),
      BoolEntry<&C::fade_height_>("fadeheight"),
      BoolEntry<&C::fade_hot_>("fadehot"),
      BoolEntry<&C::fade_from_left_>("fadeinoutxfromleft"),
      BoolEntry<&C::fade_from_right_>("fadeinoutxfromright"),
      BoolEntry<&C::fade_from_bottom_>("fadeinoutyfrombottom"),
      BoolEntry<&C::fade_from_top_>("fadeinoutyfromtop"),
      BoolEntry<&C::SetFadeVisible>("fadevisible"),
      BoolEntry<&C::fade_width_>("fadewidth"),
      BoolEntry<&C::SetFloat, &C::float_>("float"),
      StateEntry<&C::SetForeStateImage, kDisabled>("foredisabledimage"),
      Entry<C>("forehotimage",
               [](C& c, std::string_view v) {
                 c.SetForeStateImage(kHot, std::string(v));
                 // Giving a hot look also switches the fade on, so the last attribute wins:
                 // "fadehot" set to false before this one is overridden, and set after it stays
                 // off.
                 c.fade_hot_ = true;
               }),
      StateEntry<&C::SetForeStateImage, kNormal>("forenormalimage"),
      StateEntry<&C::SetForeStateImage, kPushed>("forepushedimage"),
      EnumEntry<&C::SetHorAlign, kHorAlignNames, &C::halign_>("halign"),
      Entry<C>(
          "height",
          [](C& c, std::string_view v) {
            // ParseLength writes h on every path, and h is used only after true, so it needs no
            // initial value.
            if (int h; ParseLength(v, &h)) c.SetFixedHeight(h);
          },
          [](const C& c) { return LengthText(c.fixed_height_); }),
      Entry<C>(
          "hotcolor",
          [](C& c, std::string_view v) {
            c.SetStateColor(kHot, ColorName(v));
            c.fade_hot_ = true;
          },
          [](const C& c) { return c.GetStateColor(kHot); }),
      Entry<C>("hotimage",
               [](C& c, std::string_view v) {
                 c.SetStateImage(kHot, std::string(v));
                 c.fade_hot_ = true;
               }),
      BoolEntry<&C::keyboard_enabled_>("keyboard", kNativeBehaviour),
      Entry<C>(
          "leftbordersize", [](C& c, std::string_view v) { c.border_size_.left = ClampLength(ParseInt(v)); },
          [](const C& c) { return std::to_string(c.border_size_.left); }, kRepaint | kNativePlacement),
      RectEntry<&C::SetMargin, &C::margin_>("margin"),
      IntEntry<&C::SetMaxHeight, &C::max_height_>("maxheight"),
      IntEntry<&C::SetMaxWidth, &C::max_width_>("maxwidth"),
      BoolEntry<&C::menu_>("menu"),
      IntEntry<&C::SetMinHeight, &C::min_height_>("minheight"),
      IntEntry<&C::SetMinWidth, &C::min_width_>("minwidth"),
      BoolEntry<&C::mouse_enabled_>("mouse"),
      TextEntry<&C::name_>("name"),
      // The value is not read: "false" keeps the control from the focus too.
      Entry<C>(
          "nofocus", [](C& c, std::string_view) { c.no_focus_ = true; },
          [](const C& c) { return attribute_detail::Text(c.no_focus_); }, kNativeBehaviour),
      StateEntry<&C::SetStateColor, kNormal, &C::GetStateColor>("normalcolor"),
      StateEntry<&C::SetStateImage, kNormal>("normalimage"),
      StateEntry<&C::SetStateColor, kPushed, &C::GetStateColor>("pushedcolor"),
      StateEntry<&C::SetStateImage, kPushed>("pushedimage"),
      BoolEntry<&C::receive_pointer_>("receivepointer"),
      Entry<C>(
          "renderoffset",
          [](C& c, std::string_view v) {
            // A value that does not parse as a point leaves the earlier offset in place.
            if (auto p = ParsePoint(v)) c.SetRenderOffset(*p);
          },
          [](const C& c) { return std::to_string(c.render_offset_.x) + "," + std::to_string(c.render_offset_.y); }),
      Entry<C>(
          "rightbordersize", [](C& c, std::string_view v) { c.border_size_.right = ClampLength(ParseInt(v)); },
          [](const C& c) { return std::to_string(c.border_size_.right); }, kRepaint | kNativePlacement),
      // A state word also enables or disables the control; a hot control shows its hot look at once.
      Entry<C>(
          "state",
          [](C& c, std::string_view v) {
            const auto state = attribute_detail::EnumCodec<kStateNames>::Parse(v);
            // An unknown word changes nothing, neither the enabled flag nor the state.
            if (!state) return;
            c.SetEnabled(*state != kDisabled);
            // For "disabled" the work ends with SetEnabled(false); SetState is called only for the
            // other three words, after the control has been enabled.
            if (*state == kDisabled) return;
            c.SetState(*state);
            // 255 is the end of the hot fade, so no fade-in has to run first. It is set after
            // SetState so that it is the value left when the setter returns.
            if (*state == kHot) c.hot_alpha_ = 255;
          },
          [](const C& c) { return attribute_detail::EnumCodec<kStateNames>::Text(c.state_); }),
      Entry<C>(
          "tooltiptext", [](C& c, std::string_view v) { c.extras_.Make().tooltip_text = v; },
          [](const C& c) { return c.extras_.get().tooltip_text; }),
      Entry<C>(
          "tooltiptextid", [](C& c, std::string_view v) { c.extras_.Make().tooltip_text_id = v; },
          [](const C& c) { return c.extras_.get().tooltip_text_id; }),
      Entry<C>(
          "topbordersize", [](C& c, std::string_view v) { c.border_size_.top = ClampLength(ParseInt(v)); },
          [](const C& c) { return std::to_string(c.border_size_.top); }, kRepaint | kNativePlacement),
      EnumEntry<&C::SetVerAlign, kVerAlignNames, &C::valign_>("valign"),
      BoolEntry<&C::SetVisible, &C::visible_>("visible"),
      Entry<C>(
          "width",
          [](C& c, std::string_view v) {
            // A refused number skips the setter: a width of 80 followed by "-5" stays 80.
            if (int w; ParseLength(v, &w)) c.SetFixedWidth(w);
          },
          [](const C& c) { return LengthText(c.fixed_width_); }),
  };
  // A new entry must go in at its place by name, as "bkcolor" stands before "bkcolor1"; otherwise
  // the build stops here.
  static_assert(IsSortedByName(kEntries));
  // The null base ends the chain of tables. Both statics live until the program ends, so the
  // returned reference stays valid for tables of derived classes that chain to it.
  static const AttributeTable kTable(kEntries, nullptr);
  return kTable;
}

}  // namespace ui
