// The base of every control of the window kit.
//
// This header fixes the part of the control interface that code outside skin/ relies on (the browser control
// derives from Control and overrides the placement, position, visibility and event hooks below). The kit extends
// it with everything else a control needs.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

#include "base/weak_callback.h"
#include "skin/geometry.h"

namespace ui {

class Box;
class Control;
class WindowHost;

enum class EventType {
  kNone,
  kSetFocus,
  kKillFocus,
  kMouseEnter,
  kMouseLeave,
  kMouseMove,
  kButtonDown,
  kButtonUp,
  kDoubleClick,
  kContextMenu,
  kScrollWheel,
  kKeyDown,
  kKeyUp,
  kChar,
  kClick,
  kSelect,
  kUnselect,
  kValueChange,
  kReturn,
  kTab,
  kWindowInit,
  kWindowClose,
  kShowActivex,
  kTextChange,
  kResize,
};

struct EventArgs {
  EventType type = EventType::kNone;
  Control* sender = nullptr;
  Point mouse;          // window client coordinates
  unsigned key = 0;     // GDK key value for key events
  unsigned modifiers = 0;
  int wheel_delta = 0;
  std::string text;     // typed text for kChar
};

class Control : public base::SupportWeakCallback {
 public:
  Control();
  ~Control() override;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // The element name that makes this control ("Control", "Button", ...).
  virtual std::string GetType() const { return "Control"; }

  const std::string& GetName() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }

  WindowHost* GetWindow() const { return window_; }
  Box* GetParent() const { return parent_; }

  // Places the control in a window under a parent container; runs Init once when `init` is set and a parent is
  // given. Called again when the control moves to another window.
  virtual void SetWindow(WindowHost* window, Box* parent, bool init = true);
  // Runs once, when the control first joins a window.
  virtual void Init();

  // Sets the control's rectangle in window client coordinates.
  virtual void SetPos(Rect rect, bool need_invalidate = true);
  const Rect& GetPos() const { return rect_; }

  // Own visibility, and the visibility a parent passes down; the control shows only when both are true.
  virtual void SetVisible(bool visible);
  virtual void SetInternVisible(bool visible);
  bool IsVisible() const { return visible_ && intern_visible_; }
  bool IsOwnVisible() const { return visible_; }

  // Applies one skin attribute; false when no attribute set of this control knows the name.
  virtual bool SetAttribute(const std::string& name, const std::string& value);

  // Paints the part of the control inside `dirty` (window client coordinates).
  virtual void Paint(cairo_t* cr, const Rect& dirty);

  // Delivers an input or notification event to the control.
  virtual void HandleEvent(EventArgs& event);

  // Requests a repaint of the control's rectangle.
  void Invalidate();

 protected:
  std::string name_;
  WindowHost* window_ = nullptr;
  Box* parent_ = nullptr;
  Rect rect_;
  bool visible_ = true;
  bool intern_visible_ = true;
  bool inited_ = false;
};

}  // namespace ui
