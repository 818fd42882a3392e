/*
 * Runs a control tree without a native window and draws it into a Cairo image. LoadSkin builds a
 * tree and SetRoot attaches it; Layout positions it, and Paint lays out first and then draws the
 * dirty rectangles. Invalidate and NeedLayout just record work for the next such call. Capture,
 * focus and removed controls are passed on to the input router.
 */
#include "skin/core/headless_host.h"

#include "skin/core/box.h"
#include "skin/markup/paths.h"
#include "skin/core/window_builder.h"

namespace ui {

// The router asks for the root through the lambda each time, so it follows SetRoot without being
// told.
HeadlessHost::HeadlessHost(std::string class_name, bool native)
    : class_name_(std::move(class_name)), native_(native), router_([this] { return root_.get(); }) {}

// Members are destroyed in reverse order, so without the explicit reset the router and the dirty
// region would be gone before the tree.
HeadlessHost::~HeadlessHost() {
  // The tree goes while the host can still hear about its controls.
  root_.reset();
  if (surface_) cairo_surface_destroy(surface_);
}

bool HeadlessHost::LoadSkin(const std::string& file_reference, const std::string& skin_folder) {
  skin_state().window_resource_path = markup::WithTrailingSlash(skin_folder);
  std::string reference = file_reference;
  // XML text, an empty reference and an absolute path pass unchanged; other references are taken
  // relative to the skin folder.
  if (!markup::IsXmlTextReference(reference) && !reference.empty() && reference[0] != '/') {
    reference = skin_state().window_resource_path + reference;
  }
  auto root = WindowBuilder::CreateOwned(reference, this);
  if (!root) return false;
  SetRoot(std::move(root));
  return true;
}

void HeadlessHost::SetRoot(std::unique_ptr<Control> root) {
  root_ = std::move(root);
  if (root_) root_->SetWindow(this, nullptr, false);
  layout_needed_ = true;
}

void HeadlessHost::Layout(Size size) {
  if (size != size_) {
    // Stored before Invalidate, which clips to size_ and would otherwise cut the new area to the
    // old size.
    size_ = size;
    layout_needed_ = true;
    if (surface_) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    Invalidate({0, 0, size.cx, size.cy});
  }
  if (!layout_needed_ || !root_) return;
  // Cleared before SetPos, so that a NeedLayout raised during positioning survives for the next
  // pass.
  layout_needed_ = false;
  root_->SetPos({0, 0, size.cx, size.cy});
}

void HeadlessHost::Invalidate(const Rect& rect) {
  dirty_.Add(rect.Intersect({0, 0, size_.cx, size_.cy}));
}

void HeadlessHost::NeedLayout() {
  layout_needed_ = true;
  ++layout_requests_;
}

std::vector<Rect> HeadlessHost::Paint() {
  // Comes first so that rectangles invalidated by positioning are painted in this same call.
  Layout(size_);
  if (!surface_) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(size_.cx, 1), std::max(size_.cy, 1));
    dirty_.Clear();
    dirty_.Add({0, 0, size_.cx, size_.cy});
  }
  // Taken before drawing: whatever a control invalidates while it paints waits for the next Paint.
  std::vector<Rect> rects = dirty_.Take();
  cairo_t* cr = cairo_create(surface_);
  for (const Rect& r : rects) {
    cairo_save(cr);
    cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
    cairo_clip(cr);
    // Wipes the clipped area first; translucent parts would otherwise build up over the previous
    // frame.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (root_) root_->Paint(cr, r);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  // Cairo asks for a flush before the pixel memory is read directly, as PixelAt does.
  cairo_surface_flush(surface_);
  return rects;
}

void HeadlessHost::PaintAll() {
  Invalidate({0, 0, size_.cx, size_.cy});
  Paint();
}

bool HeadlessHost::WritePng(const std::string& path) const {
  return surface_ && cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

uint32_t HeadlessHost::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface_) ||
      y >= cairo_image_surface_get_height(surface_)) {
    return 0;
  }
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const uint32_t p = *reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride + x * 4);
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  // Undoes the premultiplied alpha, rounding to nearest: alpha 128 with a stored 64 gives (16320 +
  // 64) / 128 = 128. Alpha 0 has returned above, so the division is defined.
  auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
  return (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
}

Control* HeadlessHost::FindControl(const std::string& name) const {
  if (!root_) return nullptr;
  if (root_->GetName() == name) return root_.get();
  if (root_->IsContainer()) return static_cast<Box*>(root_.get())->FindSubControl(name);
  return nullptr;
}

}  // namespace ui
