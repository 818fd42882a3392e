// The base of every skin-described window: a frameless GTK window that builds its control tree from a skin file
// and gives it the standard behaviour (caption dragging, sizing border, standard buttons, closing with a fade,
// maximising to the work area, round corners).
//
// A window object lives on the heap. After its native window is gone the kit deletes it from a posted task
// (OnFinalMessage); late work reaches it only through callbacks bound weakly to it.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "base/weak_ptr.h"
#include "skin/core/control.h"
#include "skin/core/display_scale.h"
#include "skin/core/hit_test.h"
#include "skin/core/input_router.h"
#include "skin/core/window_host.h"
#include "skin/core/window_settings.h"

namespace ui {

enum class SizeState { kRestored, kMaximized, kMinimized };

// Rows of a rounded rectangle w x h whose corners follow an ellipse of cx x cy, as rectangles one pixel high (or
// one rectangle for square corners). Used as the window shape.
std::vector<Rect> RoundRectRows(int width, int height, int cx, int cy);

// Geometry in and out of a window (SetPos, GetPos, the work area, client and control coordinates) is in skin
// pixels; the window turns it into native pixels at its display scale.
class WindowImplBase : public WindowHost, public base::SupportWeakCallback {
 public:
  WindowImplBase();
  ~WindowImplBase() override;
  WindowImplBase(const WindowImplBase&) = delete;
  WindowImplBase& operator=(const WindowImplBase&) = delete;

  // Creates the native window (hidden) with `window_text` as title, transient for `parent` when given, and builds
  // the skin. When the skin cannot be read, shows the "Skin" message box and answers false; no native window is
  // left behind (the object stays the caller's to delete).
  bool Create(WindowImplBase* parent, const std::string& window_text);

  // At the end of the program (the UI loop has ended): destroys every window still open, newest first, and deletes
  // its object, so that nothing a window holds outlives the program's shutdown.
  static void DestroyAllWindows();

  // The scale config.ini names ("[display] scale="), 0 for the desktop's own; windows created later use it.
  static void SetConfiguredScale(double scale);

  void ShowWindow(bool show = true, bool activate = true);
  bool IsWindowVisible() const;
  // Centers over the parent window, or over the work area of the monitor that holds the window; `below` moves it
  // that many pixels further down. It stays on the work area.
  void CenterWindow(int below = 0);
  // Hides the root with its fade and closes the window 300 ms later with `result`.
  void Close(int result = 0);
  // Screen rectangle of the whole window.
  void SetPos(const Rect& screen_rect, bool activate = false);
  Rect GetPos() const;
  Size GetClientSize() const;

  void Minimize();
  void Maximize();
  void Restore();
  bool IsMaximized() const { return size_state_ == SizeState::kMaximized; }
  bool IsMinimized() const { return size_state_ == SizeState::kMinimized; }
  bool IsActive() const;

  void SetWindowText(const std::string& text);
  std::string GetWindowText() const;

  GtkWindow* GetNativeWindow() const { return window_ ? GTK_WINDOW(window_.get()) : nullptr; }
  // X11 window id, 0 before the window is realised or without an X11 display.
  unsigned long GetXid() const;

  Control* GetRoot() const { return root_.get(); }
  // The settings of the skin's "Window" root.
  const WindowSettings& GetSettings() const { return skin_state().settings; }

  // The area the point falls in, with the control under it taken into account.
  HitArea HitTestPoint(Point client_point) const;

  // The deepest visible control under a point (client coordinates), or nullptr.
  Control* FindControlAt(Point client_point) const;

  // WindowHost
  void Invalidate(const Rect& rect) override;
  void NeedLayout() override;
  void SetCapture(Control* control) override;
  void ReleaseCapture(Control* control) override;
  void SetFocusControl(Control* control) override;
  Control* GetFocusControl() const override { return router_.focus(); }
  void ControlRemoved(Control* control) override;
  GtkWidget* GetNativeContainer() const override { return container_.get(); }
  std::string GetWindowClassName() const override = 0;
  Control* FindControl(const std::string& name) const override;
  bool HasNativeWindow() const override { return static_cast<bool>(window_); }
  void OnWindowAttributeApplied(std::string_view name, AttributeEffect effect) override;
  ComboDropDown* OpenDropDown(Combo& combo, std::unique_ptr<Control>& list) override;
  std::unique_ptr<RichEditNative> MakeNativeEdit(RichEdit& edit, bool multiline) override;
  Rect GetWorkArea() const override;
  DisplayScale GetDisplayScale() const override { return scale_; }

 protected:
  virtual std::string GetSkinFolder() = 0;
  virtual std::string GetSkinFile() = 0;
  // Runs once the control tree exists, before the standard buttons are wired.
  virtual void InitWindow() {}

  // A close arrived (close button, window manager, Close). Answer false to keep the window.
  virtual bool OnClose(int result);
  virtual void OnSizeStateChanged(SizeState state);
  virtual void OnActivate(bool active);
  virtual void OnMove();
  virtual void OnShowChanged(bool visible);
  // A key went down while the window had the focus; answer true when handled (the focused control then does not
  // see it).
  virtual bool OnKeyDown(unsigned keyval, unsigned modifiers);
  // A double click anywhere in the window; answer true when handled (controls and the caption then ignore it).
  virtual bool OnDoubleClick(Point client_point);
  // The mouse came into the window or left it.
  virtual void OnMouseInside(bool inside);
  // The window was created and its skin built (after InitWindow and the standard buttons).
  virtual void OnCreated();
  // The standard buttons' handler; answers true so that other click handlers still run.
  virtual bool OnButtonClick(EventArgs& event);
  // The native window is gone; the default deletes the object.
  virtual void OnFinalMessage();
  // Runs once, in a task after the window's first frame was drawn: work that need not delay the first sight of
  // the window goes here.
  virtual void OnFirstPaint() {}

  // Sets the root control and binds the tree to the window. The window owns it.
  void AttachRoot(std::unique_ptr<Control> root);
  // Re-applies the "Window" settings that touch the native window (tracking sizes, shape).
  void ApplyWindowSettings();

  // The result handed to the last close.
  int close_result() const { return close_result_; }
  bool IsComposited() const { return composited_; }

 private:
  struct Signals;

  bool BuildSkin(const std::string& skin_path);
  void CreateNativeWindow(WindowImplBase* parent, const std::string& window_text);
  void DestroyNativeWindow();
  void WireStandardButtons();
  void ApplyGeometryHints();
  void ResizeToInitialSize();
  void ApplyShape();
  void LayoutNow();
  void WriteInspect();
  void DoClose(int result);

  // Event entry points from GTK.
  void HandleDraw(cairo_t* cr);
  void HandleConfigure(const GdkEventConfigure* event);
  void HandleWindowState(const GdkEventWindowState* event);
  bool HandleButtonPress(const GdkEventButton* event);
  bool HandleButtonRelease(const GdkEventButton* event);
  bool HandleMotion(const GdkEventMotion* event);
  bool HandleLeave();
  bool HandleScroll(const GdkEventScroll* event);
  bool HandleKey(const GdkEventKey* event, bool down);
  void HandleActive();
  void HandleVisibility(bool visible);
  void HandleDestroyed();

  void SetMouseInside(bool inside);

  // Reads the desktop's scale again; a change re-lays the window out at the new scale in place.
  void UpdateDisplayScale();
  double kit_scale() const { return scale_.kit(); }
  Size NativeClientSize() const;
  Rect NativeWindowRect() const;
  void MoveResizeNative(const Rect& native);
  // Where a window asked to stand on a skin rectangle goes on the screen.
  Rect NativeRectFor(const Rect& skin) const;

  base::GObjectPtr<GtkWidget> window_;
  base::GObjectPtr<GtkWidget> container_;
  std::unique_ptr<Signals> signals_;
  std::unique_ptr<Control> root_;
  Control* skin_root_ = nullptr;  // the root the skin file built, inside the shadow box when there is one
  base::WeakPtr<WindowImplBase> parent_;

  // Hot tracking, presses with capture, clicks, focus and keys among the controls.
  InputRouter router_{[this]() { return root_.get(); }};
  // Shows the cursor and tooltip of the control under the pointer and restarts the hover timer.
  void UpdatePointerFeedback(bool restart_hover);
  void StopHoverTimer();

  DisplayScale scale_;
  SizeState size_state_ = SizeState::kRestored;
  Rect last_pos_;
  Size laid_out_size_;       // native
  Rect restore_rect_;        // where an emulated maximise returns to
  bool emulated_maximize_ = false;
  bool layout_pending_ = false;
  bool painted_ = false;
  guint layout_source_ = 0;
  bool composited_ = false;
  bool closing_ = false;
  int close_result_ = 0;
  bool destroyed_ = false;
  bool mouse_inside_ = false;
  // The pointer's feedback: the cursor shape and tooltip shown, and the timer that tells a resting pointer.
  CursorType shown_cursor_ = CursorType::kArrow;
  std::string shown_tooltip_;
  guint hover_source_ = 0;
};

}  // namespace ui
