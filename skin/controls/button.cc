/*
 * Turns mouse and key input into clicks and builds toggling and grouped selection on top.
 * HandleEvent tracks the press, lets the base class handle the event, then calls the virtual
 * Activate; a check box flips its state there and an option selects itself, before the button's
 * own Activate sends the click. Selected images and colours are swapped into the base class's
 * fields while it paints. Options of a group find each other through a list in the window's skin
 * state, which they join and leave as their window or group changes.
 */
#include "skin/controls/button.h"

#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <string_view>

#include "skin/core/global_manager.h"
#include "skin/markup/values.h"
#include "skin/core/window_host.h"

namespace ui {

// ---- Button ----

template <typename Base>
ButtonTemplate<Base>::ButtonTemplate() {
  this->text_style_.flags = TextStyle::kCenter | TextStyle::kVCenter | TextStyle::kSingleLine;
}

template <typename Base>
void ButtonTemplate<Base>::HandleEvent(EventArgs& event) {
  if (!event.sender) event.sender = this;
  bool click = false;
  if (this->enabled_) {
    switch (event.type) {
      case EventType::kButtonDown:
      case EventType::kDoubleClick:
        button_down_ = true;
        this->SetState(ControlState::kPushed);
        // With the mouse captured, the release reaches this control even when the pointer has left
        // it, so button_down_ gets cleared.
        if (this->window_) this->window_->SetCapture(this);
        break;
      case EventType::kMouseMove:
        if (button_down_) {
          // Dragging off the held button shows it normal and dragging back shows it pushed again,
          // a preview of whether a release here would click.
          this->SetState(this->rect_.Contains(event.mouse) ? ControlState::kPushed : ControlState::kNormal);
        }
        break;
      case EventType::kButtonUp:
        if (button_down_) {
          button_down_ = false;
          if (this->window_) this->window_->ReleaseCapture(this);
          click = this->rect_.Contains(event.mouse);
          this->SetState(click ? ControlState::kHot : ControlState::kNormal);
          if (!click) this->StartHotFade(false);
        }
        break;
      case EventType::kMouseLeave:
        // While the button is held the control keeps the mouse; the state follows the pointer on moves.
        if (button_down_) {
          // Listeners still hear of the leave, but the base class does not handle it, so the state
          // set by the last move stays.
          this->SendEvent(event);
          return;
        }
        break;
      case EventType::kKeyDown:
        click = event.key == GDK_KEY_Return || event.key == GDK_KEY_KP_Enter || event.key == GDK_KEY_space;
        break;
      default:
        break;
    }
  }
  // Handlers run by the base class may destroy this control, so the click is only noted above and
  // sent last, once the weak pointer shows the control is still there.
  auto self = base::MakeWeakPtr(this);
  Base::HandleEvent(event);
  if (click && self) Activate();
}

template <typename Base>
bool ButtonTemplate<Base>::Activate() {
  if (!this->IsActivatable()) return false;
  this->SendEvent(EventType::kClick);
  return true;
}

// The template bodies are in this source file, so other files can link only against the two bases
// instantiated here.
template class ButtonTemplate<Control>;
template class ButtonTemplate<Box>;

// ---- CheckBox ----

template <typename Base>
const AttributeTable& CheckBoxTemplate<Base>::Attributes() {
  using K = CheckBoxTemplate<Base>;
  using enum AttributeEffect;
  using enum ControlState;
  static constexpr AttributeEntry kEntries[] = {
      Entry<K>(
          "selected", [](K& k, std::string_view v) { k.Selected(markup::ParseBool(v), true); },
          [](const K& k) { return attribute_detail::Text(k.selected_); }),
      StateEntry<&K::SetSelectedStateColor, kDisabled>("selecteddisabledcolor"),
      StateEntry<&K::SetSelectedStateImage, kDisabled>("selecteddisabledimage"),
      StateEntry<&K::selected_fore_images_, kDisabled>("selectedforedisabledimage", kRepaint),
      StateEntry<&K::selected_fore_images_, kHot>("selectedforehotimage", kRepaint),
      StateEntry<&K::selected_fore_images_, kNormal>("selectedforenormalimage", kRepaint),
      StateEntry<&K::selected_fore_images_, kPushed>("selectedforepushedimage", kRepaint),
      StateEntry<&K::SetSelectedStateColor, kHot>("selectedhotcolor"),
      StateEntry<&K::SetSelectedStateImage, kHot>("selectedhotimage"),
      StateEntry<&K::SetSelectedStateColor, kNormal>("selectednormalcolor"),
      StateEntry<&K::SetSelectedStateImage, kNormal>("selectednormalimage"),
      StateEntry<&K::SetSelectedStateColor, kPushed>("selectedpushedcolor"),
      StateEntry<&K::SetSelectedStateImage, kPushed>("selectedpushedimage"),
      ColorEntry<&K::SetSelectedTextColor, &K::selected_text_color_>("selectedtextcolor"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &ButtonTemplate<Base>::Attributes());
  return kTable;
}

template <typename Base>
bool CheckBoxTemplate<Base>::Activate() {
  if (!this->IsActivatable()) return false;
  auto self = base::MakeWeakPtr(this);
  // The state flips before the click is sent, so a click handler already reads the new value. A
  // select handler may destroy the control; then nothing more of it is touched, and true reports
  // that the activation took place.
  Selected(!selected_, true);
  if (!self) return true;
  return ButtonTemplate<Base>::Activate();
}

template <typename Base>
void CheckBoxTemplate<Base>::Selected(bool selected, bool trigger) {
  // Setting the present state again neither repaints nor raises an event.
  if (selected_ == selected) return;
  selected_ = selected;
  this->Invalidate();
  if (trigger) this->SendEvent(selected ? EventType::kSelect : EventType::kUnselect);
}

template <typename Base>
void CheckBoxTemplate<Base>::SetSelectedStateImage(ControlState s, const std::string& descriptor) {
  selected_images_.Make().For(s).SetDescriptor(descriptor);
  this->Invalidate();
}

template <typename Base>
void CheckBoxTemplate<Base>::SetSelectedStateColor(ControlState s, const ColorName& c) {
  switch (s) {
    case ControlState::kHot: selected_colors_.Make().hot = c; break;
    case ControlState::kPushed: selected_colors_.Make().pushed = c; break;
    case ControlState::kDisabled: selected_colors_.Make().disabled = c; break;
    default: selected_colors_.Make().normal = c; break;
  }
  this->Invalidate();
}

template <typename Base>
void CheckBoxTemplate<Base>::SetSelectedTextColor(const ColorName& c) {
  selected_text_color_ = c;
  this->Invalidate();
}

template <typename Base>
void CheckBoxTemplate<Base>::PaintStatusColor(cairo_t* cr) {
  const StateColors& c = selected_colors_.get();
  const bool any = !c.normal.empty() || !c.hot.empty() || !c.pushed.empty() || !c.disabled.empty();
  // A selected box without any selected colour keeps its ordinary state colours instead of losing
  // them to an empty set.
  if (!selected_ || !any) {
    Base::PaintStatusColor(cr);
    return;
  }
  // While selected the selected colours stand in for the state colours.
  this->state_colors_.swap(selected_colors_);
  Base::PaintStatusColor(cr);
  // The swap must be undone after painting, or the next paint would find the two sets exchanged.
  this->state_colors_.swap(selected_colors_);
}

template <typename Base>
void CheckBoxTemplate<Base>::PaintStatusImage(cairo_t* cr) {
  if (!selected_) {
    Base::PaintStatusImage(cr);
    return;
  }
  auto has_any = [](const LazyGroup<StateImages>& group) {
    const StateImages& s = group.get();
    return !s.normal.empty() || !s.hot.empty() || !s.pushed.empty() || !s.disabled.empty();
  };
  // Selected images replace the state images; a set the skin left empty keeps the unselected one.
  const bool swap_back = has_any(selected_images_);
  const bool swap_fore = has_any(selected_fore_images_);
  if (swap_back) this->state_images_.swap(selected_images_);
  if (swap_fore) this->fore_state_images_.swap(selected_fore_images_);
  Base::PaintStatusImage(cr);
  if (swap_back) this->state_images_.swap(selected_images_);
  if (swap_fore) this->fore_state_images_.swap(selected_fore_images_);
}

template <typename Base>
ColorName CheckBoxTemplate<Base>::CurrentTextColorName() const {
  // A disabled control skips the selected colour and takes the button's choice.
  if (selected_ && !selected_text_color_.empty() && this->enabled_) return selected_text_color_;
  return ButtonTemplate<Base>::CurrentTextColorName();
}

template class CheckBoxTemplate<Control>;
template class CheckBoxTemplate<Box>;

// ---- Option ----

template <typename Base>
const AttributeTable& OptionTemplate<Base>::Attributes() {
  using O = OptionTemplate<Base>;
  static constexpr AttributeEntry kEntries[] = {
      TextEntry<&O::SetGroup, &O::group_>("group"),
  };
  static_assert(IsSortedByName(kEntries));
  static const AttributeTable kTable(kEntries, &CheckBoxTemplate<Base>::Attributes());
  return kTable;
}

template <typename Base>
void OptionTemplate<Base>::SetWindow(WindowHost* window, Box* parent, bool init) {
  // Leaving comes before the base class changes window_, and goes by group_window_, the window
  // whose list really holds this option. With a null window the option leaves and JoinGroup then
  // does nothing.
  if (window != group_window_) LeaveGroup();
  CheckBoxTemplate<Base>::SetWindow(window, parent, init);
  JoinGroup();
}

template <typename Base>
void OptionTemplate<Base>::SetGroup(const std::string& group) {
  // The old list is found by group_, so the option must leave before the name changes.
  LeaveGroup();
  group_ = group;
  JoinGroup();
  if (this->selected_) {
    // Joining a group selected: the others of the group give way.
    this->selected_ = false;
    Selected(true, false);
  }
}

template <typename Base>
void OptionTemplate<Base>::JoinGroup() {
  // An option without a group or a window is in no list, and group_window_ shows when it has
  // already joined this one.
  if (group_.empty() || !this->window_ || group_window_ == this->window_) return;
  auto& members = this->window_->skin_state().option_groups[group_];
  if (std::find(members.begin(), members.end(), this) == members.end()) members.push_back(this);
  group_window_ = this->window_;
}

template <typename Base>
void OptionTemplate<Base>::LeaveGroup() {
  if (!group_window_) return;
  auto& groups = group_window_->skin_state().option_groups;
  if (auto it = groups.find(group_); it != groups.end()) {
    auto& members = it->second;
    // The list holds Control pointers, so this is cast to the same type for the comparison. A
    // group that loses its last member is dropped from the map.
    members.erase(std::remove(members.begin(), members.end(), static_cast<Control*>(this)), members.end());
    if (members.empty()) groups.erase(it);
  }
  group_window_ = nullptr;
}

template <typename Base>
void OptionTemplate<Base>::Selected(bool selected, bool trigger) {
  if (this->selected_ == selected) return;
  if (selected && group_window_) {
    // Copy: unselecting runs handlers that may change the group.
    const auto members = group_window_->skin_state().option_groups[group_];
    for (Control* other : members) {
      if (other == this) continue;
      if (auto* peer = dynamic_cast<OptionGroupMember*>(other)) {
        // The plain and the container form are unrelated instantiations, so each peer is tried as
        // both; at most one cast succeeds.
        auto* check = dynamic_cast<CheckBoxTemplate<Control>*>(other);
        auto* check_box = dynamic_cast<CheckBoxTemplate<Box>*>(other);
        if ((check && check->IsSelected()) || (check_box && check_box->IsSelected())) peer->UnselectForGroup();
      }
    }
  }
  // Its own state changes last. If A is selected and B is clicked, A raises unselect, then B
  // raises select, then B raises click.
  CheckBoxTemplate<Base>::Selected(selected, trigger);
}

template <typename Base>
bool OptionTemplate<Base>::Activate() {
  if (!this->IsActivatable()) return false;
  auto self = base::MakeWeakPtr(this);
  // A click on an option already selected changes nothing here but still sends the click. The call
  // below goes to the button's Activate, past the check box's, which would toggle the state back
  // off.
  Selected(true, true);
  if (!self) return true;
  return ButtonTemplate<Base>::Activate();
}

template class OptionTemplate<Control>;
template class OptionTemplate<Box>;

}  // namespace ui
