/*
 * Delivers pointer and key input to controls as events. Moves, left presses and double clicks go
 * to the captured control, or else to the one Target finds; right-button and wheel input ignores
 * the capture, and keys go to the focused control. MouseMove keeps hot_ in step with the pointer,
 * and ButtonDown and ButtonUp run it as well. The kept pointers are raw and a handler may remove
 * controls, so ControlRemoved must be called for each one that goes, and members are read again
 * after a Send.
 */
#include "skin/core/input_router.h"

namespace ui {

Control* InputRouter::Target(Point pt) const {
  Control* root = root_ ? root_() : nullptr;
  return root ? root->FindControlAt(pt) : nullptr;
}

// Ignores a null control, so callers may pass Target's result unchecked.
void InputRouter::Send(Control* c, EventType type, Point pt, unsigned modifiers, int wheel) {
  if (!c) return;
  EventArgs e;
  e.type = type;
  e.sender = c;
  e.mouse = pt;
  e.modifiers = modifiers;
  e.wheel_delta = wheel;
  c->HandleEvent(e);
}

void InputRouter::MouseMove(Point pt, unsigned modifiers) {
  last_point_ = pt;
  hovered_ = false;
  // hot_ stays as it was during a capture: no enter or leave is sent until the move at the end of
  // ButtonUp catches up.
  if (capture_) {
    Send(capture_, EventType::kMouseMove, pt, modifiers);
    return;
  }
  Control* now = Target(pt);
  if (now != hot_) {
    Control* old = hot_;
    hot_ = now;
    // A leave handler may remove controls; ControlRemoved then clears hot_.
    if (old) Send(old, EventType::kMouseLeave, pt, modifiers);
    if (hot_) Send(hot_, EventType::kMouseEnter, pt, modifiers);
  }
  // The cursor shape is chosen on every move: handlers of "setcursor" may change it first.
  if (hot_) Send(hot_, EventType::kSetCursor, pt, modifiers);
  if (hot_) Send(hot_, EventType::kMouseMove, pt, modifiers);
}

void InputRouter::MouseHover() {
  if (hovered_ || capture_ || !hot_) return;
  hovered_ = true;
  Send(hot_, EventType::kMouseHover, last_point_, 0);
}

void InputRouter::MouseLeaveWindow() {
  if (capture_) return;
  if (Control* old = hot_) {
    // Cleared before the event, so that a handler that comes back here cannot cause a second
    // leave.
    hot_ = nullptr;
    Send(old, EventType::kMouseLeave, last_point_, 0);
  }
}

void InputRouter::ButtonDown(Point pt, unsigned modifiers) {
  // Makes sure the control under the pointer has had its enter before the press, even if no move
  // came first.
  MouseMove(pt, modifiers);
  Control* c = capture_ ? capture_ : Target(pt);
  if (!c) return;
  // The focus events may destroy the control; the press is then dropped.
  auto target = base::MakeWeakPtr(c);
  if (c->IsEnabled() && !c->IsNoFocus() && c->IsKeyboardEnabled()) SetFocus(c);
  if (target) Send(c, EventType::kButtonDown, pt, modifiers);
}

void InputRouter::ButtonUp(Point pt, unsigned modifiers) {
  Control* c = capture_ ? capture_ : Target(pt);
  Send(c, EventType::kButtonUp, pt, modifiers);
  // A button releases its capture itself; make sure nothing stays captured after the press.
  capture_ = nullptr;
  // After a drag that ended over another control, this sends the overdue leave and enter.
  MouseMove(pt, modifiers);
}

void InputRouter::DoubleClick(Point pt, unsigned modifiers) {
  Send(capture_ ? capture_ : Target(pt), EventType::kDoubleClick, pt, modifiers);
}

void InputRouter::RightButtonDown(Point pt, unsigned modifiers) {
  Control* c = Target(pt);
  Send(c, EventType::kRButtonDown, pt, modifiers);
}

void InputRouter::RightButtonUp(Point pt, unsigned modifiers) {
  Control* c = Target(pt);
  if (!c) return;
  if (c->IsContextMenuUsed()) {
    Send(c, EventType::kContextMenu, pt, modifiers);
  } else {
    Send(c, EventType::kRButtonUp, pt, modifiers);
  }
}

void InputRouter::ScrollWheel(Point pt, int delta, unsigned modifiers) {
  Send(Target(pt), EventType::kScrollWheel, pt, modifiers, delta);
}

// True means the event was delivered, not that the control made use of it.
bool InputRouter::SendKey(EventType type, unsigned key, unsigned modifiers) {
  // Keys go to the focused control only, and only while it takes the keyboard.
  if (!focus_ || !focus_->IsEnabled() || !focus_->IsKeyboardEnabled()) return false;
  EventArgs e;
  e.type = type;
  e.sender = focus_;
  e.key = key;
  e.modifiers = modifiers;
  focus_->HandleEvent(e);
  return true;
}

bool InputRouter::KeyDown(unsigned key, unsigned modifiers) { return SendKey(EventType::kKeyDown, key, modifiers); }

bool InputRouter::SysKey(unsigned key, unsigned modifiers) { return SendKey(EventType::kSysKey, key, modifiers); }

bool InputRouter::KeyUp(unsigned key, unsigned modifiers) { return SendKey(EventType::kKeyUp, key, modifiers); }

bool InputRouter::Char(const std::string& text, unsigned modifiers) {
  if (!focus_ || !focus_->IsEnabled() || !focus_->IsKeyboardEnabled()) return false;
  EventArgs e;
  e.type = EventType::kChar;
  e.sender = focus_;
  e.text = text;
  e.modifiers = modifiers;
  focus_->HandleEvent(e);
  return true;
}

void InputRouter::SetFocus(Control* c) {
  // A control that refuses focus leaves the present one in place; null passes and clears the
  // focus.
  if (c && (c->IsNoFocus() || !c->IsKeyboardEnabled())) return;
  if (c == focus_) return;
  Control* old = focus_;
  focus_ = c;
  if (old) Send(old, EventType::kKillFocus, last_point_, 0);
  // The kill-focus handler may have moved the focus or removed `c`; set-focus is then not sent.
  if (focus_ && focus_ == c) Send(focus_, EventType::kSetFocus, last_point_, 0);
}

// Only forgets the control: no leave or kill-focus is sent to one that is going.
void InputRouter::ControlRemoved(Control* c) {
  if (hot_ == c) hot_ = nullptr;
  if (capture_ == c) capture_ = nullptr;
  if (focus_ == c) focus_ = nullptr;
}

}  // namespace ui
