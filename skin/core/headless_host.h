// A window host without a native window: builds a skin, lays it out at a given size, paints into a Cairo image
// surface and takes synthetic input. Used by the preview tool, benchmarks and logic tests.
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "skin/core/control.h"
#include "skin/core/dirty_region.h"
#include "skin/core/global_manager.h"
#include "skin/core/input_router.h"
#include "skin/core/window_host.h"

namespace ui {

class HeadlessHost : public WindowHost {
 public:
  // `native` makes the host answer HasNativeWindow() true, so the "Window" root's attributes are applied.
  explicit HeadlessHost(std::string class_name = "Headless", bool native = true);
  ~HeadlessHost() override;

  // Builds a skin file (reference as for WindowBuilder) with the window's skin folder; false when nothing was built.
  bool LoadSkin(const std::string& file_reference, const std::string& skin_folder = "");
  // Takes a root built elsewhere.
  void SetRoot(std::unique_ptr<Control> root);
  Control* root() const { return root_.get(); }

  // Lays the root out on (0,0,size) when needed (size changed or NeedLayout was asked).
  void Layout(Size size);
  // Paints what is dirty into a surface of the current size; the surface is created on first use.
  // Returns the rectangles painted.
  std::vector<Rect> Paint();
  // Paints everything again.
  void PaintAll();
  cairo_surface_t* surface() const { return surface_; }
  bool WritePng(const std::string& path) const;
  // The ARGB value of one pixel of the surface (un-premultiplied), 0 outside.
  uint32_t PixelAt(int x, int y) const;

  InputRouter& input() { return router_; }
  void set_work_area(Rect r) { work_area_ = r; }
  bool layout_needed() const { return layout_needed_; }
  const DirtyRegion& dirty() const { return dirty_; }
  int layout_requests() const { return layout_requests_; }
  const std::vector<std::string>& applied_window_attributes() const { return applied_; }

  // WindowHost
  void Invalidate(const Rect& rect) override;
  void NeedLayout() override;
  void SetCapture(Control* control) override { router_.SetCapture(control); }
  void ReleaseCapture(Control* control) override { router_.ReleaseCapture(control); }
  void SetFocusControl(Control* control) override { router_.SetFocus(control); }
  Control* GetFocusControl() const override { return router_.focus(); }
  void ControlRemoved(Control* control) override { router_.ControlRemoved(control); }
  GtkWidget* GetNativeContainer() const override { return nullptr; }
  std::string GetWindowClassName() const override { return class_name_; }
  Control* FindControl(const std::string& name) const override;
  bool HasNativeWindow() const override { return native_; }
  void OnWindowAttributeApplied(std::string_view name, AttributeEffect) override { applied_.emplace_back(name); }
  Rect GetWorkArea() const override { return work_area_; }

 private:
  std::string class_name_;
  bool native_;
  std::unique_ptr<Control> root_;
  InputRouter router_;
  DirtyRegion dirty_;
  bool layout_needed_ = true;
  int layout_requests_ = 0;
  Size size_;
  cairo_surface_t* surface_ = nullptr;
  Rect work_area_{0, 0, 1920, 1040};
  std::vector<std::string> applied_;
};

}  // namespace ui
