// Where a point of a frameless window falls: client area, caption or one of the sizing edges.
//
// A pure decision, so that the rules can be checked without a display. The window base asks it on every button
// press and turns the answer into a move drag, a resize drag with the edge, or normal control input.
#pragma once

#include <string_view>

#include "skin/markup/geometry.h"

namespace ui {

enum class HitArea {
  kClient,
  kCaption,
  kLeft,
  kRight,
  kTop,
  kTopLeft,
  kTopRight,
  kBottom,
  kBottomLeft,
  kBottomRight,
};

// Insets of a rectangle: widths measured inward from each edge.
struct Insets {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool operator==(const Insets&) const = default;
};

struct HitTestInput {
  Point point;          // window client coordinates
  Size client;          // the whole window is client area
  Insets shadow;        // shadow padding; applies only while the shadow is attached
  bool shadow_attached = false;
  Insets sizebox;       // sizing band widths, inside the shadow padding
  // Caption: `left` pixels from the left edge to `right` pixels from the right edge, and from `top` to `bottom`
  // pixels below the top edge (bottom counts from the top), all measured from the rectangle inside the shadow.
  Insets caption;
  bool maximized = false;
  // The element name of the control under the point ("" for none); buttons keep the mouse inside the caption.
  std::string_view control_type;
};

// True for the elements that take the mouse even inside the caption area.
bool KeepsMouseInCaption(std::string_view element);

HitArea HitTest(const HitTestInput& in);

}  // namespace ui
