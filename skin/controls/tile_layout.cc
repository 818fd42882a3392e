/*
 * Lays children out on a grid worked out from the content width: the column count comes first and
 * the tile size follows from it. Arranging and height estimation share both calculations, so the
 * estimated height matches the rows that are placed. Hidden children take no tile, and floating
 * ones are placed against the whole padded area instead.
 */
#include "skin/controls/tile_layout.h"

#include <algorithm>

#include "skin/markup/values.h"

namespace ui {

const AttributeTable& TileBox::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      IntEntry<&TileBox::SetColumns, &TileBox::columns_>("columns"),
      SizeEntry<&TileBox::SetItemSize, &TileBox::item_size_>("itemsize"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Box::Attributes());
  return kTable;
}

void TileBox::SetItemSize(Size size) {
  size = {std::clamp(size.cx, 0, kMaxSkinLength), std::clamp(size.cy, 0, kMaxSkinLength)};
  if (item_size_ == size) return;
  item_size_ = size;
  RelayoutSelf();
}

void TileBox::SetColumns(int columns) {
  if (columns <= 0 || columns == columns_) return;
  columns_ = std::min(columns, kMaxSkinLength);
  RelayoutSelf();
}

int TileBox::ColumnsFor(int width) const {
  if (columns_ > 0) return columns_;
  if (item_size_.cx <= 0) return 1;
  // A negative gap could bring the step to zero or below; a tile is at least one pixel apart.
  const int step = std::max(1, item_size_.cx + child_margin_);
  // The gap is added to the width because the last tile in a row needs none: for a width of 320,
  // tiles of 100 and a gap of 10, 330 / 110 gives 3.
  return std::clamp((width + child_margin_) / step, 1, kMaxSkinLength);
}

Size TileBox::TileSizeFor(int width) const {
  const int cols = ColumnsFor(width);
  int w = item_size_.cx;
  // Without a fixed width the tiles share what the gaps leave: 320 in 3 columns with a gap of 10
  // gives 100 each.
  if (w <= 0) w = std::max(0, (width - child_margin_ * (cols - 1)) / cols);
  const int h = item_size_.cy > 0 ? item_size_.cy : w;
  return {w, h};
}

int TileBox::ContentHeight(int width) const {
  size_t shown = 0;
  for (const auto& item : items_) shown += item->IsOwnVisible() && !item->IsFloat() ? 1 : 0;
  if (shown == 0) return 0;
  const long long cols = ColumnsFor(width);
  // Rounds up so that a partly filled row counts: 7 tiles in 3 columns take 3 rows.
  const long long rows = (static_cast<long long>(shown) + cols - 1) / cols;
  const long long h = rows * TileSizeFor(width).cy + (rows - 1) * child_margin_;
  return static_cast<int>(std::min<long long>(h, kMaxSkinLength * 100LL));
}

Size TileBox::EstimateSize(Size available) {
  Size own = Control::EstimateSize(available);
  if (fixed_height_ < 0) {
    own.cy = ContentHeight(std::max(0, available.cx - padding_.left - padding_.right)) + padding_.top +
             padding_.bottom;
  }
  return own;
}

void TileBox::ArrangeChildren(const Rect& rect) {
  const Rect area = PaddedRect(rect);
  const int cols = ColumnsFor(area.width());
  const Size tile = TileSizeFor(area.width());
  int index = 0;
  for (auto& item : items_) {
    if (!item->IsOwnVisible()) continue;
    if (item->IsFloat()) {
      ArrangeFloat(item.get(), area);
      continue;
    }
    // The index counts placed tiles only, so skipped children leave no hole. In 3 columns, index 5
    // is column 2 of row 1.
    const long long col = index % cols, row = index / cols;
    const long long x = area.left + col * (tile.cx + child_margin_);
    const long long y = area.top + row * (tile.cy + child_margin_);
    // Positions are computed in 64 bits and clamped before narrowing, so a very long list cannot
    // overflow them.
    const int xi = static_cast<int>(std::clamp<long long>(x, -kMaxSkinLength * 100LL, kMaxSkinLength * 100LL));
    const int yi = static_cast<int>(std::clamp<long long>(y, -kMaxSkinLength * 100LL, kMaxSkinLength * 100LL));
    PlaceInArea(item.get(), {xi, yi, xi + tile.cx, yi + tile.cy});
    ++index;
  }
}

}  // namespace ui
