/*
 * Wraps a layout box in a movable view: the content is measured, laid out in a rectangle shifted
 * by the scroll position and painted clipped to the view. ArrangeChildren settles view_, content_,
 * range_ and pos_, and PlaceContent then puts down the children and the bars from those four.
 * Wheel steps, bar drags and EnsureVisible end in SetScrollPos, which clamps and repeats only the
 * placing unless the layout is dirty. The bars are held apart from the child items, so window
 * changes, placing, painting and hit tests reach them by calls of their own.
 */
#include "skin/controls/scroll_box.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

constexpr int kWheelNotch = 120;

// A bar without a positive fixed size across its direction counts as 16 thick, so the room taken
// from the view and the bar's own rectangle agree.
int Thickness(const ScrollBar& bar) {
  const int t = bar.IsHorizontal() ? bar.GetFixedHeight() : bar.GetFixedWidth();
  return t > 0 ? t : 16;
}

// Sizes are summed as long long and narrowed only here, so many large children cannot overflow an
// int; negative sums, possible with negative margins, become 0.
int ToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, 0, 100LL * kMaxSkinLength)); }

}  // namespace

template <typename Layout>
ScrollBox<Layout>::ScrollBox() {
  // The wheel anywhere inside scrolls this box, and no box around it.
  this->AttachBubbledEvent(EventType::kScrollWheel, [this](EventArgs& e) {
    if (e.wheel_delta != 0) OnWheel(e.wheel_delta);
    return false;
  });
  // Auto-hiding bars show while the mouse is over the box.
  this->AttachBubbledEvent(EventType::kMouseMove, [this](EventArgs&) {
    ShowBars(true);
    return true;
  });
  this->AttachBubbledEvent(EventType::kMouseLeave, [this](EventArgs& e) {
    // Still inside when the pointer moved on to another control of this box; a leave towards the control that
    // sent it means the pointer left the window.
    Control* now = FindControlAt(e.mouse);
    if (!now || now == e.sender) ShowBars(false);
    return true;
  });
}

template <typename Layout>
ScrollBox<Layout>::~ScrollBox() = default;

template <typename Layout>
const AttributeTable& ScrollBox<Layout>::Attributes() {
  using namespace markup;
  using enum AttributeEffect;
  using S = ScrollBox<Layout>;
  static constexpr AttributeEntry kEntries[] = {
      Entry<S>("defaultdisplayscrollbar", [](S&, std::string_view) {}),  // accepted; no effect
      BoolEntry<&S::hold_end_>("holdend"),
      Entry<S>(
          "hscrollbar", [](S& s, std::string_view v) { s.EnableScrollBar(s.vbar_on_, ParseBool(v)); },
          [](const S& s) { return attribute_detail::Text(s.hbar_on_); }),
      Entry<S>("hscrollbarstyle",
               [](S& s, std::string_view v) {
                 // Enabling comes first because it creates the bar that the next line
                 // dereferences. A style therefore also switches the bar on, even after an earlier
                 // "hscrollbar" of false.
                 s.EnableScrollBar(s.vbar_on_, true);
                 s.hbar_->ApplyAttributeList(v);
               }),
      ClampedIntEntry<&S::hunit_, -kMaxSkinLength, kMaxSkinLength>("hscrollunit"),
      BoolEntry<&S::bar_float_>("scrollbarfloat", kRelayout),
      ClampedRectEntry<&S::bar_padding_, -kMaxSkinLength, kMaxSkinLength>("scrollbarpadding", kRelayout),
      Entry<S>(
          "vscrollbar", [](S& s, std::string_view v) { s.EnableScrollBar(ParseBool(v), s.hbar_on_); },
          [](const S& s) { return attribute_detail::Text(s.vbar_on_); }),
      Entry<S>("vscrollbarstyle",
               [](S& s, std::string_view v) {
                 s.EnableScrollBar(true, s.hbar_on_);
                 s.vbar_->ApplyAttributeList(v);
               }),
      ClampedIntEntry<&S::vunit_, -kMaxSkinLength, kMaxSkinLength>("vscrollunit"),
  };
  // The entries must stay in name order; one added out of place stops the build.
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Layout::Attributes());
  return kTable;
}

// The box owns the new bar; the returned pointer is only borrowed. A drag changes one axis and
// passes the other through from pos_.
template <typename Layout>
ScrollBar* ScrollBox<Layout>::MakeBar(bool horizontal) {
  auto bar = std::make_unique<ScrollBar>();
  bar->SetHorizontal(horizontal);
  bar->SetWindow(this->window_, this, true);
  bar->SetOnUserScroll([this, horizontal](int v) {
    SetScrollPos(horizontal ? Point{v, pos_.y} : Point{pos_.x, v});
  });
  ScrollBar* raw = bar.get();
  (horizontal ? hbar_ : vbar_) = std::move(bar);
  return raw;
}

// Bars are created on first use and kept when switched off, so their style survives. Other methods
// rely on the rule that a set vbar_on_ or hbar_on_ means the matching pointer is not null.
template <typename Layout>
void ScrollBox<Layout>::EnableScrollBar(bool vertical, bool horizontal) {
  if (vertical && !vbar_) MakeBar(false);
  if (horizontal && !hbar_) MakeBar(true);
  if (vbar_on_ == vertical && hbar_on_ == horizontal) return;
  vbar_on_ = vertical;
  hbar_on_ = horizontal;
  this->RelayoutSelf();
}

template <typename Layout>
void ScrollBox<Layout>::SetWindow(WindowHost* window, Box* parent, bool init) {
  Layout::SetWindow(window, parent, init);
  if (vbar_) vbar_->SetWindow(window, this, init);
  if (hbar_) hbar_->SetWindow(window, this, init);
}

// Takes the view size and returns the content size, both including the padding; the result is
// never smaller than the view. For a VBox without padding in a 200x100 view, three children 50
// high with a child margin of 5 give 150 + 10 = 160, so the content is 200x160.
template <typename Layout>
Size ScrollBox<Layout>::MeasureContent(Size view) {
  const Rect& pad = this->padding_;
  const int inner_w = std::max(0, view.cx - pad.left - pad.right);
  const int inner_h = std::max(0, view.cy - pad.top - pad.bottom);
  long long w = 0, h = 0;
  if constexpr (std::is_base_of_v<TileBox, Layout>) {
    h = this->ContentHeight(inner_w);
  } else {
    long long n = 0;
    for (auto& item : this->items_) {
      // Hidden and floating children add neither size nor a gap, which is why n is counted here
      // and not taken from the number of items.
      if (!item->IsOwnVisible() || item->IsFloat()) continue;
      const Rect& m = item->GetMargin();
      const Size s = Layout::ChildSize(item.get(), {0, 0});
      const long long cw = static_cast<long long>(s.cx) + m.left + m.right;
      const long long ch = static_cast<long long>(s.cy) + m.top + m.bottom;
      if constexpr (std::is_base_of_v<VBox, Layout>) {
        h += ch;
        w = std::max(w, cw);
      } else if constexpr (std::is_base_of_v<HBox, Layout>) {
        w += cw;
        h = std::max(h, ch);
      } else {
        w = std::max(w, cw);
        h = std::max(h, ch);
      }
      ++n;
    }
    // There is one gap fewer than there are children; without this test an empty box would
    // subtract a margin.
    if (n > 1) {
      if constexpr (std::is_base_of_v<VBox, Layout>) h += static_cast<long long>(this->child_margin_) * (n - 1);
      if constexpr (std::is_base_of_v<HBox, Layout>) w += static_cast<long long>(this->child_margin_) * (n - 1);
    }
  }
  // Across the flow the content keeps the view's size unless a horizontal bar lets it be wider.
  if constexpr (std::is_base_of_v<VBox, Layout> || std::is_base_of_v<TileBox, Layout>) {
    // A width of 0 loses to inner_w in the final max, so the content is exactly as wide as the
    // view and there is nothing to scroll across.
    if (!hbar_on_) w = 0;
  }
  if constexpr (std::is_base_of_v<HBox, Layout>) {
    if (!vbar_on_) h = 0;
  }
  return {ToInt(std::max<long long>(w, inner_w) + pad.left + pad.right),
          ToInt(std::max<long long>(h, inner_h) + pad.top + pad.bottom)};
}

template <typename Layout>
void ScrollBox<Layout>::ArrangeChildren(const Rect& rect) {
  // The view starts as the whole rectangle at each layout. Floating bars leave it so and lie over
  // the content.
  view_ = rect;
  content_ = MeasureContent({rect.width(), rect.height()});
  if (!bar_float_) {
    // Bars that are needed take their room from the view.
    if (vbar_on_ && content_.cy > view_.height()) {
      view_.right = std::max(view_.left, view_.right - Thickness(*vbar_) - bar_padding_.left - bar_padding_.right);
    }
    if (hbar_on_ && content_.cx > view_.width()) {
      view_.bottom = std::max(view_.top, view_.bottom - Thickness(*hbar_) - bar_padding_.top - bar_padding_.bottom);
    }
    // Measured again because the content follows the narrower view. With a 200 wide view and a 16
    // wide vertical bar the view is now 184; the old width of 200 would leave a false horizontal
    // range of 16.
    content_ = MeasureContent({view_.width(), view_.height()});
  }
  // The old range is needed to tell whether the view stood at its end before the content grew:
  // with an old range of 60, position 60 follows a new range of 90 to 90, while position 40 stays.
  const Size old_range = range_;
  range_ = {std::max(0, content_.cx - view_.width()), std::max(0, content_.cy - view_.height())};
  if (hold_end_) {
    // A view with nothing to scroll is at its end too: a list that starts short follows what is added.
    if (range_.cy > old_range.cy && pos_.y >= old_range.cy) pos_.y = range_.cy;
    if (range_.cx > old_range.cx && pos_.x >= old_range.cx) pos_.x = range_.cx;
  }
  // Content that shrank may leave the position past the new end; it is pulled back before anything
  // is placed.
  pos_ = {std::clamp(pos_.x, 0, range_.cx), std::clamp(pos_.y, 0, range_.cy)};
  PlaceContent();
}

template <typename Layout>
void ScrollBox<Layout>::PlaceContent() {
  // PlaceChild fills this list while the layout below runs, so it has to be empty first.
  laid_out_next_.clear();
  Layout::ArrangeChildren({view_.left - pos_.x, view_.top - pos_.y, view_.left - pos_.x + content_.cx,
                           view_.top - pos_.y + content_.cy});
  // Sorted because PlaceChild looks children up by binary search in the next pass. The pointers in
  // the list are only compared, never followed, so an entry for a removed child does no harm.
  std::sort(laid_out_next_.begin(), laid_out_next_.end());
  laid_out_.swap(laid_out_next_);
  PlaceBars(this->rect_);
}

// Saves work on long lists: a container whose layout may be deferred, and which is out of view now
// and was in the last pass, gets a new rectangle but its contents are not laid out.
template <typename Layout>
void ScrollBox<Layout>::PlaceChild(Control* child, const Rect& rect) {
  const bool in_view = !rect.Intersect(view_).IsEmpty();
  // A child that was in view is laid out once more as it leaves, so that nothing inside it stays behind where
  // the view shows; after that it moves by its own rectangle alone.
  if (in_view || !child->IsContainer() || !DefersLayoutOf(child) ||
      std::binary_search(laid_out_.begin(), laid_out_.end(), child)) {
    child->SetPos(rect);
    if (in_view) laid_out_next_.push_back(child);
    return;
  }
  // The contents still have their old positions, so the box is marked for layout when it comes
  // into view. Calling Control::SetPos by name bypasses the container's own SetPos, which would
  // lay them out now.
  static_cast<Box*>(child)->MarkLayoutDirty();
  child->Control::SetPos(rect, false);
}

// Bars sit at the edges of the whole box, not of the view. When both are active each stops short
// of the corner: in a 200x100 box with 16 thick bars and no bar padding, the vertical one ends at
// 84 and the horizontal one at 184.
template <typename Layout>
void ScrollBox<Layout>::PlaceBars(const Rect& rect) {
  const Rect& p = bar_padding_;
  const bool h_active = hbar_on_ && range_.cx > 0;
  if (vbar_) {
    const int t = Thickness(*vbar_);
    vbar_->SetPos({rect.right - p.right - t, rect.top + p.top, rect.right - p.right,
                   rect.bottom - p.bottom - (h_active ? Thickness(*hbar_) : 0)});
    vbar_->SetScrollRange(range_.cy);
    vbar_->SetScrollPos(pos_.y);
    vbar_->SetPageLength(view_.height());
  }
  if (hbar_) {
    const int t = Thickness(*hbar_);
    const bool v_active = vbar_on_ && range_.cy > 0;
    hbar_->SetPos({rect.left + p.left, rect.bottom - p.bottom - t,
                   rect.right - p.right - (v_active ? Thickness(*vbar_) : 0), rect.bottom - p.bottom});
    hbar_->SetScrollRange(range_.cx);
    hbar_->SetScrollPos(pos_.x);
    hbar_->SetPageLength(view_.width());
  }
}

// Any position may be passed, as it is clamped first. If that leaves it unchanged, there is no
// layout, repaint or event; otherwise the event goes out after the children have moved, so
// handlers see the new positions.
template <typename Layout>
void ScrollBox<Layout>::SetScrollPos(Point pos) {
  pos = {std::clamp(pos.x, 0, range_.cx), std::clamp(pos.y, 0, range_.cy)};
  if (pos == pos_) return;
  pos_ = pos;
  // Nothing changed size since the last layout: the content only moves, measured as it was.
  if (this->IsLayoutDirty()) {
    ArrangeChildren(this->rect_);
  } else {
    PlaceContent();
  }
  this->Invalidate();
  this->SendEvent(EventType::kScrollChange);
}

template <typename Layout>
void ScrollBox<Layout>::ScrollByWheel(int delta) {
  // Less than one notch counts as a full one, and so would a delta of 0, so callers must filter
  // that out. A delta of -240 is two notches forward: with a unit of 30, position 50 and range
  // 100, the sum of 110 is clamped to 100. A negative unit reverses the direction.
  const long long notches = std::clamp<long long>(std::llabs(static_cast<long long>(delta)) / kWheelNotch, 1, 100);
  const long long dir = delta > 0 ? -1 : 1;
  auto moved = [&](int from, int unit, int range) {
    return static_cast<int>(std::clamp<long long>(from + dir * notches * unit, 0, range));
  };
  // Vertical first; a box that only scrolls across takes the wheel across.
  if (range_.cy > 0 || range_.cx == 0) {
    SetScrollPos({pos_.x, moved(pos_.y, vunit_, range_.cy)});
  } else {
    SetScrollPos({moved(pos_.x, hunit_, range_.cx), pos_.y});
  }
}

// The rectangle is in the same coordinates as view_, with the current scroll already applied. For
// a view of 0 to 100, 120 to 150 shifts by min(50, 120) = 50, while 120 to 300 shifts by min(200,
// 120) = 120 to show its start.
template <typename Layout>
void ScrollBox<Layout>::EnsureVisible(const Rect& r) {
  // The least move that brings the rectangle in; one larger than the view shows its start.
  auto shift = [](int start, int end, int view_start, int view_end) {
    if (start < view_start) return start - view_start;
    if (end > view_end) return std::min(end - view_end, start - view_start);
    return 0;
  };
  SetScrollPos({pos_.x + shift(r.left, r.right, view_.left, view_.right),
                pos_.y + shift(r.top, r.bottom, view_.top, view_.bottom)});
}

template <typename Layout>
void ScrollBox<Layout>::ShowBars(bool shown) {
  if (vbar_ && vbar_on_) vbar_->SetAutoHideShown(shown);
  if (hbar_ && hbar_on_) hbar_->SetAutoHideShown(shown);
}

template <typename Layout>
void ScrollBox<Layout>::PaintChildren(cairo_t* cr, const Rect& dirty) {
  const Rect clip = dirty.Intersect(view_);
  if (!clip.IsEmpty()) {
    // The clip is undone before the bars are painted, since they may lie outside the view;
    // painting them last keeps floating bars above the children.
    cairo_save(cr);
    cairo_rectangle(cr, view_.left, view_.top, view_.width(), view_.height());
    cairo_clip(cr);
    Layout::PaintChildren(cr, clip);
    cairo_restore(cr);
  }
  if (vbar_ && vbar_on_) vbar_->Paint(cr, dirty);
  if (hbar_ && hbar_on_) hbar_->Paint(cr, dirty);
}

template <typename Layout>
Control* ScrollBox<Layout>::FindControlAt(Point pt) {
  if (!this->IsVisible()) return nullptr;
  if (!this->rect_.Offset(this->render_offset_.x, this->render_offset_.y).Contains(pt)) return nullptr;
  // Bars are asked before the children because a floating bar covers them and must get the mouse
  // first.
  if (this->mouse_child_) {
    if (hbar_ && hbar_on_) {
      if (Control* hit = hbar_->FindControlAt(pt)) return hit;
    }
    if (vbar_ && vbar_on_) {
      if (Control* hit = vbar_->FindControlAt(pt)) return hit;
    }
  }
  // Children scrolled out of the view cannot be hit.
  if (!view_.Contains(pt)) return this->mouse_enabled_ ? this : nullptr;
  return Layout::FindControlAt(pt);
}

// The template bodies are in this source file, so a scroll box over another layout needs its own
// line here to link, and a branch in MeasureContent if it does not stack children on top of each
// other.
template class ScrollBox<Box>;
template class ScrollBox<HBox>;
template class ScrollBox<VBox>;
template class ScrollBox<TileBox>;

}  // namespace ui
