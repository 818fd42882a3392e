// List boxes: scrollable containers whose items are list elements acting as option buttons, one selected at a time
// within a list. ListBox lays items out freely, VListBox top to bottom, HListBox left to right, TileListBox in
// tiles; VirtualListBox makes rows only for the items in view, from a provider; TreeView accepts its nodes and shows
// none of them.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "skin/controls/button.h"
#include "skin/controls/scroll_box.h"

namespace ui {

// A list item: a container that acts as an option button; text left-aligned and centred vertically.
class ListContainerElement : public OptionTemplate<Box> {
 public:
  ListContainerElement();
  std::string GetType() const override { return "ListContainerElement"; }
};

// A tree node: a list item; a node inside a node is an ordinary child control of it.
class TreeNode : public ListContainerElement {
 public:
  std::string GetType() const override { return "TreeNode"; }
};

template <typename Layout>
class ListBoxTemplate : public ScrollBox<Layout> {
 public:
  ListBoxTemplate();
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }

  bool IsScrollSelect() const { return scroll_select_; }
  void SetScrollSelect(bool s) { scroll_select_ = s; }
  // Index of the selected item among the list's children, or -1.
  virtual int GetCurSel() const;
  // Selects the list item at `index` (the others unselect) and scrolls it into view; false when there is none.
  virtual bool SelectItem(int index, bool trigger = true);
  // Moves the selection for a navigation key: the arrows along the list (Up/Down; Left/Right across an HListBox;
  // all four in a TileListBox), Home, End, PageUp, PageDown. False for any other key.
  virtual bool SelectByKey(unsigned key);

 protected:
  void OnChildAdded(Control* child) override;
  void OnWheel(int delta) override;
  bool DefersLayoutOf(const Control* child) const override;
  // Unselects every selected item except `keep`.
  void UnselectOthers(Control* keep);
  // Items a key or the wheel can select.
  bool IsSelectable(size_t index) const;
  // How many items an arrow key moves along this list's layout (negative backwards); 0 for other keys.
  int ArrowStep(unsigned key) const;
  // How many items one page of the view holds along the flow (at least 1), for items `extent` pixels long.
  int PageStep(int extent) const;

  bool scroll_select_ = false;
};

extern template class ListBoxTemplate<Box>;
extern template class ListBoxTemplate<HBox>;
extern template class ListBoxTemplate<VBox>;
extern template class ListBoxTemplate<TileBox>;

class ListBox : public ListBoxTemplate<Box> {
 public:
  std::string GetType() const override { return "ListBox"; }
};
class HListBox : public ListBoxTemplate<HBox> {
 public:
  std::string GetType() const override { return "HListBox"; }
};
class VListBox : public ListBoxTemplate<VBox> {
 public:
  std::string GetType() const override { return "VListBox"; }
};
class TileListBox : public ListBoxTemplate<TileBox> {
 public:
  std::string GetType() const override { return "TileListBox"; }
};

// What a VirtualListBox shows: the number of items, a row control, and filling a row with an item.
class VirtualListProvider {
 public:
  virtual ~VirtualListProvider() = default;
  virtual size_t GetItemCount() const = 0;
  virtual std::unique_ptr<Control> CreateRow() = 0;
  virtual void FillRow(Control* row, size_t index) = 0;
};

// Where a navigation key leads in a list of `count` items from `cur` (-1 when none is selected): `arrow` and `page`
// are the moves of the key in items (0 when it is not an arrow or a page key), `home_end` is -1 for Home, 1 for End,
// else 0; `usable` says which items can be selected. Answers the index, or -1 when the selection stays.
int NavigationTarget(int cur, int count, int arrow, int page, int home_end, const std::function<bool(int)>& usable);

class VirtualListBox : public ListBoxTemplate<VBox> {
 public:
  VirtualListBox();
  std::string GetType() const override { return "VirtualListBox"; }
  // With a provider the selection is an item index: it stays with the item while rows are reused for others.
  int GetCurSel() const override;
  bool SelectItem(int index, bool trigger = true) override;
  bool SelectByKey(unsigned key) override;
  // Rows of `row_height` pixels are made for the items in view only; without a provider the box holds the
  // children written in the skin, like a VListBox. The provider must outlive the box or be reset to null.
  void SetProvider(VirtualListProvider* provider, int row_height);
  // Rows made again from the provider (its item count or data changed).
  void Refresh();
  // Index of the item a row shows, or -1.
  int GetRowItem(const Control* row) const;

 protected:
  void ArrangeChildren(const Rect& rect) override;
  void PlaceContent() override;

 private:
  // The row that shows `index`, or nullptr when it is out of view.
  Control* RowOf(int index) const;

  VirtualListProvider* provider_ = nullptr;
  int row_height_ = 0;
  std::vector<int> row_items_;
  int selected_item_ = -1;
};

class TreeView : public ListBoxTemplate<VBox> {
 public:
  std::string GetType() const override { return "TreeView"; }
  static const AttributeTable& Attributes();
  const AttributeTable& GetAttributeTable() const override { return Attributes(); }
  void SetWindow(WindowHost* window, Box* parent, bool init = true) override;
  // Nodes are held by the tree and not shown: they are not children of its layout.
  bool AddAt(std::unique_ptr<Control> control, size_t index) override;
  bool Add(std::unique_ptr<Control> control) override { return AddAt(std::move(control), GetNodeCount()); }
  size_t GetNodeCount() const { return nodes_.size(); }
  Control* GetNodeAt(size_t i) const { return i < nodes_.size() ? nodes_[i].get() : nullptr; }
  int GetIndent() const { return indent_; }

 private:
  std::vector<std::unique_ptr<Control>> nodes_;
  int indent_ = 0;
};

}  // namespace ui
