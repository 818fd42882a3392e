// Turns window input into control events: hot tracking (enter/leave), presses with capture, clicks, focus and keys.
//
// A window host owns one router and feeds it pointer and key input in client coordinates; the router asks the
// root for the control under the pointer. Hosts forward SetCapture/ReleaseCapture/SetFocusControl/ControlRemoved
// to it so that every reference it keeps is forgotten when a control goes.
#pragma once

#include <functional>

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
  Control* Target(Point pt) const;
  void Send(Control* c, EventType type, Point pt, unsigned modifiers, int wheel = 0);

  std::function<Control*()> root_;
  Control* hot_ = nullptr;
  Control* capture_ = nullptr;
  Control* focus_ = nullptr;
  Point last_point_;
};

}  // namespace ui
