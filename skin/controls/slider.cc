/*
 * Converts between a value and a place on the bar in both directions: ThumbRect turns the current
 * fraction into a thumb position, and ValueAt turns a mouse point back into a value. Mouse, wheel
 * and keys all end in ChangeValueByUser, which clamps before it calls SetValue. That call can run
 * handlers that destroy the slider, so HandleEvent holds a weak pointer and checks it before
 * touching members again. A press starts a drag that keeps the mouse captured until the release.
 */
#include "skin/controls/slider.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <cmath>

#include "skin/markup/values.h"
#include "skin/core/part_image.h"
#include "skin/core/window_host.h"

namespace ui {

Slider::Slider() = default;

const AttributeTable& Slider::Attributes() {
  using enum AttributeEffect;
  using enum ControlState;
  using S = Slider;
  static constexpr AttributeEntry kEntries[] = {
      ClampedRectEntry<&S::bar_padding_, -kMaxSkinLength, kMaxSkinLength>("progressbarpadding", kRepaint),
      IntEntry<&S::step_>("step"),
      StateEntry<&S::thumb_images_, kDisabled>("thumbdisabledimage", kRepaint),
      StateEntry<&S::thumb_images_, kHot>("thumbhotimage", kRepaint),
      StateEntry<&S::thumb_images_, kNormal>("thumbnormalimage", kRepaint),
      StateEntry<&S::thumb_images_, kPushed>("thumbpushedimage", kRepaint),
      Entry<S>(
          "thumbsize",
          [](S& s, std::string_view v) {
            // Text that does not parse as a size leaves the thumb as it was.
            if (auto size = markup::ParseSize(v)) s.thumb_size_ = {ClampLength(size->cx), ClampLength(size->cy)};
          },
          [](const S& s) { return attribute_detail::Text(s.thumb_size_); }, kRepaint),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Progress::Attributes());
  return kTable;
}

Rect Slider::BarRect() const {
  return {rect_.left + bar_padding_.left, rect_.top + bar_padding_.top, rect_.right - bar_padding_.right,
          rect_.bottom - bar_padding_.bottom};
}

// The thumb is centred on the point the fraction gives. For a bar from 10 to 110, a fraction of
// 0.25 puts the centre at 35, and a thumb 10 wide runs from 30 to 40. At either end half the thumb
// reaches past the bar, so padding of that much keeps it inside the control.
Rect Slider::ThumbRect() const {
  const Rect bar = BarRect();
  const double f = Fraction();
  int cx, cy;
  if (horizontal_) {
    cx = bar.left + static_cast<int>(std::lround(bar.width() * f));
    cy = (rect_.top + rect_.bottom) / 2;
  } else {
    // Across the direction of travel the thumb is centred on the whole control, not on the padded
    // bar.
    cx = (rect_.left + rect_.right) / 2;
    // A vertical slider grows upwards, so the fraction is measured from the bottom; ValueAt does
    // the same.
    cy = bar.bottom - static_cast<int>(std::lround(bar.height() * f));
  }
  const int left = cx - thumb_size_.cx / 2, top = cy - thumb_size_.cy / 2;
  return {left, top, left + thumb_size_.cx, top + thumb_size_.cy};
}

// The fraction is clamped, so points beyond the bar give its end values, and a bar without length
// gives the minimum. With 20 to 60 on a bar 100 wide, a point 25 pixels in gives 20 + 40 * 0.25 =
// 30.
int Slider::ValueAt(Point pt) const {
  const Rect bar = BarRect();
  double f = 0;
  if (horizontal_) {
    f = bar.width() > 0 ? static_cast<double>(pt.x - bar.left) / bar.width() : 0;
  } else {
    f = bar.height() > 0 ? static_cast<double>(bar.bottom - pt.y) / bar.height() : 0;
  }
  f = std::clamp(f, 0.0, 1.0);
  // Subtracting as doubles avoids integer overflow for far-apart limits. A maximum below the
  // minimum counts as no span.
  const double span = std::max(0.0, static_cast<double>(max_) - min_);
  return static_cast<int>(std::lround(min_ + span * f));
}

void Slider::ChangeValueByUser(long long v) {
  // The limits are sorted because std::clamp needs them in order, even when the minimum is set
  // above the maximum.
  const int lo = std::min(min_, max_), hi = std::max(min_, max_);
  const int clamped = static_cast<int>(std::clamp<long long>(v, lo, hi));
  if (clamped == value_) return;
  SetValue(clamped);  // raises "valuechange"
}

// Returns true for a key it knows even when the value is already at its limit, so the key still
// counts as used. The step is widened so that adding it cannot overflow.
bool Slider::KeyMovesValue(unsigned key) {
  const long long step = step_;
  switch (key) {
    case GDK_KEY_Left:
    case GDK_KEY_KP_Left:
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down:
      ChangeValueByUser(value_ - step);
      return true;
    case GDK_KEY_Right:
    case GDK_KEY_KP_Right:
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up:
      ChangeValueByUser(value_ + step);
      return true;
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      ChangeValueByUser(min_);
      return true;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      ChangeValueByUser(max_);
      return true;
    default:
      return false;
  }
}

void Slider::ReleaseImages() {
  Progress::ReleaseImages();
  // Each thumb state has to be listed here, or its image would stay loaded.
  for (Image* image : {&thumb_images_.normal, &thumb_images_.hot, &thumb_images_.pushed, &thumb_images_.disabled}) {
    image->Release();
  }
}

void Slider::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  if (!enabled_) {
    Progress::HandleEvent(event);
    return;
  }
  auto self = base::MakeWeakPtr(this);
  switch (event.type) {
    case EventType::kButtonDown:
    case EventType::kDoubleClick:
      // A press anywhere on the slider starts a drag, not just one on the thumb. State and capture
      // are set before the value changes, because the slider may be gone afterwards.
      dragging_ = true;
      thumb_state_ = ControlState::kPushed;
      if (window_) window_->SetCapture(this);
      ChangeValueByUser(ValueAt(event.mouse));
      if (!self) return;
      Invalidate();
      break;
    case EventType::kMouseMove:
      if (dragging_) {
        ChangeValueByUser(ValueAt(event.mouse));
        if (!self) return;
      } else {
        const ControlState s = ThumbRect().Contains(event.mouse) ? ControlState::kHot : ControlState::kNormal;
        if (s != thumb_state_) {
          thumb_state_ = s;
          Invalidate();
        }
      }
      break;
    case EventType::kButtonUp:
      if (dragging_) {
        dragging_ = false;
        if (window_) window_->ReleaseCapture(this);
        thumb_state_ = ThumbRect().Contains(event.mouse) ? ControlState::kHot : ControlState::kNormal;
        Invalidate();
      }
      break;
    case EventType::kMouseLeave:
      // During a drag the thumb keeps its pushed look even when the mouse is outside.
      if (!dragging_ && thumb_state_ != ControlState::kNormal) {
        thumb_state_ = ControlState::kNormal;
        Invalidate();
      }
      break;
    case EventType::kKeyDown:
      if (KeyMovesValue(event.key)) {
        // Taken here: the slider's own handlers see the key, a list around it does not move as well.
        if (self) FireOwnHandlers(event);
        return;
      }
      break;
    case EventType::kScrollWheel:
      // The slider takes the wheel itself: a list around it does not scroll as well.
      if (event.wheel_delta != 0) {
        // A positive delta raises the value.
        const long long step = event.wheel_delta > 0 ? step_ : -static_cast<long long>(step_);
        ChangeValueByUser(value_ + step);
      }
      return;
    default:
      break;
  }
  Progress::HandleEvent(event);
}

void Slider::PaintStatusImage(cairo_t* cr) {
  Progress::PaintStatusImage(cr);
  const ControlState s = !enabled_ ? ControlState::kDisabled : thumb_state_;
  const Rect thumb = ThumbRect();
  const std::string res = GetWindowResourcePath();
  // When the state's own image cannot be drawn, the normal one is used instead.
  if (DrawImageInPart(cr, thumb_images_.For(s), res, rect_, thumb)) return;
  DrawImageInPart(cr, thumb_images_.normal, res, rect_, thumb);
}

}  // namespace ui
