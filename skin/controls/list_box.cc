/*
 * Gives lists of several layouts one selection, driven by clicks, keys, the wheel and code. In the
 * ordinary lists the selection is a flag on the items: a bubbled select event, or SelectItem,
 * makes the others give way, and GetCurSel finds the flagged item by scanning. Keys go through
 * ArrowStep and PageStep to NavigationTarget, which picks an index for SelectItem. The virtual
 * list with a provider keeps an item index instead and refills a few reused rows. Handlers may
 * destroy a list or its items, so weak pointers are checked after events are raised.
 */
#include "skin/controls/list_box.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <type_traits>

#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {

ListContainerElement::ListContainerElement() {
  text_style_.flags = TextStyle::kLeft | TextStyle::kVCenter | TextStyle::kSingleLine;
  receive_pointer_ = false;
}

namespace {

ListContainerElement* AsItem(Control* c) { return dynamic_cast<ListContainerElement*>(c); }

}  // namespace

namespace {

// -1 for Home, 1 for End, else 0.
int KeyHomeEnd(unsigned key) {
  switch (key) {
    case GDK_KEY_Home:
    case GDK_KEY_KP_Home:
      return -1;
    case GDK_KEY_End:
    case GDK_KEY_KP_End:
      return 1;
    default:
      return 0;
  }
}

// -1 for PageUp, 1 for PageDown, else 0.
int KeyPage(unsigned key) {
  switch (key) {
    case GDK_KEY_Page_Up:
    case GDK_KEY_KP_Page_Up:
      return -1;
    case GDK_KEY_Page_Down:
    case GDK_KEY_KP_Page_Down:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

// Tries Home or End first, then an arrow, then a page, and returns -1 when there is no usable item
// to go to. arrow and page are signed item counts, home_end only a direction. With 10 usable items
// and 7 current, page 5 aims at 12, is held to 9 and returns 9; if 9 is unusable it returns 8.
int NavigationTarget(int cur, int count, int arrow, int page, int home_end, const std::function<bool(int)>& usable) {
  if (count <= 0) return -1;
  auto first_from = [&](int i, int dir) {
    for (; i >= 0 && i < count; i += dir) {
      if (usable(i)) return i;
    }
    return -1;
  };
  if (home_end < 0) return first_from(0, 1);
  if (home_end > 0) return first_from(count - 1, -1);
  if (cur < 0 || cur >= count) return (arrow || page) ? first_from(0, 1) : -1;
  if (arrow) {
    // Unusable items are passed over by whole steps, so a tile list keeps to its column.
    const long long step = arrow;
    // Counted in 64 bits so that a large step cannot overflow. With three columns, from 4 down
    // past an unusable 7 the next try is 10.
    for (long long i = cur + step; i >= 0 && i < count; i += step) {
      if (usable(static_cast<int>(i))) return static_cast<int>(i);
    }
    return -1;
  }
  if (page) {
    // A page as far as the list goes; from there back to the nearest usable item.
    const int dir = page > 0 ? 1 : -1;
    const int target = static_cast<int>(std::clamp<long long>(static_cast<long long>(cur) + page, 0, count - 1));
    // Walks back toward cur and stops short of it, so a page with nothing usable ahead leaves the
    // selection alone.
    for (int i = target; i != cur; i -= dir) {
      if (usable(i)) return i;
    }
  }
  return -1;
}

namespace {

// Keys from the list itself or from one of its items move the selection; keys of controls inside an item are
// theirs.
template <typename List>
void AttachNavigation(List* list) {
  list->AttachBubbledEvent(EventType::kKeyDown, [list](EventArgs& e) {
    if (!e.sender || (e.sender != list && e.sender->GetParent() != list)) return true;
    return !list->SelectByKey(e.key);
  });
}

}  // namespace

template <typename Layout>
ListBoxTemplate<Layout>::ListBoxTemplate() {
  // An item of this list selected (by click, attribute or program code): the others give way.
  this->AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
    if (e.sender && e.sender->GetParent() == this && AsItem(e.sender)) UnselectOthers(e.sender);
    return true;
  });
  AttachNavigation(this);
}

template <typename Layout>
bool ListBoxTemplate<Layout>::IsSelectable(size_t index) const {
  Control* c = index < this->items_.size() ? this->items_[index].get() : nullptr;
  return c && AsItem(c) && c->IsVisible() && c->IsEnabled();
}

template <typename Layout>
int ListBoxTemplate<Layout>::ArrowStep(unsigned key) const {
  const bool up = key == GDK_KEY_Up || key == GDK_KEY_KP_Up, down = key == GDK_KEY_Down || key == GDK_KEY_KP_Down;
  const bool left = key == GDK_KEY_Left || key == GDK_KEY_KP_Left;
  const bool right = key == GDK_KEY_Right || key == GDK_KEY_KP_Right;
  if constexpr (std::is_base_of_v<HBox, Layout>) {
    return left ? -1 : right ? 1 : 0;
  } else if constexpr (std::is_base_of_v<TileBox, Layout>) {
    // Up and Down move by a whole row, so the column count for the present content width is the
    // step; with 4 columns Down is 4 and Up is -4.
    const int cols = this->ColumnsFor(std::max(0, this->content_.cx - this->padding_.left - this->padding_.right));
    return left ? -1 : right ? 1 : up ? -cols : down ? cols : 0;
  } else {
    return up ? -1 : down ? 1 : 0;
  }
}

// One item stays in view from page to page. A view of 300 with items of 25 and a margin of 5 holds
// 10, so the step is 9; in a tile list of 4 columns that becomes 36. Small views still move by 1,
// and items of no length skip the division.
template <typename Layout>
int ListBoxTemplate<Layout>::PageStep(int extent) const {
  constexpr bool across = std::is_base_of_v<HBox, Layout>;
  const int view = across ? this->view_.width() : this->view_.height();
  const long long along = static_cast<long long>(std::max(extent, 0)) + this->child_margin_;
  // The items wholly in view, less the one kept from the last page.
  long long n = along > 0 ? view / along - 1 : 1;
  if constexpr (std::is_base_of_v<TileBox, Layout>) {
    n *= std::max(1, ArrowStep(GDK_KEY_Down));
  }
  return static_cast<int>(std::clamp<long long>(n, 1, 1000000));
}

template <typename Layout>
bool ListBoxTemplate<Layout>::SelectByKey(unsigned key) {
  const int arrow = ArrowStep(key), page_dir = KeyPage(key), home_end = KeyHomeEnd(key);
  // False leaves the key to others; from here on the key counts as used, even if nothing moves.
  if (!arrow && !page_dir && !home_end) return false;
  const int cur = GetCurSel();
  int page = 0;
  if (page_dir) {
    const Control* ref = this->GetItemAt(static_cast<size_t>(std::max(cur, 0)));
    const Rect r = ref ? ref->GetPos() : Rect{};
    constexpr bool across = std::is_base_of_v<HBox, Layout>;
    page = page_dir * PageStep(across ? r.width() : r.height());
  }
  const int target = NavigationTarget(cur, static_cast<int>(this->items_.size()), arrow, page, home_end,
                                      [this](int i) { return IsSelectable(static_cast<size_t>(i)); });
  if (target < 0 || target == cur) return true;
  // The keyboard goes with the selection when it was on an item of this list.
  WindowHost* window = this->window_;
  Control* focus = window ? window->GetFocusControl() : nullptr;
  const bool move_focus = focus && focus != this && focus->GetParent() == this;
  auto self = base::MakeWeakPtr(this);
  SelectItem(target, true);
  if (!self) return true;
  // A select handler may have moved the focus itself, and then it is left there.
  if (move_focus && window->GetFocusControl() == focus) {
    if (Control* item = this->GetItemAt(static_cast<size_t>(target))) window->SetFocusControl(item);
  }
  return true;
}

template <typename Layout>
const AttributeTable& ListBoxTemplate<Layout>::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      BoolEntry<&ListBoxTemplate<Layout>::scroll_select_>("scrollselect"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &ScrollBox<Layout>::Attributes());
  return kTable;
}

template <typename Layout>
int ListBoxTemplate<Layout>::GetCurSel() const {
  for (size_t i = 0; i < this->items_.size(); ++i) {
    if (auto* item = AsItem(this->items_[i].get()); item && item->IsSelected()) return static_cast<int>(i);
  }
  return -1;
}

// A null keep unselects all items. Weak pointers let an item that an earlier handler destroyed be
// skipped.
template <typename Layout>
void ListBoxTemplate<Layout>::UnselectOthers(Control* keep) {
  // Collected first: unselect handlers may change the list.
  std::vector<base::WeakPtr<ListContainerElement>> others;
  for (auto& c : this->items_) {
    auto* item = AsItem(c.get());
    if (item && c.get() != keep && item->IsSelected()) others.push_back(base::MakeWeakPtr(item));
  }
  for (const auto& other : others) {
    if (ListContainerElement* item = other.get()) item->Selected(false, true);
  }
}

// The old selection goes before the new one is set, and the item is scrolled into view last.
// Choosing an item that is already selected still scrolls to it, which Combo relies on when it
// opens.
template <typename Layout>
bool ListBoxTemplate<Layout>::SelectItem(int index, bool trigger) {
  if (index < 0 || static_cast<size_t>(index) >= this->items_.size()) return false;
  auto* item = AsItem(this->items_[static_cast<size_t>(index)].get());
  if (!item) return false;
  auto self = base::MakeWeakPtr(this);
  auto live_item = base::MakeWeakPtr(item);
  UnselectOthers(item);
  if (!self || !live_item) return true;
  item->Selected(true, trigger);
  if (!self || !live_item) return true;
  this->EnsureVisible(item->GetPos());
  return true;
}

template <typename Layout>
void ListBoxTemplate<Layout>::OnChildAdded(Control* child) {
  ScrollBox<Layout>::OnChildAdded(child);
  // Items written selected: the later one wins.
  if (auto* item = AsItem(child); item && item->IsSelected()) UnselectOthers(child);
}

template <typename Layout>
bool ListBoxTemplate<Layout>::DefersLayoutOf(const Control* child) const {
  // List items are plain containers: nothing inside them needs to be placed while they are out of view.
  return dynamic_cast<const ListContainerElement*>(child) != nullptr;
}

template <typename Layout>
void ListBoxTemplate<Layout>::OnWheel(int delta) {
  if (!scroll_select_) {
    ScrollBox<Layout>::OnWheel(delta);
    return;
  }
  // The wheel moves the selection to the next usable item up or down.
  const int step = delta > 0 ? -1 : 1;
  const int count = static_cast<int>(this->items_.size());
  int i = GetCurSel();
  // With nothing selected, wheeling down starts at the first item and wheeling up at the last; at
  // either end the wheel does nothing.
  if (i < 0) i = step > 0 ? -1 : count;
  for (i += step; i >= 0 && i < count; i += step) {
    if (IsSelectable(static_cast<size_t>(i))) {
      SelectItem(i, true);
      return;
    }
  }
}

template class ListBoxTemplate<Box>;
template class ListBoxTemplate<HBox>;
template class ListBoxTemplate<VBox>;
template class ListBoxTemplate<TileBox>;

// ---- VirtualListBox ----

VirtualListBox::VirtualListBox() {
  // A row selected by the user: the selection is the item it shows.
  AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
    if (provider_ && e.sender && e.sender->GetParent() == this) {
      if (const int item = GetRowItem(e.sender); item >= 0) selected_item_ = item;
    }
    return true;
  });
}

// The provider is held by plain pointer and called on later layouts, so it must stay alive while
// it is set. The row height is kept at 1 or more because ArrangeChildren divides by it. Old rows
// go together with their item numbers, as items_ and row_items_ run in parallel.
void VirtualListBox::SetProvider(VirtualListProvider* provider, int row_height) {
  provider_ = provider;
  row_height_ = std::clamp(row_height, 1, kMaxSkinLength);
  selected_item_ = -1;
  RemoveAll();
  row_items_.clear();
  RelayoutSelf();
}

void VirtualListBox::Refresh() {
  // -1 matches no item, so the next arrangement calls FillRow for each row in range.
  std::fill(row_items_.begin(), row_items_.end(), -1);
  if (provider_ && selected_item_ >= 0 && static_cast<size_t>(selected_item_) >= provider_->GetItemCount()) {
    selected_item_ = -1;
  }
  RelayoutSelf();
}

void VirtualListBox::PlaceContent() {
  // Rows are placed (and filled) for the position by the arrangement itself.
  if (provider_) {
    ArrangeChildren(rect_);
  } else {
    ListBoxTemplate<VBox>::PlaceContent();
  }
}

int VirtualListBox::GetCurSel() const { return provider_ ? selected_item_ : ListBoxTemplate<VBox>::GetCurSel(); }

Control* VirtualListBox::RowOf(int index) const {
  for (size_t i = 0; i < row_items_.size() && i < items_.size(); ++i) {
    if (row_items_[i] == index && items_[i]->IsVisible()) return items_[i].get();
  }
  return nullptr;
}

bool VirtualListBox::SelectItem(int index, bool trigger) {
  if (!provider_) return ListBoxTemplate<VBox>::SelectItem(index, trigger);
  if (index < 0 || static_cast<size_t>(index) >= provider_->GetItemCount()) return false;
  // Into view by the least move; the rows are then filled and placed for the new position (still showing the old
  // selection, which gives way below with its "unselect").
  const long long top = static_cast<long long>(index) * row_height_;
  // With rows of 20, a view of 100 and position 0, item 7 spans 140 to 160, so y becomes 160 - 100
  // = 60; going up, the item's top becomes the position.
  const long long view = std::max(0, view_.height());
  long long y = pos_.y;
  if (top < y) y = top;
  else if (top + row_height_ > y + view) y = top + row_height_ - view;
  if (y != pos_.y) SetScrollPos({pos_.x, static_cast<int>(std::clamp<long long>(y, 0, range_.cy))});
  selected_item_ = index;
  auto self = base::MakeWeakPtr(this);
  Control* row = RowOf(index);
  UnselectOthers(row);
  if (!self) return true;
  if (auto* item = row ? AsItem(row) : nullptr) {
    item->Selected(true, trigger);
  } else if (trigger) {
    // Rows that are no list items: the list itself tells of the new selection.
    SendEvent(EventType::kSelect);
  }
  return true;
}

bool VirtualListBox::SelectByKey(unsigned key) {
  if (!provider_) return ListBoxTemplate<VBox>::SelectByKey(key);
  const int arrow = ArrowStep(key), page_dir = KeyPage(key), home_end = KeyHomeEnd(key);
  if (!arrow && !page_dir && !home_end) return false;
  const int count = static_cast<int>(std::min<size_t>(provider_->GetItemCount(), 1u << 30));
  // Most items have no row that could be asked whether it is usable, so each index counts as
  // usable.
  const int target = NavigationTarget(selected_item_, count, arrow, page_dir * PageStep(row_height_), home_end,
                                      [](int) { return true; });
  if (target >= 0 && target != selected_item_) SelectItem(target, true);
  return true;
}

int VirtualListBox::GetRowItem(const Control* row) const {
  const int i = GetItemIndex(row);
  return i >= 0 && static_cast<size_t>(i) < row_items_.size() ? row_items_[static_cast<size_t>(i)] : -1;
}

// Lays out the rows from the scroll position. With rows of 30, a view of 100 and position 45,
// there are 100 / 30 + 2 = 5 rows; the first shows item 1 at 30 - 45 = -15 from the top, and the
// last ends at 135, past the view.
void VirtualListBox::ArrangeChildren(const Rect& rect) {
  if (!provider_) {
    ListBoxTemplate<VBox>::ArrangeChildren(rect);
    return;
  }
  view_ = rect;
  const long long count = static_cast<long long>(provider_->GetItemCount());
  // Multiplied in 64 bits and then capped, so a huge item count cannot overflow the int.
  content_ = {rect.width(), static_cast<int>(std::min<long long>(count * row_height_, 100LL * kMaxSkinLength))};
  range_ = {0, std::max(0, content_.cy - view_.height())};
  pos_ = {0, std::clamp(pos_.y, 0, range_.cy)};
  // Enough rows to cover the view at any scroll position.
  const size_t rows = static_cast<size_t>(std::max(0, view_.height()) / row_height_ + 2);
  while (items_.size() < rows) {
    std::unique_ptr<Control> row = provider_->CreateRow();
    if (!row) break;
    Control* raw = row.get();
    items_.push_back(std::move(row));
    raw->SetWindow(window_, this, true);
    raw->SetInternVisible(IsVisible());
    row_items_.push_back(-1);
  }
  const long long first = pos_.y / row_height_;
  for (size_t i = 0; i < items_.size(); ++i) {
    Control* row = items_[i].get();
    const long long index = first + static_cast<long long>(i);
    if (index >= count) {
      // A spare row is hidden and marked -1, so it is filled afresh when an item comes to it
      // again.
      row->SetInternVisible(false);
      row_items_[i] = -1;
      continue;
    }
    row->SetInternVisible(IsVisible());
    // A row that still shows the same item is not refilled; changed data for that item needs
    // Refresh to show at once.
    if (row_items_[i] != index) {
      row_items_[i] = static_cast<int>(index);
      provider_->FillRow(row, static_cast<size_t>(index));
      // A reused row shows the selection of the item it now shows, quietly.
      if (auto* item = AsItem(row)) item->Selected(index == selected_item_, false);
    }
    const int top = view_.top + static_cast<int>(index * row_height_ - pos_.y);
    row->SetPos({view_.left, top, view_.right, top + row_height_});
  }
  PlaceBars(rect);
}

// ---- TreeView ----

const AttributeTable& TreeView::Attributes() {
  static constexpr AttributeEntry kEntries[] = {
      ClampedIntEntry<&TreeView::indent_, 0, kMaxSkinLength>("indent"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &ListBoxTemplate<VBox>::Attributes());
  return kTable;
}

void TreeView::SetWindow(WindowHost* window, Box* parent, bool init) {
  ListBoxTemplate<VBox>::SetWindow(window, parent, init);
  // nodes_ is kept apart from the list's own items, so the base call does not reach the nodes.
  for (auto& node : nodes_) node->SetWindow(window, this, init);
}

// A node goes into nodes_ rather than items_ and is hidden on arrival. An index past the end
// appends: with 3 nodes, index 10 inserts at 3.
bool TreeView::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!control || control.get() == this) return false;
  Control* raw = control.get();
  nodes_.insert(nodes_.begin() + static_cast<ptrdiff_t>(std::min(index, nodes_.size())), std::move(control));
  raw->SetWindow(window_, this, true);
  raw->SetInternVisible(false);
  return true;
}

}  // namespace ui
