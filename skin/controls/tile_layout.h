// Tile container: children laid out in rows of tiles, each child placed inside its tile by its own size, margin and
// alignment. "itemsize" fixes the tile size; "columns" the number of tiles per row (without it, as many tiles of
// "itemsize" as fit across; at least one).
#pragma once

#include <string>

#include "skin/core/box.h"

namespace ui {

class TileBox : public Box {
 public:
  std::string GetType() const override { return "TileBox"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  Size EstimateSize(Size available) override;

  Size GetItemSize() const { return item_size_; }
  void SetItemSize(Size size);
  int GetColumns() const { return columns_; }
  // Ignored for 0 and less.
  void SetColumns(int columns);

  // Tiles per row and the tile size for a content area `width` pixels wide (padding excluded).
  int ColumnsFor(int width) const;
  Size TileSizeFor(int width) const;
  // The height all tiles take at `width` (padding excluded).
  int ContentHeight(int width) const;

 protected:
  void ArrangeChildren(const Rect& rect) override;

  Size item_size_;
  int columns_ = 0;
};

}  // namespace ui
