// Rectangles waiting for a repaint, merged so that one paint per frame covers them.
#pragma once

#include <vector>

#include "skin/markup/geometry.h"

namespace ui {

class DirtyRegion {
 public:
  // Adds a rectangle; overlapping or touching ones merge, and past a handful everything merges into one.
  void Add(const Rect& rect);
  bool IsEmpty() const { return rects_.empty(); }
  const std::vector<Rect>& rects() const { return rects_; }
  Rect Bounds() const;
  // Hands the rectangles over and empties the region.
  std::vector<Rect> Take();
  void Clear() { rects_.clear(); }

 private:
  std::vector<Rect> rects_;
};

}  // namespace ui
