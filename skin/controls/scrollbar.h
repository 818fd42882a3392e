// Scroll bar: arrow buttons, a track with a thumb (and a rail image centred on it), over a background. It holds a
// position from 0 to "range"; the arrows move it by "linesize", a press on the track by a page, the thumb drags it.
// A scroll box owns one per direction and hears of every change the user makes.
#pragma once

#include <functional>
#include <string>

#include "skin/core/control.h"

namespace ui {

class ScrollBar : public Control {
 public:
  ScrollBar();
  std::string GetType() const override { return "ScrollBar"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void HandleEvent(EventArgs& event) override;
  Control* FindControlAt(Point pt) override;
  void Paint(cairo_t* cr, const Rect& dirty) override;

  bool IsHorizontal() const { return horizontal_; }
  void SetHorizontal(bool h);
  int GetScrollRange() const { return range_; }
  void SetScrollRange(int range);
  int GetScrollPos() const { return value_; }
  // Sets the position held within 0..range, without telling the owner.
  void SetScrollPos(int pos);
  int GetLineSize() const { return line_size_; }
  int GetThumbMinLength() const { return thumb_min_length_; }
  // The length of the view the bar scrolls (sets the thumb's share of the track and the page step); 0: the
  // track's own length.
  void SetPageLength(int page) { page_ = page; }
  bool IsShowButton1() const { return show_button1_; }
  bool IsShowButton2() const { return show_button2_; }
  bool IsAutoHide() const { return auto_hide_; }
  // An auto-hiding bar is drawn and takes the mouse only while shown (its scroll box shows it while the mouse is
  // over the box).
  void SetAutoHideShown(bool shown);
  // Drawn and hit now: something to scroll, and shown when auto-hiding.
  bool IsActive() const;

  // Called with the new position after each change the user makes.
  // Set by the scroll box that owns the bar; the box then also decides when an auto-hiding bar shows.
  void SetOnUserScroll(std::function<void(int)> f) {
    on_user_scroll_ = std::move(f);
    owned_ = static_cast<bool>(on_user_scroll_);
  }

  // Parts in window coordinates.
  Rect Button1Rect() const;
  Rect Button2Rect() const;
  Rect TrackRect() const;
  Rect ThumbRect() const;

  enum class Part { kNone, kButton1, kButton2, kThumb, kTrack };
  Part PartAt(Point pt) const;
  ControlState GetPartState(Part part) const;

 protected:
  void PaintBkImage(cairo_t* cr) override;
  void PaintStatusImage(cairo_t* cr) override;

 private:
  void UserScrollTo(long long pos);
  void DrawPart(cairo_t* cr, StateImages& images, Part part, const Rect& where);

  bool horizontal_ = false;
  int line_size_ = 8;
  int thumb_min_length_ = 30;
  int range_ = 100;
  int value_ = 0;
  int page_ = 0;
  bool show_button1_ = true, show_button2_ = true;
  bool auto_hide_ = true;
  bool auto_hide_shown_ = false;
  StateImages button1_, button2_, thumb_, rail_, bk_;
  Part hot_part_ = Part::kNone;
  Part pushed_part_ = Part::kNone;
  int drag_offset_ = 0;
  std::function<void(int)> on_user_scroll_;
  bool owned_ = false;
};

}  // namespace ui
