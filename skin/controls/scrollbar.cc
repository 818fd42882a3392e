/*
 * Turns mouse input into a position between 0 and the range, and draws the bar from the same
 * rectangles it hit-tests. Those rectangles are worked out afresh from the bar's bounds, range,
 * position and page length, so a change needs only a repaint. Program changes go through
 * SetScrollPos and stay silent, while user changes go through UserScrollTo, which calls the owner
 * and then raises an event. A press records the pushed part and captures the mouse; moves act on
 * that part until the release clears it. Having an owner callback also decides who handles the
 * wheel and the auto-hiding.
 */
#include "skin/controls/scrollbar.h"

#include <algorithm>

#include "skin/markup/values.h"
#include "skin/core/part_image.h"
#include "skin/core/render.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

constexpr int kDefaultThickness = 16;

}  // namespace

// A width of 16 with a height of 0 marks a vertical bar still at its default size; SetHorizontal
// looks for exactly this pair.
ScrollBar::ScrollBar() {
  fixed_width_ = kDefaultThickness;
  fixed_height_ = 0;
}

const AttributeTable& ScrollBar::Attributes() {
  using enum AttributeEffect;
  using enum ControlState;
  using S = ScrollBar;
  static constexpr AttributeEntry kEntries[] = {
      BoolEntry<&S::auto_hide_>("autohidescroll", kRepaint),
      StateEntry<&S::bk_, kDisabled>("bkdisabledimage", kRepaint),
      StateEntry<&S::bk_, kHot>("bkhotimage", kRepaint),
      StateEntry<&S::bk_, kNormal>("bknormalimage", kRepaint),
      StateEntry<&S::bk_, kPushed>("bkpushedimage", kRepaint),
      StateEntry<&S::button1_, kDisabled>("button1disabledimage", kRepaint),
      StateEntry<&S::button1_, kHot>("button1hotimage", kRepaint),
      StateEntry<&S::button1_, kNormal>("button1normalimage", kRepaint),
      StateEntry<&S::button1_, kPushed>("button1pushedimage", kRepaint),
      StateEntry<&S::button2_, kDisabled>("button2disabledimage", kRepaint),
      StateEntry<&S::button2_, kHot>("button2hotimage", kRepaint),
      StateEntry<&S::button2_, kNormal>("button2normalimage", kRepaint),
      StateEntry<&S::button2_, kPushed>("button2pushedimage", kRepaint),
      BoolEntry<&S::SetHorizontal, &S::horizontal_>("hor"),
      IntEntry<&S::line_size_>("linesize"),
      StateEntry<&S::rail_, kDisabled>("raildisabledimage", kRepaint),
      StateEntry<&S::rail_, kHot>("railhotimage", kRepaint),
      StateEntry<&S::rail_, kNormal>("railnormalimage", kRepaint),
      StateEntry<&S::rail_, kPushed>("railpushedimage", kRepaint),
      IntEntry<&S::SetScrollRange, &S::range_>("range"),
      BoolEntry<&S::show_button1_>("showbutton1", kRepaint),
      BoolEntry<&S::show_button2_>("showbutton2", kRepaint),
      StateEntry<&S::thumb_, kDisabled>("thumbdisabledimage", kRepaint),
      StateEntry<&S::thumb_, kHot>("thumbhotimage", kRepaint),
      ClampedIntEntry<&S::thumb_min_length_, 0, kMaxSkinLength>("thumbminlength", kRepaint),
      StateEntry<&S::thumb_, kNormal>("thumbnormalimage", kRepaint),
      StateEntry<&S::thumb_, kPushed>("thumbpushedimage", kRepaint),
      IntEntry<&S::SetScrollPos, &S::value_>("value"),
  };
  // Entries must stay in name order: one added out of place stops the build.
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Control::Attributes());
  return kTable;
}

// Sizes are swapped only while they are exactly the old direction's default. A bar of 16 by 0
// becomes 0 by 16 when turned horizontal, while one given a width of 12 keeps it.
void ScrollBar::SetHorizontal(bool h) {
  if (horizontal_ == h) return;
  horizontal_ = h;
  // The default thickness goes with the direction.
  if (h && fixed_width_ == kDefaultThickness && fixed_height_ == 0) {
    fixed_width_ = 0;
    fixed_height_ = kDefaultThickness;
  } else if (!h && fixed_width_ == 0 && fixed_height_ == kDefaultThickness) {
    fixed_width_ = kDefaultThickness;
    fixed_height_ = 0;
  }
  Arrange();
}

// A negative range counts as 0. The position is pulled into the new range without telling the
// owner: at position 80, cutting the range from 100 to 50 leaves 50.
void ScrollBar::SetScrollRange(int range) {
  range_ = std::max(0, range);
  value_ = std::clamp(value_, 0, range_);
  Invalidate();
}

void ScrollBar::SetScrollPos(int pos) {
  // The range in force now is the limit, so a larger range has to be set before the position. With
  // the default range of 100, asking for 150 gives 100, and raising the range later does not bring
  // 150 back.
  pos = std::clamp(pos, 0, range_);
  if (pos == value_) return;
  value_ = pos;
  Invalidate();
}

void ScrollBar::SetAutoHideShown(bool shown) {
  if (auto_hide_shown_ == shown) return;
  auto_hide_shown_ = shown;
  Invalidate();
  if (!shown && window_) {
    // Repaint what the bar covered.
    window_->Invalidate(rect_);
  }
}

bool ScrollBar::IsActive() const {
  if (!IsVisible() || range_ <= 0) return false;
  // A pushed part keeps the bar active, so hiding it in the middle of a drag does not make it
  // vanish under the mouse.
  return !auto_hide_ || auto_hide_shown_ || pushed_part_ != Part::kNone;
}

// The button is as long as the bar is thick, but at most half the bar's length, so the two buttons
// cannot overlap. A vertical bar 16 wide and 20 high gets buttons 10 high.
Rect ScrollBar::Button1Rect() const {
  if (!show_button1_) return {};
  if (horizontal_) return {rect_.left, rect_.top, rect_.left + std::min(rect_.height(), rect_.width() / 2), rect_.bottom};
  return {rect_.left, rect_.top, rect_.right, rect_.top + std::min(rect_.width(), rect_.height() / 2)};
}

Rect ScrollBar::Button2Rect() const {
  if (!show_button2_) return {};
  if (horizontal_) {
    return {rect_.right - std::min(rect_.height(), rect_.width() / 2), rect_.top, rect_.right, rect_.bottom};
  }
  return {rect_.left, rect_.bottom - std::min(rect_.width(), rect_.height() / 2), rect_.right, rect_.bottom};
}

// The track is what the buttons leave over. A button that is switched off has an empty rectangle,
// and the track then runs to that edge of the bar.
Rect ScrollBar::TrackRect() const {
  const Rect b1 = Button1Rect(), b2 = Button2Rect();
  if (horizontal_) {
    return {b1.IsEmpty() ? rect_.left : b1.right, rect_.top, b2.IsEmpty() ? rect_.right : b2.left, rect_.bottom};
  }
  return {rect_.left, b1.IsEmpty() ? rect_.top : b1.bottom, rect_.right, b2.IsEmpty() ? rect_.bottom : b2.top};
}

Rect ScrollBar::ThumbRect() const {
  const Rect track = TrackRect();
  // The lengths are widened to 64 bits because they are multiplied by the page and the position
  // below.
  const long long len = horizontal_ ? track.width() : track.height();
  // Nothing to scroll or no room means no thumb; this also keeps the division by the range below
  // from dividing by zero.
  if (len <= 0 || range_ <= 0) return {};
  const long long page = page_ > 0 ? page_ : len;
  // The thumb's share of the track is the view's share of the whole content. A track of 200 with a
  // page of 300 and a range of 100 gives 200 * 300 / 400 = 150.
  long long thumb = len * page / (page + range_);
  // The minimum is itself held to the track length, which keeps the clamp's bounds in order: a
  // track of 20 with a minimum of 30 gets a thumb of 20.
  thumb = std::clamp<long long>(thumb, std::min<long long>(thumb_min_length_, len), len);
  // The position is spread over the room the thumb leaves free. With a thumb of 150 on a track of
  // 200, position 50 of 100 starts it at 25, and position 100 at 50, flush with the track's end.
  const long long start = (len - thumb) * value_ / range_;
  if (horizontal_) {
    const int l = track.left + static_cast<int>(start);
    return {l, track.top, l + static_cast<int>(thumb), track.bottom};
  }
  const int t = track.top + static_cast<int>(start);
  return {track.left, t, track.right, t + static_cast<int>(thumb)};
}

ScrollBar::Part ScrollBar::PartAt(Point pt) const {
  if (!rect_.Contains(pt)) return Part::kNone;
  if (Button1Rect().Contains(pt)) return Part::kButton1;
  if (Button2Rect().Contains(pt)) return Part::kButton2;
  // The thumb lies inside the track, so it has to be tested first; otherwise a press on it would
  // count as a press on the track.
  if (ThumbRect().Contains(pt)) return Part::kThumb;
  return TrackRect().Contains(pt) ? Part::kTrack : Part::kNone;
}

ControlState ScrollBar::GetPartState(Part part) const {
  if (!enabled_) return ControlState::kDisabled;
  // Pushed comes before hot, because the part under the mouse stays recorded as hot while it is
  // held down.
  if (pushed_part_ == part) return ControlState::kPushed;
  if (hot_part_ == part) return ControlState::kHot;
  return ControlState::kNormal;
}

void ScrollBar::Paint(cairo_t* cr, const Rect& dirty) {
  if (IsActive()) Control::Paint(cr, dirty);
}

Control* ScrollBar::FindControlAt(Point pt) {
  // A bar of its own shows itself when the mouse comes over it, so it must take the mouse while hidden.
  const bool takes_mouse = IsActive() || (!owned_ && IsVisible() && range_ > 0);
  if (!takes_mouse) return nullptr;
  return Control::FindControlAt(pt);
}

// Takes a 64-bit position so that callers can add a step or a page to the current one without
// overflow before it is clamped. A request that ends at the current position, such as a step up
// from 0, tells nobody.
void ScrollBar::UserScrollTo(long long pos) {
  const int clamped = static_cast<int>(std::clamp<long long>(pos, 0, range_));
  if (clamped == value_) return;
  // Stored before the callback, so an owner that reads the bar back sees the new position.
  value_ = clamped;
  Invalidate();
  // The callback may destroy the bar, so the weak pointer is checked before the event is sent.
  auto self = base::MakeWeakPtr(this);
  if (on_user_scroll_) on_user_scroll_(value_);
  if (!self) return;
  SendEvent(EventType::kScrollChange);
}

void ScrollBar::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  if (!enabled_) {
    Control::HandleEvent(event);
    return;
  }
  auto self = base::MakeWeakPtr(this);
  const Rect track = TrackRect();
  // At least 1, so that a press on the track still moves when neither a page nor a track length is
  // known.
  const int page = std::max(1, page_ > 0 ? page_ : (horizontal_ ? track.width() : track.height()));
  const int along = horizontal_ ? event.mouse.x : event.mouse.y;
  switch (event.type) {
    case EventType::kButtonDown:
    case EventType::kDoubleClick: {
      const Part part = PartAt(event.mouse);
      if (part == Part::kNone) break;
      pushed_part_ = part;
      // Capture keeps the moves and the release coming to the bar when the mouse leaves it during
      // a drag.
      if (window_) window_->SetCapture(this);
      const Rect thumb = ThumbRect();
      if (part == Part::kButton1) {
        UserScrollTo(static_cast<long long>(value_) - line_size_);
      } else if (part == Part::kButton2) {
        UserScrollTo(static_cast<long long>(value_) + line_size_);
      } else if (part == Part::kThumb) {
        // Remembers where on the thumb the press landed, so the thumb does not jump to the mouse:
        // with its start at 25 and a press at 40, the offset of 15 is taken off each later move.
        drag_offset_ = along - (horizontal_ ? thumb.left : thumb.top);
      } else {
        const int thumb_start = horizontal_ ? thumb.left : thumb.top;
        UserScrollTo(static_cast<long long>(value_) + (along < thumb_start ? -page : page));
      }
      // Scrolling runs outside code that may have destroyed the bar, so no member is touched
      // before this check.
      if (!self) return;
      Invalidate();
      break;
    }
    case EventType::kMouseMove:
      SetAutoHideShown(true);
      if (pushed_part_ == Part::kThumb) {
        const Rect thumb = ThumbRect();
        const long long free_len = horizontal_ ? track.width() - thumb.width() : track.height() - thumb.height();
        // A thumb that fills the track has nowhere to go, and the division below would be by zero.
        if (free_len > 0) {
          const long long moved = along - drag_offset_ - (horizontal_ ? track.left : track.top);
          // The reverse of the thumb placement: with 50 pixels free and a range of 100, a thumb
          // start 10 pixels into the track gives position 20. Dragging past either end gives a
          // value that UserScrollTo clamps.
          UserScrollTo(moved * range_ / free_len);
          if (!self) return;
        }
      } else if (pushed_part_ == Part::kNone) {
        // The hot part is followed only while nothing is held.
        const Part part = PartAt(event.mouse);
        if (part != hot_part_) {
          hot_part_ = part;
          Invalidate();
        }
      }
      break;
    case EventType::kButtonUp:
      if (pushed_part_ != Part::kNone) {
        pushed_part_ = Part::kNone;
        if (window_) window_->ReleaseCapture(this);
        // Moves did not update the hot part during the hold, so it is found again where the mouse
        // was released.
        hot_part_ = PartAt(event.mouse);
        Invalidate();
      }
      break;
    case EventType::kScrollWheel:
      // A bar of its own steps by lines; a scroll box's bar leaves the wheel to its box.
      if (!owned_ && event.wheel_delta != 0) {
        // One line per event whatever the size of the delta; a positive delta moves towards 0. The
        // event ends here and does not reach the base class.
        UserScrollTo(static_cast<long long>(value_) + (event.wheel_delta > 0 ? -line_size_ : line_size_));
        return;
      }
      break;
    case EventType::kMouseLeave:
      // Leaving during a drag changes nothing, so the held part keeps its look and the bar stays
      // shown.
      if (pushed_part_ == Part::kNone) {
        hot_part_ = Part::kNone;
        if (!owned_) SetAutoHideShown(false);
        Invalidate();
      }
      break;
    default:
      break;
  }
  Control::HandleEvent(event);
}

// A state whose image cannot be drawn falls back to the normal image, so a skin may supply just
// that one.
void ScrollBar::DrawPart(cairo_t* cr, StateImages& images, Part part, const Rect& where) {
  if (where.IsEmpty()) return;
  const std::string res = GetWindowResourcePath();
  if (DrawImageInPart(cr, images.For(GetPartState(part)), res, rect_, where)) return;
  DrawImageInPart(cr, images.normal, res, rect_, where);
}

void ScrollBar::PaintBkImage(cairo_t* cr) {
  Control::PaintBkImage(cr);
  // The background follows the bar as a whole: any part held or under the mouse counts.
  const ControlState s = !enabled_ ? ControlState::kDisabled
                         : pushed_part_ != Part::kNone ? ControlState::kPushed
                         : hot_part_ != Part::kNone    ? ControlState::kHot
                                                       : ControlState::kNormal;
  if (!DrawImageInPart(cr, bk_.For(s), GetWindowResourcePath(), rect_, rect_)) {
    DrawImageInPart(cr, bk_.normal, GetWindowResourcePath(), rect_, rect_);
  }
}

// Order matters here: the thumb is drawn over the buttons and the rail over the thumb.
void ScrollBar::PaintStatusImage(cairo_t* cr) {
  Control::PaintStatusImage(cr);
  DrawPart(cr, button1_, Part::kButton1, Button1Rect());
  DrawPart(cr, button2_, Part::kButton2, Button2Rect());
  const Rect thumb = ThumbRect();
  DrawPart(cr, thumb_, Part::kThumb, thumb);
  // The rail is centred on the thumb at the rail image's own size (held within the thumb).
  Image& rail = rail_.For(GetPartState(Part::kThumb)).empty() ? rail_.normal : rail_.For(GetPartState(Part::kThumb));
  // The image is loaded here because its own size is needed to centre it. No image means no rail.
  if (ImageData* data = rail.empty() ? nullptr : rail.Load(GetWindowResourcePath(), DeviceScaleOf(cr))) {
    const int w = std::min(data->width(), thumb.width()), h = std::min(data->height(), thumb.height());
    // An 8 by 8 rail on a thumb 16 wide and 60 high is inset by 4 and 26.
    const int l = thumb.left + (thumb.width() - w) / 2, t = thumb.top + (thumb.height() - h) / 2;
    DrawPart(cr, rail_, Part::kThumb, {l, t, l + w, t + h});
  }
}

}  // namespace ui
