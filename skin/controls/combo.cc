/*
 * Keeps the entries of a drop-down in one list box and moves that list between the combo and a
 * drop-down window. While closed, the list sits hidden in list_holder_; ShowDropDown hands it to
 * the window and CloseDropDown or TakeBackList brings it back. list_ points at it throughout, so
 * entry and selection calls work in both states. The selection lives in the list alone: its
 * bubbled select events repaint the combo and are raised again from it. Hiding, disabling or
 * moving the combo to another window closes the drop-down first.
 */
#include "skin/controls/combo.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <vector>

#include "base/thread_manager.h"
#include "skin/controls/label.h"
#include "skin/controls/list_box.h"
#include "skin/core/global_manager.h"
#include "skin/core/tree_dump.h"
#include "skin/core/window_host.h"
#include "skin/markup/values.h"

namespace ui {

namespace {

// The text an entry shows, for list items and the other text-bearing controls.
const LabelTemplate<Box>* BoxLabel(const Control* c) { return dynamic_cast<const LabelTemplate<Box>*>(c); }
const LabelTemplate<Control>* PlainLabel(const Control* c) { return dynamic_cast<const LabelTemplate<Control>*>(c); }

// std::clamp is undefined when its upper bound lies below the lower one, so a reversed range
// yields the low end.
int ClampToRange(int v, int low, int high) { return high < low ? low : std::clamp(v, low, high); }

}  // namespace

// Picks the side first, then shifts the box into the work area. For a combo at {100, 700, 300,
// 730}, size {0, 150} and a work area of {0, 0, 1000, 800}, the width becomes 200; below would end
// at 880, above starts at 550, so the result is {100, 550, 300, 700}.
Rect PlaceDropBox(const Rect& combo, Size size, bool popup_top, const Rect& work) {
  int w = size.cx > 0 ? size.cx : combo.width();
  int h = size.cy > 0 ? size.cy : kDefaultDropBoxHeight;
  const bool bounded = !work.IsEmpty();
  if (bounded) {
    // Shrunk before the position above the combo is worked out, since that depends on the final
    // height.
    w = std::min(w, work.width());
    h = std::min(h, work.height());
  }
  w = std::max(w, 1);
  h = std::max(h, 1);
  int x = combo.left;
  const int below = combo.bottom, above = combo.top - h;
  int y = popup_top ? above : below;
  if (bounded) {
    const bool below_fits = below + h <= work.bottom;
    const bool above_fits = above >= work.top;
    // When neither side has room the chosen side stays, and the clamp below pushes the box inside,
    // where it may cover the combo.
    if (popup_top && !above_fits && below_fits) y = below;
    if (!popup_top && !below_fits && above_fits) y = above;
    x = ClampToRange(x, work.left, work.right - w);
    y = ClampToRange(y, work.top, work.bottom - h);
  }
  return {x, y, x + w, y + h};
}

// ---- Combo ----

Combo::Combo() : list_holder_(std::make_unique<VListBox>()), list_(list_holder_.get()) {
  list_->SetInternVisible(false);
  // An entry selected in the list (by click or program code) is the combo's selection.
  list_->AttachBubbledEvent(EventType::kSelect, [this](EventArgs& e) {
    // Only a direct child of the list counts, so a select raised by a control inside an entry is
    // passed over.
    if (e.sender && e.sender->GetParent() == list_) OnEntrySelected();
    return true;
  });
  // A click on an entry, selected already or not, closes the drop-down; after the events of the click have run.
  list_->AttachBubbledEvent(EventType::kClick, [this](EventArgs& e) {
    if (e.sender && e.sender->GetParent() == list_) PostClose();
    return true;
  });
}

Combo::~Combo() { CloseDropDown(); }

const AttributeTable& Combo::Attributes() {
  using K = Combo;
  static constexpr AttributeEntry kEntries[] = {
      ReportEntry<K>(
          "cursel", [](const K& k) { return std::to_string(k.GetCurSel()); }, AttributeKind::kRaw),
      Entry<K>(
          "dropbox",
          [](K& k, std::string_view v) {
            k.drop_attributes_ = v;
            k.list_->ApplyAttributeList(v);
          },
          [](const K& k) { return k.drop_attributes_; }),
      SizeEntry<&K::SetDropBoxSize, &K::drop_size_>("dropboxsize"),
      ReportEntry<K>(
          "dropdown", [](const K& k) { return attribute_detail::Text(k.IsDropDownOpen()); }, AttributeKind::kRaw),
      BoolEntry<&K::popup_top_>("popuptop"),
      ReportEntry<K>("selectedtext", [](const K& k) { return k.GetText(); }),
      // Taken by the combo and ignored: the list's bars come from "dropbox".
      Entry<K>("vscrollbar", [](K&, std::string_view) {}),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &Box::Attributes());
  return kTable;
}

void Combo::SetDropBoxSize(Size size) { drop_size_ = {ClampLength(size.cx), ClampLength(size.cy)}; }

void Combo::SetWindow(WindowHost* window, Box* parent, bool init) {
  // Closed while window_ is still the old window, because TakeBackList hands the list that
  // pointer; the new window reaches the list below.
  if (window != window_) CloseDropDown();
  Box::SetWindow(window, parent, init);
  // The entries belong to the combo's window while the list is closed (option groups, images, classes).
  if (list_holder_) list_holder_->SetWindow(window, nullptr, false);
}

void Combo::SetVisible(bool visible) {
  if (!visible) CloseDropDown();
  Box::SetVisible(visible);
}

void Combo::SetInternVisible(bool visible) {
  if (!visible) CloseDropDown();
  Box::SetInternVisible(visible);
}

void Combo::SetEnabled(bool enabled) {
  if (!enabled) CloseDropDown();
  Box::SetEnabled(enabled);
}

void Combo::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  // Handlers run by a selection change may destroy the combo, so the base class gets the event
  // only if it is still there.
  auto self = base::MakeWeakPtr(this);
  if (enabled_) {
    // A double click's second press comes as a press too; the double click itself changes nothing more.
    if (event.type == EventType::kButtonDown) {
      Activate();
    } else if (event.type == EventType::kKeyDown && event.key == GDK_KEY_Escape) {
      CloseDropDown();
    } else if (event.type == EventType::kKeyDown && (event.key == GDK_KEY_Up || event.key == GDK_KEY_Down)) {
      SelectNext(event.key == GDK_KEY_Down ? 1 : -1);
    }
  }
  if (self) Box::HandleEvent(event);
}

bool Combo::Activate() {
  if (!IsActivatable()) return false;
  if (IsDropDownOpen()) {
    CloseDropDown();
    return true;
  }
  return ShowDropDown();
}

bool Combo::Add(std::unique_ptr<Control> control) { return AddAt(std::move(control), GetEntryCount()); }

bool Combo::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!list_->AddAt(std::move(control), index)) return false;
  Invalidate();
  return true;
}

bool Combo::Remove(Control* control) {
  if (!list_->Remove(control)) return false;
  Invalidate();
  return true;
}

void Combo::RemoveAll() {
  list_->RemoveAll();
  Invalidate();
}

size_t Combo::GetEntryCount() const { return list_->GetCount(); }

Control* Combo::GetEntryAt(size_t index) const { return list_->GetItemAt(index); }

int Combo::GetCurSel() const { return list_->GetCurSel(); }

bool Combo::SelectItem(int index, bool trigger) {
  // Selecting the current entry again is a success without an event; -1 goes on to the list, which
  // refuses it.
  if (index == GetCurSel() && index >= 0) return true;
  auto self = base::MakeWeakPtr(this);
  const bool ok = list_->SelectItem(index, trigger);
  if (self) Invalidate();
  return ok;
}

bool Combo::SelectNext(int step) {
  const int count = static_cast<int>(GetEntryCount());
  int i = GetCurSel();
  // With nothing selected the walk starts just outside the list: of 5 entries, step 1 looks at 0
  // first and step -1 at 4.
  if (i < 0) i = step > 0 ? -1 : count;
  for (i += step; i >= 0 && i < count; i += step) {
    Control* entry = GetEntryAt(static_cast<size_t>(i));
    // The entry's own visibility is asked because the list around it is hidden while the drop-down
    // is closed.
    if (dynamic_cast<ListContainerElement*>(entry) && entry->IsOwnVisible() && entry->IsEnabled()) {
      return SelectItem(i, true);
    }
  }
  return false;
}

std::string Combo::GetText() const {
  const int sel = GetCurSel();
  if (sel < 0) return {};
  const Control* entry = GetEntryAt(static_cast<size_t>(sel));
  if (auto* label = BoxLabel(entry)) return label->GetText();
  if (auto* label = PlainLabel(entry)) return label->GetText();
  return {};
}

void Combo::OnEntrySelected() {
  Invalidate();
  SendEvent(EventType::kSelect);
}

void Combo::PaintText(cairo_t* cr) {
  const int sel = GetCurSel();
  if (sel < 0) return;
  const Control* entry = GetEntryAt(static_cast<size_t>(sel));
  const auto* label = BoxLabel(entry);
  const std::string text = GetText();
  if (text.empty()) return;
  // The selected entry's text as the entry draws it: its font, padding and colour, on one line.
  Rect area = rect_;
  std::string font;
  ColorName color = enabled_ ? GlobalManager::GetDefaultTextColor() : GlobalManager::GetDefaultDisabledTextColor();
  if (label) {
    const Rect& p = label->GetTextPadding();
    area = {area.left + p.left, area.top + p.top, area.right - p.right, area.bottom - p.bottom};
    font = label->GetFont();
    color = label->ResolveTextColorName(enabled_ ? ControlState::kNormal : ControlState::kDisabled);
  } else if (auto* plain = PlainLabel(entry)) {
    font = plain->GetFont();
    color = plain->ResolveTextColorName(enabled_ ? ControlState::kNormal : ControlState::kDisabled);
  }
  TextOptions options;
  options.style.flags = TextStyle::kLeft | TextStyle::kVCenter | TextStyle::kSingleLine;
  DrawText(cr, area, text, font, GlobalManager::GetTextColor(color), options);
}

bool Combo::ShowDropDown() {
  if (drop_ || !list_holder_ || !window_ || !IsVisible() || !IsEnabled()) return false;
  std::unique_ptr<Control> list = std::move(list_holder_);
  ComboDropDown* drop = window_->OpenDropDown(*this, list);
  // A failed open may leave the list in the local pointer; it must go back to list_holder_, or
  // list_ would dangle once that pointer is destroyed.
  if (!drop) {
    if (list) TakeBackList(std::move(list));
    return false;
  }
  drop_ = drop->GetWeakPtr();
  // The selected entry in view.
  if (const int sel = GetCurSel(); sel >= 0) list_->SelectItem(sel, false);
  Invalidate();
  return true;
}

void Combo::CloseDropDown() {
  // drop_ is emptied before anything else runs, so a nested call returns at once.
  ComboDropDown* drop = std::exchange(drop_, {}).get();
  if (!drop) return;
  // The list is taken out before the window is dismissed, so the entries outlive it.
  if (std::unique_ptr<Control> list = drop->TakeList()) TakeBackList(std::move(list));
  drop->Dismiss();
  Invalidate();
}

// The list must be the VListBox that list_ points at, since the cast is unchecked. It is tied to
// the combo's window again and hidden, the state a closed combo keeps.
void Combo::TakeBackList(std::unique_ptr<Control> list) {
  drop_.reset();
  list_holder_.reset(static_cast<VListBox*>(list.release()));
  list_holder_->SetWindow(window_, nullptr, false);
  list_holder_->SetInternVisible(false);
}

void Combo::PostClose() {
  // The click that asks for it is still being delivered inside the drop-down window.
  if (!base::ThreadManager::PostWeakTask(base::kUiThreadId, *this, [this] { CloseDropDown(); })) CloseDropDown();
}

ComboDropDown* Combo::GetDropDown() const { return drop_.get(); }

}  // namespace ui
