/*
 * Keeps a control's rectangle, visibility flags and window, and turns moves and changes of its own
 * visibility into repaint requests to that window, which is also told when the control is
 * destroyed.
 */
#include "skin/control.h"

#include "skin/window_host.h"

namespace ui {

Control::Control() = default;

Control::~Control() {
  if (window_) window_->ControlRemoved(this);
}

void Control::SetWindow(WindowHost* window, Box* parent, bool init) {
  window_ = window;
  parent_ = parent;
  if (init && parent && !inited_) {
    inited_ = true;
    Init();
  }
}

void Control::Init() {}

void Control::SetPos(Rect rect, bool need_invalidate) {
  // Asked for twice on purpose: first for the old rectangle, then for the new one, so a move
  // leaves no stale pixels.
  if (need_invalidate) Invalidate();
  rect_ = rect;
  if (need_invalidate) Invalidate();
}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (window_) window_->NeedLayout();
  Invalidate();
}

void Control::SetInternVisible(bool visible) { intern_visible_ = visible; }

bool Control::SetAttribute(const std::string& name, const std::string& value) {
  if (name == "name") {
    name_ = value;
    return true;
  }
  return false;
}

void Control::Paint(cairo_t*, const Rect&) {}

void Control::HandleEvent(EventArgs&) {}

void Control::Invalidate() {
  if (window_ && !rect_.IsEmpty()) window_->Invalidate(rect_);
}

}  // namespace ui
