/*
 * Sorts a client point into resize edge, caption or plain client area. The order of the tests
 * matters: the shadow margin is ruled out first, then edges and corners win over the caption where
 * they overlap. Certain control types keep the mouse for themselves inside the caption.
 */
#include "skin/core/hit_test.h"

#include <array>

namespace ui {

bool KeepsMouseInCaption(std::string_view element) {
  static constexpr std::array<std::string_view, 9> kKeepers = {
      "Button", "CheckBox", "Option", "ButtonBox", "CheckBoxBox", "OptionBox", "ListContainerElement", "TreeNode",
      "RichEdit"};
  for (std::string_view k : kKeepers) {
    if (k == element) return true;
  }
  return false;
}

HitArea HitTest(const HitTestInput& in) {
  Rect inner{0, 0, in.client.cx, in.client.cy};
  if (in.shadow_attached) {
    inner = {inner.left + in.shadow.left, inner.top + in.shadow.top, inner.right - in.shadow.right,
             inner.bottom - in.shadow.bottom};
  }
  const Point p = in.point;
  if (!inner.Contains(p)) return HitArea::kClient;

  // A maximized window has no resize edges, so its border pixels go on to the caption test.
  if (!in.maximized) {
    const bool in_left = p.x < inner.left + in.sizebox.left;
    // With an inner width of 100 and borders of 4, x from 0 to 3 is left and from 96 to 99 is
    // right.
    const bool in_right = p.x >= inner.right - in.sizebox.right;
    if (p.y < inner.top + in.sizebox.top) {
      if (in_left) return HitArea::kTopLeft;
      if (in_right) return HitArea::kTopRight;
      return HitArea::kTop;
    }
    if (p.y >= inner.bottom - in.sizebox.bottom) {
      if (in_left) return HitArea::kBottomLeft;
      if (in_right) return HitArea::kBottomRight;
      return HitArea::kBottom;
    }
    if (in_left) return HitArea::kLeft;
    if (in_right) return HitArea::kRight;
  }

  // The caption's bottom counts down from the inner top, unlike its right, which is an inset: 30
  // ends it 30 pixels below the top.
  const Rect caption{inner.left + in.caption.left, inner.top + in.caption.top, inner.right - in.caption.right,
                     inner.top + in.caption.bottom};
  if (caption.Contains(p) && !KeepsMouseInCaption(in.control_type)) return HitArea::kCaption;
  return HitArea::kClient;
}

}  // namespace ui
