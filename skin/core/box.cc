/*
 * Containers own their child controls, give them rectangles and pass painting, hit testing and
 * visibility down the tree. SetPos takes a new rectangle and calls the virtual ArrangeChildren: a
 * plain box lays its children over one another, while rows and columns share ArrangeFlow, which
 * measures with ChildSize and splits the length with DistributeLength. EstimateSize works the
 * other way, from the children up to an automatic parent. The tab container keeps one child
 * selected and can slide between two with an Animation.
 */
#include "skin/core/box.h"

#include <algorithm>

#include "skin/core/animation.h"
#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {
namespace {

// The minimum is applied last, so it wins when the limits cross: 5 held to a minimum of 20 and a
// maximum of 10 gives 20.
int Clamp(int v, int min_v, int max_v) {
  v = std::min(v, max_v);
  return std::max(v, min_v);
}

int MinOf(int min_v) { return std::max(min_v, 0); }

// Positions and sizes stay far inside the range of int, whatever a skin asks for.
constexpr long long kMaxCoordinate = 1000000000;
// The bounds leave room for a subtraction: the width between the two extremes is 2,000,000,000,
// still below the int limit of 2,147,483,647.
int ToInt(long long v) { return static_cast<int>(std::clamp(v, -kMaxCoordinate, kMaxCoordinate)); }

}  // namespace

// Splits `total` among items in order. A negative entry in `fixed` marks a stretch item, and `min`
// and `max` are read for those alone. Fixed lengths are not shrunk when they exceed `total`, so
// the results can add up to more than it.
std::vector<int> DistributeLength(int total, const std::vector<int>& fixed, const std::vector<int>& min,
                                  const std::vector<int>& max) {
  const size_t n = fixed.size();
  std::vector<int> out(n, 0);
  std::vector<bool> settled(n, false);
  // 64-bit sums: a skin may hold many children of large sizes.
  long long remaining = total;
  long long open = 0;
  for (size_t i = 0; i < n; ++i) {
    if (fixed[i] >= 0) {
      out[i] = fixed[i];
      settled[i] = true;
      remaining -= fixed[i];
    } else {
      ++open;
    }
  }
  // Stretch items share what is left; an item that its limits stop takes its limit and leaves the rest to the
  // others, until every share respects its item's limits.
  bool changed = true;
  while (open > 0 && changed) {
    changed = false;
    // With a total of 100, a fixed 30 and two stretch items, the first with a maximum of 20, the
    // share is 70 / 2 = 35. The first settles at 20, and the next pass offers the second 50.
    const int share = ToInt(std::max(remaining, 0LL) / open);
    for (size_t i = 0; i < n; ++i) {
      if (settled[i]) continue;
      const int limited = Clamp(share, MinOf(min[i]), std::max(max[i], MinOf(min[i])));
      if (limited != share) {
        out[i] = limited;
        settled[i] = true;
        remaining -= limited;
        --open;
        changed = true;
        // One item settles per pass, because its limit changes the share that the others must be
        // tested against.
        break;
      }
    }
  }
  if (open > 0) {
    const long long space = std::max(remaining, 0LL);
    const long long share = space / open;
    // The division can leave a few pixels over: 100 among three items is 33 each with 1 extra,
    // giving 34, 33, 33.
    long long extra = space - share * open;
    for (size_t i = 0; i < n; ++i) {
      if (settled[i]) continue;
      // Leftover pixels go one each to the first stretch items.
      out[i] = ToInt(share + (extra > 0 ? 1 : 0));
      if (extra > 0) --extra;
    }
  }
  return out;
}

// ---- Box ----

Box::Box() = default;

Box::~Box() {
  // Children go first, while this box is still whole.
  auto items = std::move(items_);
  items.clear();
}

void Box::SetWindow(WindowHost* window, Box* parent, bool init) {
  Control::SetWindow(window, parent, init);
  for (auto& item : items_) item->SetWindow(window, this, init);
}

// An unchanged rectangle is skipped only while the layout is clean; with layout_dirty_ set, the
// children are arranged again though the box has not moved.
void Box::SetPos(Rect rect, bool need_invalidate) {
  if (rect == rect_ && !layout_dirty_) {
    need_parent_layout_ = false;
    return;
  }
  Control::SetPos(rect, need_invalidate);
  // Cleared before arranging, so that a flag set again while the children are being placed is not
  // wiped out.
  layout_dirty_ = false;
  ArrangeChildren(rect);
}

void Box::SetVisible(bool visible) {
  Control::SetVisible(visible);
  // Read after the base call: the children follow the state that results, not the argument.
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void Box::SetInternVisible(bool visible) {
  Control::SetInternVisible(visible);
  for (auto& item : items_) item->SetInternVisible(IsVisible());
}

void Box::SetEnabled(bool enabled) { Control::SetEnabled(enabled); }

const AttributeTable& Box::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      IntEntry<&Box::SetChildMargin, &Box::child_margin_>("childmargin"),
      BoolEntry<&Box::SetMouseChildEnabled, &Box::IsMouseChildEnabled>("mousechild"),
      RectEntry<&Box::SetPadding, &Box::padding_>("padding", AttributeEffect::kNativePlacement),
  };
  // Lookup halves the table, so an entry out of order could be missed; a new attribute must go in
  // at its sorted place.
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Control::Attributes());
  return kTable;
}

void Box::SetPadding(const Rect& padding_in) {
  const Rect padding = ClampLength(padding_in);
  if (padding_ == padding) return;
  padding_ = padding;
  RelayoutSelf();
}

void Box::SetChildMargin(int margin) {
  margin = ClampLength(margin);
  if (child_margin_ == margin) return;
  child_margin_ = margin;
  RelayoutSelf();
}

void Box::OnDisplayScaleChanged() {
  Control::OnDisplayScaleChanged();
  for (auto& item : items_) item->OnDisplayScaleChanged();
}

void Box::ReleaseImages() {
  Control::ReleaseImages();
  for (auto& item : items_) item->ReleaseImages();
}

void Box::PaintChildren(cairo_t* cr, const Rect& dirty) {
  for (auto& item : items_) {
    if (!item->IsVisible()) continue;
    // Children may draw outside their own rectangle only through a render offset; the clip keeps it in the box.
    if (item->render_offset_ == Point{} && item->GetPos().Intersect(dirty).IsEmpty()) continue;
    item->Paint(cr, dirty);
  }
}

void Box::Paint(cairo_t* cr, const Rect& dirty) { Control::Paint(cr, dirty); }

Rect Box::PaddedRect(const Rect& rect) const {
  return {rect.left + padding_.left, rect.top + padding_.top, rect.right - padding_.right,
          rect.bottom - padding_.bottom};
}

// Each axis is settled by itself: a length of zero or more is used as given, an automatic one is
// estimated, and a stretch one takes all of `avail`. The limits come after, so with 200 available
// a stretch child with a maximum of 120 gets 120, and one with a minimum of 250 gets 250 and
// overflows.
Size Box::ChildSize(Control* child, Size avail) {
  const int fw = child->GetFixedWidth(), fh = child->GetFixedHeight();
  Size est;
  if (fw == kLengthAuto || fh == kLengthAuto) est = child->EstimateSize(avail);
  int w = fw >= 0 ? fw : fw == kLengthAuto ? est.cx : avail.cx;
  int h = fh >= 0 ? fh : fh == kLengthAuto ? est.cy : avail.cy;
  w = Clamp(w, MinOf(child->GetMinWidth()), std::max(child->GetMaxWidth(), MinOf(child->GetMinWidth())));
  h = Clamp(h, MinOf(child->GetMinHeight()), std::max(child->GetMaxHeight(), MinOf(child->GetMinHeight())));
  return {std::max(w, 0), std::max(h, 0)};
}

// Margins are taken off here. In an area from 0 to 100 with side margins of 10, a child 30 wide
// starts at 10 when left-aligned, at 10 + (80 - 30) / 2 = 35 when centred and at 100 - 10 - 30 =
// 60 on the right.
void Box::PlaceInArea(Control* child, const Rect& area) {
  const Rect& m = child->GetMargin();
  const Size avail{std::max(0, area.width() - m.left - m.right), std::max(0, area.height() - m.top - m.bottom)};
  const Size size = ChildSize(child, avail);
  int x = area.left + m.left;
  if (child->GetHorAlign() == HorAlign::kCenter) {
    x = area.left + m.left + (avail.cx - size.cx) / 2;
  } else if (child->GetHorAlign() == HorAlign::kRight) {
    x = area.right - m.right - size.cx;
  }
  int y = area.top + m.top;
  if (child->GetVerAlign() == VerAlign::kCenter) {
    y = area.top + m.top + (avail.cy - size.cy) / 2;
  } else if (child->GetVerAlign() == VerAlign::kBottom) {
    y = area.bottom - m.bottom - size.cy;
  }
  PlaceChild(child, {x, y, x + size.cx, y + size.cy});
}

void Box::ArrangeFloat(Control* child, const Rect& area) { PlaceInArea(child, area); }

void Box::ArrangeChildren(const Rect& rect) {
  const Rect area = PaddedRect(rect);
  for (auto& item : items_) {
    if (item->IsOwnVisible()) PlaceInArea(item.get(), area);
  }
}

Size Box::EstimateSize(Size available) {
  Size own = Control::EstimateSize(available);
  if (fixed_width_ >= 0 && fixed_height_ >= 0) return own;
  const Size inner{std::max(0, available.cx - padding_.left - padding_.right),
                   std::max(0, available.cy - padding_.top - padding_.bottom)};
  int w = 0, h = 0;
  for (auto& item : items_) {
    if (!item->IsOwnVisible()) continue;
    const Rect& m = item->GetMargin();
    // Measured with nothing available, a stretch child adds just its minimum length and margins,
    // so it does not blow up an automatic box.
    const Size s = ChildSize(item.get(), {0, 0});
    (void)inner;
    w = std::max(w, s.cx + m.left + m.right);
    h = std::max(h, s.cy + m.top + m.bottom);
  }
  // A fixed axis keeps what Control::EstimateSize gave; the other becomes the largest child with
  // its margins, plus the padding.
  if (fixed_width_ < 0) own.cx = w + padding_.left + padding_.right;
  if (fixed_height_ < 0) own.cy = h + padding_.top + padding_.bottom;
  return own;
}

// Null lets the point fall through: a parent's loop goes on to the controls below. With
// mouse_child_ off the children are not asked, and the box takes the hit for its whole area if
// mouse_enabled_ is set.
Control* Box::FindControlAt(Point pt) {
  if (!IsVisible()) return nullptr;
  if (!rect_.Offset(render_offset_.x, render_offset_.y).Contains(pt)) return nullptr;
  if (mouse_child_) {
    // Last painted is on top.
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      if (Control* hit = (*it)->FindControlAt(pt)) return hit;
    }
  }
  return mouse_enabled_ ? this : nullptr;
}

bool Box::Add(std::unique_ptr<Control> control) {
  return AddAt(std::move(control), items_.size());
}

// Takes ownership; an index past the end appends. The child is in the list and has its window and
// visibility before OnChildAdded runs, because an override may look up its index, as TabBox does.
bool Box::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!control || control.get() == this) return false;
  Control* raw = control.get();
  items_.insert(items_.begin() + static_cast<ptrdiff_t>(std::min(index, items_.size())), std::move(control));
  raw->SetWindow(window_, this, true);
  raw->SetInternVisible(IsVisible());
  OnChildAdded(raw);
  RelayoutSelf();
  return true;
}

void Box::OnChildAdded(Control*) {}

// The released owner dies at the end of this function, so after a return of true `control` points
// to nothing live.
bool Box::Remove(Control* control) {
  auto owned = Release(control);
  return owned != nullptr;
}

// Hands a direct child over to the caller; a control deeper in the tree gives null and changes
// nothing.
std::unique_ptr<Control> Box::Release(Control* control) {
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->get() == control) {
      control->Invalidate();
      std::unique_ptr<Control> owned = std::move(*it);
      items_.erase(it);
      RelayoutSelf();
      return owned;
    }
  }
  return nullptr;
}

void Box::RemoveAll() {
  Invalidate();
  // Moved out first, so that a child's destructor that reaches back into this box finds an empty
  // list.
  auto items = std::move(items_);
  items_.clear();
  items.clear();
  RelayoutSelf();
}

int Box::GetItemIndex(const Control* control) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == control) return static_cast<int>(i);
  }
  return -1;
}

// Visits a control before its own children and stops as soon as `f` returns true, which is then
// also the result. `f` must not add or remove children, since the lists are walked in place.
bool Box::ForEachDescendant(const std::function<bool(Control*)>& f) const {
  for (auto& item : items_) {
    if (f(item.get())) return true;
    if (item->IsContainer() && static_cast<Box*>(item.get())->ForEachDescendant(f)) return true;
  }
  return false;
}

Control* Box::FindSubControl(const std::string& name) const {
  Control* found = nullptr;
  ForEachDescendant([&](Control* c) {
    if (c->GetName() == name) {
      found = c;
      return true;
    }
    return false;
  });
  return found;
}

void Box::AttachBubbledEvent(EventType type, EventHandler handler) {
  if (handler) bubbled_handlers_[type].push_back(std::move(handler));
}

void Box::AttachXmlBubbledEvent(EventType type, EventHandler handler) {
  if (handler) xml_bubbled_handlers_[type].push_back(std::move(handler));
}

// Runs the handlers in `bubbled_handlers_`, those for the event's type before those for kAll, and
// then the XML ones in the same order. One of the first group ends the run by returning false; the
// result of an XML handler is ignored. False also comes back when a handler destroyed the box.
bool Box::FireBubbledHandlers(EventArgs& args) {
  auto self = base::MakeWeakPtr(this);
  for (EventType t : {args.type, EventType::kAll}) {
    if (t == EventType::kAll && args.type == EventType::kAll) break;
    auto it = bubbled_handlers_.find(t);
    if (it == bubbled_handlers_.end()) continue;
    // A copy, since a handler may attach another one, growing the vector under the loop, or
    // destroy the box that holds it.
    const auto list = it->second;
    for (const auto& h : list) {
      const bool go_on = h(args);
      if (!self || !go_on) return false;
    }
  }
  for (EventType t : {args.type, EventType::kAll}) {
    if (t == EventType::kAll && args.type == EventType::kAll) break;
    auto it = xml_bubbled_handlers_.find(t);
    if (it == xml_bubbled_handlers_.end()) continue;
    const auto list = it->second;
    for (const auto& h : list) {
      h(args);
      if (!self) return false;
    }
  }
  return true;
}

// ---- HBox / VBox ----

namespace {

// The two axes of a flow layout: `main` runs along the flow (x in an HBox, y in a VBox), `cross` across it.
struct FlowAxis {
  bool horizontal;

  int Main(Size s) const { return horizontal ? s.cx : s.cy; }
  int Cross(Size s) const { return horizontal ? s.cy : s.cx; }
  Size MakeSize(int main, int cross) const { return horizontal ? Size{main, cross} : Size{cross, main}; }
  int MainLength(const Rect& r) const { return horizontal ? r.width() : r.height(); }
  int CrossLength(const Rect& r) const { return horizontal ? r.height() : r.width(); }
  int MainStart(const Rect& r) const { return horizontal ? r.left : r.top; }
  int CrossStart(const Rect& r) const { return horizontal ? r.top : r.left; }
  int CrossEnd(const Rect& r) const { return horizontal ? r.bottom : r.right; }
  // A margin's two sides along each axis.
  int MainBefore(const Rect& m) const { return horizontal ? m.left : m.top; }
  int MainAfter(const Rect& m) const { return horizontal ? m.right : m.bottom; }
  int CrossBefore(const Rect& m) const { return horizontal ? m.top : m.left; }
  int CrossAfter(const Rect& m) const { return horizontal ? m.bottom : m.right; }
  // Turns flow coordinates back into x and y: 10 to 40 along and 5 to 25 across is {10, 5, 40, 25}
  // in a row and {5, 10, 25, 40} in a column.
  Rect MakeRect(long long main0, int cross0, long long main1, long long cross1) const {
    return horizontal ? Rect{ToInt(main0), cross0, ToInt(main1), ToInt(cross1)}
                      : Rect{cross0, ToInt(main0), ToInt(cross1), ToInt(main1)};
  }

  bool Stretches(const Control& c) const {
    return (horizontal ? c.GetFixedWidth() : c.GetFixedHeight()) == kLengthStretch;
  }
  int MinOf(const Control& c) const { return horizontal ? c.GetMinWidth() : c.GetMinHeight(); }
  int MaxOf(const Control& c) const { return horizontal ? c.GetMaxWidth() : c.GetMaxHeight(); }
  // Where a child sits across the flow: 0 at the start, 1 centred, 2 at the end.
  int CrossAlign(const Control& c) const {
    if (horizontal) {
      return c.GetVerAlign() == VerAlign::kCenter ? 1 : c.GetVerAlign() == VerAlign::kBottom ? 2 : 0;
    }
    return c.GetHorAlign() == HorAlign::kCenter ? 1 : c.GetHorAlign() == HorAlign::kRight ? 2 : 0;
  }
};

}  // namespace

// Floats are placed on their own and take no room. For the others, the first pass collects lengths
// along the flow, DistributeLength settles them, and the second pass finds size and place across.
void Box::ArrangeFlow(const Rect& rect, bool horizontal) {
  const FlowAxis axis{horizontal};
  const Rect area = PaddedRect(rect);
  std::vector<Control*> flow;
  for (auto& item : items_) {
    if (!item->IsOwnVisible()) continue;
    if (item->IsFloat()) {
      ArrangeFloat(item.get(), area);
    } else {
      flow.push_back(item.get());
    }
  }
  if (flow.empty()) return;
  // Room for the children themselves: a width of 300 with three children and a child margin of 10
  // starts at 280, and side margins of 5 on each child bring it to 250.
  long long total =
      axis.MainLength(area) - static_cast<long long>(child_margin_) * static_cast<long long>(flow.size() - 1);
  std::vector<int> fixed, mins, maxs;
  for (Control* c : flow) {
    const Rect& m = c->GetMargin();
    total -= static_cast<long long>(axis.MainBefore(m)) + axis.MainAfter(m);
    const Size avail = axis.MakeSize(std::max(0, axis.MainLength(area)),
                                     std::max(0, axis.CrossLength(area) - axis.CrossBefore(m) - axis.CrossAfter(m)));
    // -1 marks a stretch child for DistributeLength; the others have their limits applied by
    // ChildSize already.
    fixed.push_back(axis.Stretches(*c) ? -1 : axis.Main(ChildSize(c, avail)));
    mins.push_back(axis.MinOf(*c));
    maxs.push_back(axis.MaxOf(*c));
  }
  const std::vector<int> lengths = DistributeLength(ToInt(total), fixed, mins, maxs);
  long long along = axis.MainStart(area);
  for (size_t i = 0; i < flow.size(); ++i) {
    Control* c = flow[i];
    const Rect& m = c->GetMargin();
    const int cross_avail = std::max(0, axis.CrossLength(area) - axis.CrossBefore(m) - axis.CrossAfter(m));
    // Measured again with the final length, because the size across can depend on it, as with text
    // that wraps.
    const int cross_size = axis.Cross(ChildSize(c, axis.MakeSize(lengths[i], cross_avail)));
    int cross = axis.CrossStart(area) + axis.CrossBefore(m);
    switch (axis.CrossAlign(*c)) {
      case 1: cross += (cross_avail - cross_size) / 2; break;
      case 2: cross = axis.CrossEnd(area) - axis.CrossAfter(m) - cross_size; break;
      default: break;
    }
    along += axis.MainBefore(m);
    PlaceChild(c, axis.MakeRect(along, cross, along + lengths[i], static_cast<long long>(cross) + cross_size));
    // From 0, a child 30 long with margins of 5 covers 5 to 35; with a child margin of 10 the next
    // one's space begins at 50.
    along += static_cast<long long>(lengths[i]) + axis.MainAfter(m) + child_margin_;
  }
}

Size Box::EstimateFlowSize(Size available, bool horizontal) {
  Size own = Control::EstimateSize(available);
  if (fixed_width_ >= 0 && fixed_height_ >= 0) return own;
  long long along = 0, across = 0, n = 0;
  for (auto& item : items_) {
    if (!item->IsOwnVisible() || item->IsFloat()) continue;
    const Rect& m = item->GetMargin();
    const Size s = ChildSize(item.get(), {0, 0});
    const long long width = static_cast<long long>(s.cx) + m.left + m.right;
    const long long height = static_cast<long long>(s.cy) + m.top + m.bottom;
    along += horizontal ? width : height;
    across = std::max(across, horizontal ? height : width);
    ++n;
  }
  // Gaps lie between children, one fewer than there are children: lengths of 40 and 60 with a
  // child margin of 10 give 110.
  if (n > 1) along += static_cast<long long>(child_margin_) * (n - 1);
  const long long w = horizontal ? along : across;
  const long long h = horizontal ? across : along;
  if (fixed_width_ < 0) own.cx = ToInt(w + padding_.left + padding_.right);
  if (fixed_height_ < 0) own.cy = ToInt(h + padding_.top + padding_.bottom);
  return own;
}

void HBox::ArrangeChildren(const Rect& rect) { ArrangeFlow(rect, true); }
Size HBox::EstimateSize(Size available) { return EstimateFlowSize(available, true); }

void VBox::ArrangeChildren(const Rect& rect) { ArrangeFlow(rect, false); }
Size VBox::EstimateSize(Size available) { return EstimateFlowSize(available, false); }

// ---- TabBox ----

namespace {
constexpr int kSwitchMs = 250;
}  // namespace

TabBox::TabBox() = default;

// Stop is used because Finish would call the step and done callbacks, which set offset, alpha and
// visibility on the children.
TabBox::~TabBox() {
  // The children go with the box; nothing of the switch may touch them from here on.
  if (switch_animation_) switch_animation_->Stop();
  sliding_.clear();
}

const AttributeTable& TabBox::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      BoolEntry<&TabBox::fade_switch_>("fadeswitch"),
      {"selectedid",
       [](Control& c, std::string_view v) {
         auto& tab = static_cast<TabBox&>(c);
         const int index = markup::ParseInt(v);
         // An index without a child is stored as it is, so the attribute can be set before the
         // children are added: with 2 stored, OnChildAdded hides the children added at 0 and 1 and
         // leaves the one at 2 alone.
         if (index >= 0 && static_cast<size_t>(index) < tab.items_.size()) {
           tab.SelectItem(index);
         } else {
           tab.cur_sel_ = index;
         }
       },
       [](const Control& c) { return std::to_string(static_cast<const TabBox&>(c).cur_sel_); }},
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Box::Attributes());
  return kTable;
}

// Without a selection, the first added child that is itself visible becomes the selected one. With
// a selection, a child added at another index is hidden.
void TabBox::OnChildAdded(Control* child) {
  const int index = GetItemIndex(child);
  if (cur_sel_ < 0) {
    if (child->IsOwnVisible()) {
      cur_sel_ = index;
    }
    return;
  }
  if (index != cur_sel_) child->SetVisible(false);
}

bool TabBox::IsSwitching() const { return switch_animation_ && switch_animation_->IsRunning(); }

// An index out of range returns false and changes nothing. Choosing the current child again sets
// visibility anew but starts no slide and sends no event.
bool TabBox::SelectItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) return false;
  // A switch still running ends first, so that every child starts this one from a settled state.
  if (IsSwitching()) switch_animation_->Finish();
  const int old = cur_sel_;
  cur_sel_ = index;
  // The box animates only what can be seen; a switch made while building or hidden is instant.
  const bool animate = fade_switch_ && old != index && window_ && IsVisible() && !rect_.IsEmpty();
  // A higher index comes in from the right while the old child leaves to the left; a lower one
  // does the reverse.
  switch_direction_ = index > old ? 1 : -1;
  sliding_.clear();
  for (size_t i = 0; i < items_.size(); ++i) {
    Control* c = items_[i].get();
    const bool show = static_cast<int>(i) == index;
    const bool involved = static_cast<int>(i) == old || show;
    if (!animate || !involved) {
      c->SetVisible(show);
    } else if (c->HasShowHideAnimation()) {
      c->SetFadeVisible(show);
    } else if (show || c->IsOwnVisible()) {
      // Offset and alpha are recorded as the resting values that EndSwitch puts back. Taken in the
      // middle of a slide they would be wrong, another reason to finish a running switch first.
      sliding_.push_back({base::MakeWeakPtr(c), show, c->GetRenderOffset(), c->GetAlpha()});
      if (show) c->SetVisible(true);
    }
  }
  if (!sliding_.empty()) {
    if (!switch_animation_) switch_animation_ = std::make_unique<Animation>();
    // The entering child is already visible and the first tick comes a frame later; this puts it
    // at its starting side with alpha 0, so it does not flash at its final place.
    StepSwitch(0);
    switch_animation_->Start(0, 255, kSwitchMs, [this](int v) { StepSwitch(v); }, [this] { EndSwitch(); });
  }
  if (old != index) SendEvent(EventType::kSelect);
  return true;
}

void TabBox::StepSwitch(int progress) {
  const int width = rect_.width();
  for (const Sliding& s : sliding_) {
    Control* control = s.control.get();
    if (!control) continue;
    // The entering child travels from one side to its place; the leaving one from its place to the other side.
    const int away = s.entering ? 255 - progress : progress;
    // At width 200, direction 1 and progress 51, the entering child has `away` 204, so dx is 200 *
    // 204 / 255 = 160 and an alpha of 255 becomes 51. The leaving one has `away` 51, dx -40 and
    // alpha 204. The two stay 200 apart, edge to edge.
    const int dx = width * away / 255 * (s.entering ? switch_direction_ : -switch_direction_);
    control->SetRenderOffset({s.offset.x + dx, s.offset.y});
    control->SetAlpha(s.alpha * (255 - away) / 255);
  }
  Invalidate();
}

// Runs as the animation's done callback. The leaving child is hidden with its resting offset and
// alpha restored, so it appears normally when selected again. A child destroyed during the slide
// has a null weak pointer and is skipped.
void TabBox::EndSwitch() {
  auto sliding = std::move(sliding_);
  sliding_.clear();
  for (const Sliding& s : sliding) {
    Control* control = s.control.get();
    if (!control) continue;
    control->SetRenderOffset(s.offset);
    control->SetAlpha(s.alpha);
    if (!s.entering) control->SetVisible(false);
  }
  Invalidate();
}

// Finish does nothing when no switch is running, so this needs no check of IsSwitching.
void TabBox::FinishAnimations() {
  Box::FinishAnimations();
  if (switch_animation_) switch_animation_->Finish();
  for (auto& item : items_) item->FinishAnimations();
}

bool TabBox::SelectItem(const std::string& name) {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i]->GetName() == name) return SelectItem(static_cast<int>(i));
  }
  return false;
}

bool TabBox::Remove(Control* control) {
  if (IsSwitching()) switch_animation_->Finish();
  const int index = GetItemIndex(control);
  if (!Box::Remove(control)) return false;
  if (index == cur_sel_) {
    // With -1 as the old index, SelectItem sees a change even when the number stays the same, and
    // sends kSelect. Removing child 1 of three selects the one that moved into place 1; removing
    // child 2, the last, selects child 1.
    cur_sel_ = -1;
    if (!items_.empty()) SelectItem(std::min(index, static_cast<int>(items_.size()) - 1));
  } else if (index < cur_sel_) {
    // The selected child is the same one, now a place lower, so no event is sent.
    --cur_sel_;
  }
  return true;
}

void TabBox::RemoveAll() {
  if (IsSwitching()) switch_animation_->Finish();
  Box::RemoveAll();
  // With no selection, the next visible child added becomes the selected one.
  cur_sel_ = -1;
}

}  // namespace ui
