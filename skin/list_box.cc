/*
 * These list controls keep at most one item selected, whether the selection comes from an item's
 * own event or from program code. Select events that bubble up and calls to SelectItem both end in
 * UnselectOthers, which clears the other items. VirtualListBox shows a long data set through a
 * small pool of row controls: ArrangeChildren works out which items are in view and has the
 * provider fill the rows. TreeView stores the controls it is given in a separate node list and
 * keeps them hidden.
 */
#include "skin/list_box.h"

#include <algorithm>

#include "skin/markup/values.h"

namespace ui {

ListContainerElement::ListContainerElement() {
  text_style_.flags = TextStyle::kLeft | TextStyle::kVCenter | TextStyle::kSingleLine;
  receive_pointer_ = false;
}

namespace {

// Gives null for a child of another type as well as for a null pointer, so lists may hold other
// controls between their items.
ListContainerElement* AsItem(Control* c) { return dynamic_cast<ListContainerElement*>(c); }

}  // namespace

template <typename Layout>
ListBoxTemplate<Layout>::ListBoxTemplate() {
  // An item of this list selected (by click, attribute or program code): the others give way.
  this->AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
    // The parent test leaves out select events that bubble up from deeper controls, such as the
    // items of a list nested inside an item.
    if (e.sender && e.sender->GetParent() == this && AsItem(e.sender)) UnselectOthers(e.sender);
    return true;
  });
}

template <typename Layout>
bool ListBoxTemplate<Layout>::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "scrollselect") {
    scroll_select_ = markup::ParseBool(value);
    return true;
  }
  return ScrollBox<Layout>::SetAttribute(name, value);
}

template <typename Layout>
int ListBoxTemplate<Layout>::GetCurSel() const {
  for (size_t i = 0; i < this->items_.size(); ++i) {
    if (auto* item = AsItem(this->items_[i].get()); item && item->IsSelected()) return static_cast<int>(i);
  }
  return -1;
}

// The two vectors run in parallel: alive[i] tells whether others[i] still exists. After the
// collecting loop only locals are used, so a handler may remove items, or the list itself, while
// the loop runs.
template <typename Layout>
void ListBoxTemplate<Layout>::UnselectOthers(Control* keep) {
  // Collected first: unselect handlers may change the list.
  std::vector<std::weak_ptr<base::WeakFlag>> alive;
  std::vector<ListContainerElement*> others;
  for (auto& c : this->items_) {
    auto* item = AsItem(c.get());
    if (item && c.get() != keep && item->IsSelected()) {
      others.push_back(item);
      alive.push_back(item->GetWeakFlag());
    }
  }
  for (size_t i = 0; i < others.size(); ++i) {
    if (!alive[i].expired()) others[i]->Selected(false, true);
  }
}

// Returns false only for an index out of range or a child that is not an item. True does not
// promise that the item still exists, because handlers run on the way may have destroyed it or the
// list.
template <typename Layout>
bool ListBoxTemplate<Layout>::SelectItem(int index, bool trigger) {
  if (index < 0 || static_cast<size_t>(index) >= this->items_.size()) return false;
  auto* item = AsItem(this->items_[static_cast<size_t>(index)].get());
  if (!item) return false;
  auto alive = this->GetWeakFlag();
  auto item_alive = item->GetWeakFlag();
  UnselectOthers(item);
  // Both flags are tested after each step that can run handlers; touching the item or a member of
  // the list without this could use freed memory.
  if (alive.expired() || item_alive.expired()) return true;
  item->Selected(true, trigger);
  if (alive.expired() || item_alive.expired()) return true;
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
void ListBoxTemplate<Layout>::OnWheel(int delta) {
  if (!scroll_select_) {
    ScrollBox<Layout>::OnWheel(delta);
    return;
  }
  // The wheel moves the selection to the next usable item up or down.
  const int step = delta > 0 ? -1 : 1;
  const int count = static_cast<int>(this->items_.size());
  int i = GetCurSel();
  // With nothing selected the search starts just outside the list. With 5 items, wheeling down
  // starts at -1 and tries 0 first, wheeling up starts at 5 and tries 4 first.
  if (i < 0) i = step > 0 ? -1 : count;
  for (i += step; i >= 0 && i < count; i += step) {
    Control* c = this->items_[static_cast<size_t>(i)].get();
    if (AsItem(c) && c->IsVisible() && c->IsEnabled()) {
      SelectItem(i, true);
      return;
    }
  }
}

// The template bodies live in this source file, so a list over another layout needs its own line
// here to link.
template class ListBoxTemplate<Box>;
template class ListBoxTemplate<HBox>;
template class ListBoxTemplate<VBox>;
template class ListBoxTemplate<TileBox>;

// ---- VirtualListBox ----

void VirtualListBox::SetProvider(VirtualListProvider* provider, int row_height) {
  provider_ = provider;
  // The lower bound of 1 matters because ArrangeChildren divides by the row height.
  row_height_ = std::clamp(row_height, 1, kMaxSkinLength);
  RemoveAll();
  // row_items_ runs parallel to items_, so both are emptied together.
  row_items_.clear();
  RelayoutSelf();
}

void VirtualListBox::Refresh() {
  // No item has index -1, so the next ArrangeChildren fills each row in range again while reusing
  // the row controls.
  std::fill(row_items_.begin(), row_items_.end(), -1);
  RelayoutSelf();
}

int VirtualListBox::GetRowItem(const Control* row) const {
  const int i = GetItemIndex(row);
  return i >= 0 && static_cast<size_t>(i) < row_items_.size() ? row_items_[static_cast<size_t>(i)] : -1;
}

void VirtualListBox::ArrangeChildren(const Rect& rect) {
  if (!provider_) {
    ListBoxTemplate<VBox>::ArrangeChildren(rect);
    return;
  }
  view_ = rect;
  // The 64-bit type keeps count times row height from overflowing int before the cap is applied.
  const long long count = static_cast<long long>(provider_->GetItemCount());
  content_ = {rect.width(), static_cast<int>(std::min<long long>(count * row_height_, 100LL * kMaxSkinLength))};
  range_ = {0, std::max(0, content_.cy - view_.height())};
  // The data may have shrunk since the last pass, so the old scroll position is pulled back into
  // range.
  pos_ = {0, std::clamp(pos_.y, 0, range_.cy)};
  // Enough rows to cover the view at any scroll position.
  const size_t rows = static_cast<size_t>(std::max(0, view_.height()) / row_height_ + 2);
  // The pool grows but is not cut down here; when the provider returns no row, the layout goes on
  // with those it has.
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
      row->SetInternVisible(false);
      row_items_[i] = -1;
      continue;
    }
    row->SetInternVisible(IsVisible());
    // Row i shows item first + i, so a scroll inside one row refills nothing, while passing a row
    // boundary refills the rows. The index is stored before FillRow, so GetRowItem already gives
    // the new item during that call.
    if (row_items_[i] != index) {
      row_items_[i] = static_cast<int>(index);
      provider_->FillRow(row, static_cast<size_t>(index));
    }
    // At position 70 with rows of 20, first is 3 and its top is 60 - 70 = -10 relative to the
    // view, so the row is partly scrolled out.
    const int top = view_.top + static_cast<int>(index * row_height_ - pos_.y);
    row->SetPos({view_.left, top, view_.right, top + row_height_});
  }
  PlaceBars(rect);
}

// ---- TreeView ----

bool TreeView::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "indent") {
    indent_ = std::clamp(markup::ParseInt(value), 0, kMaxSkinLength);
    return true;
  }
  return ListBoxTemplate<VBox>::SetAttribute(name, value);
}

void TreeView::SetWindow(WindowHost* window, Box* parent, bool init) {
  ListBoxTemplate<VBox>::SetWindow(window, parent, init);
  // Nodes are held in nodes_ and not in items_, so they are given the window here as well.
  for (auto& node : nodes_) node->SetWindow(window, this, init);
}

bool TreeView::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!control || control.get() == this) return false;
  Control* raw = control.get();
  // An index past the end appends. The raw pointer was taken earlier because the move empties
  // `control`.
  nodes_.insert(nodes_.begin() + static_cast<ptrdiff_t>(std::min(index, nodes_.size())), std::move(control));
  raw->SetWindow(window_, this, true);
  raw->SetInternVisible(false);
  return true;
}

}  // namespace ui
