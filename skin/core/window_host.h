// The seam between a control tree and the native window that shows it.
//
// Controls reach their window only through this interface: they ask for repaints, for a new layout, for mouse
// capture, and they find the native widget on which controls that host native children (the browser control, the
// text field) place them. The GTK window base implements it; the preview tool and logic tests implement it
// headlessly.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "skin/core/attribute_table.h"
#include "skin/core/display_scale.h"
#include "skin/core/native_parts.h"
#include "skin/core/window_settings.h"
#include "skin/markup/geometry.h"

typedef struct _GtkWidget GtkWidget;

namespace ui {

class Combo;
class Control;
class RichEdit;

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // Marks a rectangle (window client coordinates) for repaint; merged and painted once per frame.
  virtual void Invalidate(const Rect& rect) = 0;
  // Asks for the control tree to be laid out again before the next paint.
  virtual void NeedLayout() = 0;
  // Mouse capture for the duration of a press.
  virtual void SetCapture(Control* control) = 0;
  virtual void ReleaseCapture(Control* control) = 0;
  // Keyboard focus among controls.
  virtual void SetFocusControl(Control* control) = 0;
  virtual Control* GetFocusControl() const = 0;
  // A control is being destroyed; the window forgets every reference to it (hot, pushed, focus, capture).
  virtual void ControlRemoved(Control* control) = 0;

  // The widget that native child widgets are placed on (a GtkFixed-like container covering the client area), or
  // nullptr when there is no native window (preview, logic tests).
  virtual GtkWidget* GetNativeContainer() const = 0;
  // The window's class name, used by logs and the inspect dump.
  virtual std::string GetWindowClassName() const = 0;
  // Finds a control of this window by name.
  virtual Control* FindControl(const std::string& name) const = 0;

  // ---- Skin hooks with defaults (the builder calls them) ----
  // Whether the window has its native window yet; the "Window" root's attributes are applied only then.
  virtual bool HasNativeWindow() const { return GetNativeContainer() != nullptr; }
  // Called right after each attribute of the "Window" root took effect in skin_state().settings, with its entry's
  // effects, so that the window can act at once (resize on "size" while it has no root, set the title on "textid").
  virtual void OnWindowAttributeApplied(std::string_view name, AttributeEffect effect) {
    (void)name;
    (void)effect;
  }
  // The work area of the monitor that holds the window (for "heightpercent"); empty when unknown.
  virtual Rect GetWorkArea() const { return Rect{}; }
  // ---- Native parts of controls; hosts without a native window make none ----
  // Opens a drop-down window for `combo` that holds `list`, placed below (or above) the combo on its screen; nullptr
  // when it cannot be made, with the list left in `list`.
  virtual ComboDropDown* OpenDropDown(Combo& combo, std::unique_ptr<Control>& list) {
    (void)combo;
    (void)list;
    return nullptr;
  }
  // Makes the native widget of `edit` on GetNativeContainer(); nullptr leaves the edit to type and draw itself.
  virtual std::unique_ptr<RichEditNative> MakeNativeEdit(RichEdit& edit, bool multiline) {
    (void)edit;
    (void)multiline;
    return nullptr;
  }
  // The window's display scale: native children are placed on the native container at skin positions times its
  // kit() factor.
  virtual DisplayScale GetDisplayScale() const { return {}; }

  // The window's skin state: class table, "Window" settings, window resource path, option groups.
  WindowSkinState& skin_state() { return skin_state_; }
  const WindowSkinState& skin_state() const { return skin_state_; }

 private:
  WindowSkinState skin_state_;
};

// The "Window" root's attribute entries name members of the window's settings.
inline WindowSettings& AttributeObject(WindowHost& window, std::type_identity<WindowSettings>) {
  return window.skin_state().settings;
}
inline const WindowSettings& AttributeObject(const WindowHost& window, std::type_identity<WindowSettings>) {
  return window.skin_state().settings;
}

}  // namespace ui
