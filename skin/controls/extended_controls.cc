/*
 * Turns an element name into a new control of the matching class, through one chain of comparisons
 * that ends in nullptr.
 */
#include "skin/controls/extended_controls.h"

#include "skin/controls/child_box.h"
#include "skin/controls/circle_progress.h"
#include "skin/controls/combo.h"
#include "skin/core/control.h"
#include "skin/controls/list_box.h"
#include "skin/controls/progress.h"
#include "skin/controls/rich_edit.h"
#include "skin/controls/scrollbar.h"
#include "skin/controls/slider.h"
#include "skin/controls/tile_layout.h"

namespace ui {

// Names are compared exactly, so "combo" gives nullptr while "Combo" makes a Combo. The control
// comes back default-constructed and owned by the caller; no window, parent or attributes are set
// here. Nothing registers itself, so a new class needs its header above and a branch in this
// chain.
std::unique_ptr<Control> CreateExtendedControl(const std::string& element) {
  if (element == "Progress") return std::make_unique<Progress>();
  if (element == "Slider") return std::make_unique<Slider>();
  if (element == "CircleProgress") return std::make_unique<CircleProgress>();
  if (element == "ScrollBar") return std::make_unique<ScrollBar>();
  if (element == "TileBox") return std::make_unique<TileBox>();
  if (element == "ListBox") return std::make_unique<ListBox>();
  if (element == "HListBox") return std::make_unique<HListBox>();
  if (element == "VListBox") return std::make_unique<VListBox>();
  if (element == "TileListBox") return std::make_unique<TileListBox>();
  if (element == "VirtualListBox") return std::make_unique<VirtualListBox>();
  if (element == "TreeView") return std::make_unique<TreeView>();
  if (element == "ListContainerElement") return std::make_unique<ListContainerElement>();
  if (element == "TreeNode") return std::make_unique<TreeNode>();
  if (element == "RichEdit") return std::make_unique<RichEdit>();
  if (element == "ChildBox") return std::make_unique<ChildBox>();
  if (element == "Combo") return std::make_unique<Combo>();
  return nullptr;
}

}  // namespace ui
