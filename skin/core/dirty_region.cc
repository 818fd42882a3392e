#include "skin/core/dirty_region.h"

#include <cstddef>

namespace ui {
namespace {

// Beyond this many separate rectangles, painting their union is cheaper than clipping to each.
constexpr size_t kMaxRects = 8;

bool Touch(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

}  // namespace

void DirtyRegion::Add(const Rect& rect) {
  if (rect.IsEmpty()) return;
  Rect merged = rect;
  // Merging can make the union touch rectangles it did not touch before: repeat until stable.
  bool again = true;
  while (again) {
    again = false;
    for (size_t i = 0; i < rects_.size(); ++i) {
      if (Touch(rects_[i], merged)) {
        merged = merged.Union(rects_[i]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
        again = true;
        break;
      }
    }
  }
  rects_.push_back(merged);
  if (rects_.size() > kMaxRects) {
    const Rect all = Bounds();
    rects_.assign(1, all);
  }
}

Rect DirtyRegion::Bounds() const {
  Rect r;
  for (const auto& x : rects_) r = r.Union(x);
  return r;
}

std::vector<Rect> DirtyRegion::Take() {
  std::vector<Rect> out;
  out.swap(rects_);
  return out;
}

}  // namespace ui
