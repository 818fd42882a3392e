// Scrollable containers: a layout (free, left to right, top to bottom, tiles) whose content may be larger than the
// box, shown through the box's area at a scroll position, with a vertical and a horizontal scroll bar.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "skin/core/box.h"
#include "skin/controls/scrollbar.h"
#include "skin/controls/tile_layout.h"

namespace ui {

template <typename Layout>
class ScrollBox : public Layout {
 public:
  ScrollBox();
  ~ScrollBox() override;

  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  Control* FindControlAt(Point pt) override;

  // Scroll bars: created when switched on, kept (hidden) when switched off.
  void EnableScrollBar(bool vertical, bool horizontal);
  ScrollBar* GetVerticalScrollBar() const { return vbar_on_ ? vbar_.get() : nullptr; }
  ScrollBar* GetHorizontalScrollBar() const { return hbar_on_ ? hbar_.get() : nullptr; }

  Point GetScrollPos() const { return pos_; }
  // Largest scroll position in each direction (content size less the view).
  Size GetScrollRange() const { return range_; }
  // Moves the view; held within 0..range.
  void SetScrollPos(Point pos);
  Size GetContentSize() const { return content_; }
  // The part of the box the content shows in (inside the bars when they take room).
  Rect GetViewRect() const { return view_; }
  int GetVerticalScrollUnit() const { return vunit_; }
  int GetHorizontalScrollUnit() const { return hunit_; }
  bool IsScrollBarFloat() const { return bar_float_; }
  bool IsHoldEnd() const { return hold_end_; }
  const Rect& GetScrollBarPadding() const { return bar_padding_; }
  // Scrolls by whole wheel notches (120 per notch; positive moves the view up or left).
  void ScrollByWheel(int delta);
  // Scrolls the least needed to show `rect` (window coordinates of a child).
  void EnsureVisible(const Rect& rect);

 protected:
  void ArrangeChildren(const Rect& rect) override;
  void PaintChildren(cairo_t* cr, const Rect& dirty) override;
  // The content's size for a view of `view` (padding included).
  Size MeasureContent(Size view);
  ScrollBar* MakeBar(bool horizontal);
  // Places the content at the scroll position, with the view and content size of the last layout, and the bars.
  virtual void PlaceContent();
  // Places the bars in `rect` for the current range, position and view.
  void PlaceBars(const Rect& rect);
  void ShowBars(bool shown);
  // The wheel turned over the box or a control inside it.
  virtual void OnWheel(int delta) { ScrollByWheel(delta); }
  // Children in view are laid out in full; a child out of view that may wait (DefersLayoutOf) gets only its own
  // rectangle, and its inside is laid out when it comes into view. Long lists then cost per item in view.
  void PlaceChild(Control* child, const Rect& rect) override;
  // Whether `child` is a container whose inner layout may wait while it is out of view.
  virtual bool DefersLayoutOf(const Control* child) const {
    (void)child;
    return false;
  }

  std::unique_ptr<ScrollBar> vbar_, hbar_;
  bool vbar_on_ = false, hbar_on_ = false;
  Point pos_;
  Size range_;
  Size content_;
  Rect view_;
  int vunit_ = 30, hunit_ = 30;
  bool bar_float_ = true;
  bool hold_end_ = false;
  Rect bar_padding_;
  bool arranging_ = false;
  // Children laid out in full at the last arrangement, sorted; compared by address only, never followed.
  std::vector<const Control*> laid_out_;
  std::vector<const Control*> laid_out_next_;
};

extern template class ScrollBox<Box>;
extern template class ScrollBox<HBox>;
extern template class ScrollBox<VBox>;
extern template class ScrollBox<TileBox>;

}  // namespace ui
