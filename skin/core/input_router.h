// Turns window input into control events: hot tracking (enter/leave), presses with capture, clicks, focus and keys.
//
// A window host owns one router and feeds it pointer and key input in client coordinates; the router asks the
// root for the control under the pointer. Hosts forward SetCapture/ReleaseCapture/SetFocusControl/ControlRemoved
// to it so that every reference it keeps is forgotten when a control goes.
#pragma once

#include <functional>
#include <string>

#include "skin/core/control.h"

namespace ui {

class InputRouter {
 public:
  // `root` gives the current root control (it may change or be null).
  explicit InputRouter(std::function<Control*()> root) : root_(std::move(root)) {}

  void MouseMove(Point pt, unsigned modifiers = 0);
  void MouseLeaveWindow();
  void ButtonDown(Point pt, unsigned modifiers = 0);
  void ButtonUp(Point pt, unsigned modifiers = 0);
  void DoubleClick(Point pt, unsigned modifiers = 0);
  void RightButtonDown(Point pt, unsigned modifiers = 0);
  void RightButtonUp(Point pt, unsigned modifiers = 0);
  void ScrollWheel(Point pt, int delta, unsigned modifiers = 0);
  // Keys go to the focused control; false when no control took them.
  bool KeyDown(unsigned key, unsigned modifiers = 0);
  bool KeyUp(unsigned key, unsigned modifiers = 0);
  bool Char(const std::string& text, unsigned modifiers = 0);
  // A key went down with Alt held: "syskey" to the focused control instead of "keydown"; false when none took it.
  bool SysKey(unsigned key, unsigned modifiers = 0);
  // The pointer has rested over the control under it: "mousehover", once until the pointer moves again.
  void MouseHover();

  // What the window shows for the pointer: the cursor shape and the tooltip of the control under it.
  CursorType cursor() const { return hot_ ? hot_->GetCursorType() : CursorType::kArrow; }
  std::string tooltip() const { return hot_ ? hot_->GetToolTipText() : std::string(); }

  Control* hot() const { return hot_; }
  Control* capture() const { return capture_; }
  Control* focus() const { return focus_; }

  void SetCapture(Control* c) { capture_ = c; }
  void ReleaseCapture(Control* c) {
    if (capture_ == c) capture_ = nullptr;
  }
  // Moves the focus, sending kill-focus and set-focus events.
  void SetFocus(Control* c);
  void ControlRemoved(Control* c);

 private:
  bool SendKey(EventType type, unsigned key, unsigned modifiers);
  Control* Target(Point pt) const;
  void Send(Control* c, EventType type, Point pt, unsigned modifiers, int wheel = 0);

  std::function<Control*()> root_;
  Control* hot_ = nullptr;
  Control* capture_ = nullptr;
  Control* focus_ = nullptr;
  Point last_point_;
  bool hovered_ = false;
};

}  // namespace ui
