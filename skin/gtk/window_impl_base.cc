// One native window of the kit: making it from its skin (Create to ApplyShape), its place and state (SetPos to
// Restore), painting and layout (HandleDraw, LayoutNow). About 780 lines, because every part works on the same
// GtkWindow, display scale and root control. GTK's events turned into the kit's (the Handle* methods) are in
// window_events.cc.
#include "skin/gtk/window_impl_base.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "base/thread_manager.h"
#include "platform/message_box.h"
#include "platform/native_window.h"
#include "skin/controls/combo.h"
#include "skin/controls/rich_edit.h"
#include "skin/core/box.h"
#include "skin/core/image.h"
#include "skin/core/tree_dump.h"
#include "skin/core/window_builder.h"
#include "skin/gtk/combo_drop_window.h"
#include "skin/gtk/rich_edit_native.h"

namespace ui {

namespace {

constexpr std::chrono::milliseconds kCloseFadeDelay(300);
// Runs after GTK's resize work and before it paints, so that a layout requested during event handling is drawn in
// the same frame.
constexpr int kLayoutPriority = G_PRIORITY_HIGH_IDLE + 10;
constexpr int kNoLimit = 32767;

// Every window object alive, in the order of construction (UI thread only).
std::vector<WindowImplBase*>& LiveWindows() {
  static std::vector<WindowImplBase*> windows;
  return windows;
}

Rect WorkAreaOf(GtkWidget* window) {
  const GdkRectangle area = platform::WorkAreaOf(window);
  return {area.x, area.y, area.x + area.width, area.y + area.height};
}

using platform::WindowManagerMaximizes;

Insets ToInsets(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

double& ConfiguredScale() {
  static double scale = 0;
  return scale;
}

int XftDpiOf(GtkWidget* widget) {
  int dpi = -1;
  g_object_get(gtk_widget_get_settings(widget), "gtk-xft-dpi", &dpi, nullptr);
  return dpi;
}

}  // namespace

std::vector<Rect> RoundRectRows(int width, int height, int cx, int cy) {
  std::vector<Rect> rows;
  if (width <= 0 || height <= 0) return rows;
  if (cx <= 0 || cy <= 0) {
    rows.push_back({0, 0, width, height});
    return rows;
  }
  const double rx = std::min(cx, width) / 2.0;
  const double ry = std::min(cy, height) / 2.0;
  for (int y = 0; y < height; ++y) {
    const double center = y + 0.5;
    double d = 0;
    if (center < ry) d = ry - center;
    else if (center > height - ry) d = center - (height - ry);
    const double t = d / ry;
    const int inset = static_cast<int>(std::lround(rx - rx * std::sqrt(std::max(0.0, 1.0 - t * t))));
    Rect row{inset, y, width - inset, y + 1};
    if (!rows.empty() && rows.back().left == row.left && rows.back().right == row.right) {
      rows.back().bottom = row.bottom;
    } else if (!row.IsEmpty()) {
      rows.push_back(row);
    }
  }
  return rows;
}

// Every signal connection of the native window, disconnected together.
struct WindowImplBase::Signals {
  std::vector<base::SignalConnection> connections;
  template <typename F>
  void Connect(gpointer instance, const char* name, F handler, WindowImplBase* self, bool after = false) {
    gulong id = after ? g_signal_connect_after(instance, name, G_CALLBACK(handler), self)
                      : g_signal_connect(instance, name, G_CALLBACK(handler), self);
    connections.emplace_back(instance, id);
  }
};

WindowImplBase::WindowImplBase() { LiveWindows().push_back(this); }

ComboDropDown* WindowImplBase::OpenDropDown(Combo& combo, std::unique_ptr<Control>& list) {
  return OpenComboDropDown(combo, list);
}

std::unique_ptr<RichEditNative> WindowImplBase::MakeNativeEdit(RichEdit& edit, bool multiline) {
  GtkWidget* container = GetNativeContainer();
  return container ? MakeRichEditNative(edit, container, multiline) : nullptr;
}

WindowImplBase::~WindowImplBase() {
  std::erase(LiveWindows(), this);
  // Nothing the native window emits from here on may reach this object.
  signals_.reset();
  if (layout_source_) g_source_remove(std::exchange(layout_source_, 0));
  StopHoverTimer();
  root_.reset();
  if (window_ && !destroyed_) gtk_widget_destroy(window_.get());
}

void WindowImplBase::DestroyAllWindows() {
  // A copy: destroying one window takes its toasts along, and deleting one may delete others.
  const std::vector<WindowImplBase*> open = LiveWindows();
  for (auto it = open.rbegin(); it != open.rend(); ++it) {
    auto& live = LiveWindows();
    if (std::find(live.begin(), live.end(), *it) == live.end()) continue;
    WindowImplBase* window = *it;
    window->DestroyNativeWindow();
    // Its final message was posted to a loop that no longer runs: deliver it here.
    if (std::find(live.begin(), live.end(), window) != live.end()) window->OnFinalMessage();
  }
}

void WindowImplBase::SetConfiguredScale(double scale) { ConfiguredScale() = scale; }

bool WindowImplBase::OnClose(int) { return true; }
void WindowImplBase::OnSizeStateChanged(SizeState) {}
void WindowImplBase::OnActivate(bool) {}
void WindowImplBase::OnMove() {}
void WindowImplBase::OnShowChanged(bool) {}
bool WindowImplBase::OnKeyDown(unsigned, unsigned) { return false; }
bool WindowImplBase::OnDoubleClick(Point) { return false; }
void WindowImplBase::OnMouseInside(bool) {}
void WindowImplBase::OnCreated() {}
void WindowImplBase::OnFinalMessage() { delete this; }

bool WindowImplBase::Create(WindowImplBase* parent, const std::string& window_text) {
  if (window_) return false;
  CreateNativeWindow(parent, window_text);
  std::string folder = GetSkinFolder();
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  skin_state().window_resource_path = folder;
  const std::string skin_path = folder + GetSkinFile();
  if (!BuildSkin(skin_path)) {
    // The window is not created: take the native window down without the final message, the caller still owns
    // this object.
    signals_.reset();
    gtk_widget_destroy(window_.get());
    window_.reset();
    container_.reset();
    destroyed_ = false;
    platform::ShowMessageBox(nullptr, "Failed to load xml file " + skin_path, "Skin", platform::MessageBoxIcon::kError);
    return false;
  }
  WireStandardButtons();
  OnCreated();
  return true;
}

void WindowImplBase::CreateNativeWindow(WindowImplBase* parent, const std::string& window_text) {
  window_ = base::GObjectPtr<GtkWidget>::Retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  GtkWindow* w = GTK_WINDOW(window_.get());
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_title(w, window_text.c_str());
  gtk_widget_set_app_paintable(window_.get(), TRUE);
  GdkScreen* screen = gtk_widget_get_screen(window_.get());
  composited_ = gdk_screen_is_composited(screen);
  if (composited_) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen)) gtk_widget_set_visual(window_.get(), rgba);
  }
  if (parent && parent->GetNativeWindow()) {
    parent_ = base::MakeWeakPtr(parent);
    gtk_window_set_transient_for(w, parent->GetNativeWindow());
  }
  gtk_widget_add_events(window_.get(), GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                           GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK |
                                           GDK_KEY_PRESS_MASK | GDK_KEY_RELEASE_MASK | GDK_STRUCTURE_MASK);
  container_ = base::GObjectPtr<GtkWidget>::Retain(gtk_fixed_new());
  gtk_container_add(GTK_CONTAINER(window_.get()), container_.get());
  gtk_widget_show(container_.get());

  signals_ = std::make_unique<Signals>();
  Signals& s = *signals_;
  scale_ = ComputeDisplayScale(gtk_widget_get_scale_factor(window_.get()), XftDpiOf(window_.get()), ConfiguredScale());
  // Another monitor or a settings change: the window scale or the font DPI changes while the program runs.
  s.Connect(
      window_.get(), "notify::scale-factor",
      +[](GObject*, GParamSpec*, WindowImplBase* self) { self->UpdateDisplayScale(); }, this);
  s.Connect(
      gtk_widget_get_settings(window_.get()), "notify::gtk-xft-dpi",
      +[](GObject*, GParamSpec*, WindowImplBase* self) { self->UpdateDisplayScale(); }, this);
  s.Connect(container_.get(), "draw", +[](GtkWidget*, cairo_t* cr, WindowImplBase* self) -> gboolean {
    self->HandleDraw(cr);
    return FALSE;  // the native children draw over the controls
  }, this);
  s.Connect(container_.get(), "size-allocate", +[](GtkWidget*, GdkRectangle*, WindowImplBase* self) {
    self->LayoutNow();
  }, this);
  s.Connect(window_.get(), "draw", +[](GtkWidget* widget, cairo_t* cr, WindowImplBase* self) -> gboolean {
    // Composited windows start fully transparent; others get an opaque base under the controls.
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    if (self->composited_) cairo_set_source_rgba(cr, 0, 0, 0, 0);
    else cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    gtk_container_propagate_draw(GTK_CONTAINER(widget), self->container_.get(), cr);
    return TRUE;
  }, this);
  s.Connect(window_.get(), "realize", +[](GtkWidget* widget, WindowImplBase* self) {
    // The instance part of WM_CLASS is the window class name; tools find windows by it.
    platform::SetWindowClass(widget, self->GetWindowClassName(), "Quellvarn");
  }, this, true);
  s.Connect(window_.get(), "configure-event", +[](GtkWidget*, GdkEventConfigure* e, WindowImplBase* self) -> gboolean {
    self->HandleConfigure(e);
    return FALSE;
  }, this);
  s.Connect(window_.get(), "window-state-event", +[](GtkWidget*, GdkEventWindowState* e, WindowImplBase* self) -> gboolean {
    self->HandleWindowState(e);
    return FALSE;
  }, this);
  s.Connect(window_.get(), "button-press-event", +[](GtkWidget*, GdkEventButton* e, WindowImplBase* self) -> gboolean {
    return self->HandleButtonPress(e);
  }, this);
  s.Connect(window_.get(), "button-release-event", +[](GtkWidget*, GdkEventButton* e, WindowImplBase* self) -> gboolean {
    return self->HandleButtonRelease(e);
  }, this);
  s.Connect(window_.get(), "motion-notify-event", +[](GtkWidget*, GdkEventMotion* e, WindowImplBase* self) -> gboolean {
    return self->HandleMotion(e);
  }, this);
  s.Connect(window_.get(), "leave-notify-event", +[](GtkWidget*, GdkEventCrossing* e, WindowImplBase* self) -> gboolean {
    // Crossing into a native child or a grab is not leaving the window's controls for good, but they are no
    // longer under the mouse either.
    if (e->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    return self->HandleLeave();
  }, this);
  s.Connect(window_.get(), "enter-notify-event", +[](GtkWidget*, GdkEventCrossing*, WindowImplBase* self) -> gboolean {
    self->SetMouseInside(true);
    return FALSE;
  }, this);
  s.Connect(window_.get(), "scroll-event", +[](GtkWidget*, GdkEventScroll* e, WindowImplBase* self) -> gboolean {
    return self->HandleScroll(e);
  }, this);
  s.Connect(window_.get(), "key-press-event", +[](GtkWidget*, GdkEventKey* e, WindowImplBase* self) -> gboolean {
    return self->HandleKey(e, true);
  }, this);
  s.Connect(window_.get(), "key-release-event", +[](GtkWidget*, GdkEventKey* e, WindowImplBase* self) -> gboolean {
    return self->HandleKey(e, false);
  }, this);
  s.Connect(window_.get(), "notify::is-active", +[](GObject*, GParamSpec*, WindowImplBase* self) {
    self->HandleActive();
  }, this);
  s.Connect(window_.get(), "map", +[](GtkWidget*, WindowImplBase* self) { self->HandleVisibility(true); }, this, true);
  s.Connect(window_.get(), "unmap", +[](GtkWidget*, WindowImplBase* self) { self->HandleVisibility(false); }, this,
            true);
  s.Connect(window_.get(), "delete-event", +[](GtkWidget*, GdkEvent*, WindowImplBase* self) -> gboolean {
    // The window manager's close goes the way of a close without fade.
    self->DoClose(0);
    return TRUE;
  }, this);
  s.Connect(window_.get(), "destroy", +[](GtkWidget*, WindowImplBase* self) { self->HandleDestroyed(); }, this);
}

bool WindowImplBase::BuildSkin(const std::string& skin_path) {
  std::unique_ptr<Control> built = WindowBuilder::CreateOwned(skin_path, this);
  if (!built) return false;
  const WindowSettings& settings = GetSettings();
  Control* skin_root = built.get();
  std::unique_ptr<Control> root;
  if (settings.shadow_attached) {
    // The shadow box wraps the built root: its padding is the shadow's room, its background the shadow image.
    auto shadow = std::make_unique<Box>();
    const Rect& pad = settings.shadow_corner;
    shadow->SetPadding(pad);
    shadow->SetBkImage(settings.shadow_image);
    const int w = built->GetFixedWidth();
    const int h = built->GetFixedHeight();
    shadow->SetFixedWidth(w > 0 ? w + pad.left + pad.right : w);
    shadow->SetFixedHeight(h > 0 ? h + pad.top + pad.bottom : h);
    if (settings.shadow_default_image) built->SetBorderRound({3, 3});
    shadow->Add(std::move(built));
    root = std::move(shadow);
  } else {
    root = std::move(built);
  }
  AttachRoot(std::move(root));
  skin_root_ = skin_root;
  InitWindow();
  if (root_ && (root_->GetFixedWidth() == kLengthAuto || root_->GetFixedHeight() == kLengthAuto)) {
    Size size = root_->EstimateSize({99999, 99999});
    size.cx = std::min(std::max(size.cx, root_->GetMinWidth()), root_->GetMaxWidth());
    size.cy = std::min(std::max(size.cy, root_->GetMinHeight()), root_->GetMaxHeight());
    gtk_window_move(GTK_WINDOW(window_.get()), 0, 0);
    gtk_window_resize(GTK_WINDOW(window_.get()), std::max(1, ScaleLength(size.cx, kit_scale())),
                      std::max(1, ScaleLength(size.cy, kit_scale())));
  }
  ApplyWindowSettings();
  return true;
}

void WindowImplBase::AttachRoot(std::unique_ptr<Control> root) {
  skin_root_ = nullptr;
  root_ = std::move(root);
  if (root_) root_->SetWindow(this, nullptr, true);
  NeedLayout();
}

void WindowImplBase::OnWindowAttributeApplied(std::string_view, AttributeEffect effect) {
  if (!window_) return;
  if (HasEffect(effect, AttributeEffect::kWindowSize) && !root_) ResizeToInitialSize();
  if (HasEffect(effect, AttributeEffect::kWindowTitle)) SetWindowText(GetSettings().title);
  if (HasEffect(effect, AttributeEffect::kWindowSizeLimits)) ApplyGeometryHints();
  if (HasEffect(effect, AttributeEffect::kWindowShape)) ApplyShape();
}

Rect WindowImplBase::GetWorkArea() const {
  return window_ ? UnscaleRect(WorkAreaOf(window_.get()), kit_scale()) : Rect{};
}

void WindowImplBase::ResizeToInitialSize() {
  const Size size = GetSettings().initial_size;
  if (size.cx > 0 && size.cy > 0) {
    gtk_window_resize(GTK_WINDOW(window_.get()), std::max(1, ScaleLength(size.cx, kit_scale())),
                      std::max(1, ScaleLength(size.cy, kit_scale())));
  }
}

void WindowImplBase::ApplyWindowSettings() {
  ApplyGeometryHints();
  ApplyShape();
}

void WindowImplBase::ApplyGeometryHints() {
  if (!window_) return;
  const WindowSettings& settings = GetSettings();
  GdkGeometry g{};
  int mask = 0;
  if (settings.min_info.cx > 0 || settings.min_info.cy > 0) {
    g.min_width = std::max(1, ScaleLength(settings.min_info.cx, kit_scale()));
    g.min_height = std::max(1, ScaleLength(settings.min_info.cy, kit_scale()));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (settings.max_info.cx > 0 || settings.max_info.cy > 0) {
    g.max_width = settings.max_info.cx > 0 ? ScaleLength(settings.max_info.cx, kit_scale()) : kNoLimit;
    g.max_height = settings.max_info.cy > 0 ? ScaleLength(settings.max_info.cy, kit_scale()) : kNoLimit;
    mask |= GDK_HINT_MAX_SIZE;
  }
  gtk_window_set_geometry_hints(GTK_WINDOW(window_.get()), nullptr, mask ? &g : nullptr,
                                static_cast<GdkWindowHints>(mask));
}

void WindowImplBase::ApplyShape() {
  if (!window_) return;
  const WindowSettings& settings = GetSettings();
  // In native pixels: the skin's shadow padding and corners times the scale.
  const double scale = kit_scale();
  Size client = NativeClientSize();
  if (client.cx <= 0 || client.cy <= 0) return;
  // Without a compositor transparent pixels show black, so the shadow padding is cut away rather than drawn.
  Rect area{0, 0, client.cx, client.cy};
  const bool cut_shadow = !composited_ && settings.shadow_attached;
  if (cut_shadow) {
    const Rect p = ScaleRect(settings.shadow_corner, scale);
    area = {p.left, p.top, client.cx - p.right, client.cy - p.bottom};
  }
  const bool round = settings.round_corner.cx > 0 && settings.round_corner.cy > 0 && !IsMinimized();
  if (!round && !cut_shadow) {
    gtk_widget_shape_combine_region(window_.get(), nullptr);
    return;
  }
  if (area.IsEmpty()) return;
  // One pixel wider and higher than the area, as the rounded region always was.
  const int extra = round ? 1 : 0;
  cairo_region_t* region = cairo_region_create();
  for (const Rect& r :
       RoundRectRows(area.width() + extra, area.height() + extra, ScaleLength(settings.round_corner.cx, scale),
                     ScaleLength(settings.round_corner.cy, scale))) {
    cairo_rectangle_int_t cr{area.left + r.left, area.top + r.top, r.width(), r.height()};
    cairo_region_union_rectangle(region, &cr);
  }
  gtk_widget_shape_combine_region(window_.get(), region);
  cairo_region_destroy(region);
}

void WindowImplBase::WireStandardButtons() {
  for (const char* name : {"closebtn", "minbtn", "maxbtn", "restorebtn"}) {
    if (Control* button = FindControl(name)) {
      button->AttachClick(ToWeakCallback([this](EventArgs& e) { return OnButtonClick(e); }));
    }
  }
}

bool WindowImplBase::OnButtonClick(EventArgs& event) {
  if (!event.sender) return true;
  const std::string& name = event.sender->GetName();
  Control* max_btn = FindControl("maxbtn");
  Control* restore_btn = FindControl("restorebtn");
  if (name == "closebtn") {
    Close(1);
  } else if (name == "minbtn") {
    Minimize();
  } else if (name == "maxbtn") {
    if (max_btn && restore_btn) {
      max_btn->SetFadeVisible(false);
      restore_btn->SetFadeVisible(true);
    }
    Maximize();
  } else if (name == "restorebtn") {
    if (max_btn && restore_btn) {
      max_btn->SetFadeVisible(true);
      restore_btn->SetFadeVisible(false);
    }
    Restore();
  }
  return true;
}

void WindowImplBase::ShowWindow(bool show, bool activate) {
  if (!window_) return;
  GtkWindow* w = GTK_WINDOW(window_.get());
  if (!show) {
    gtk_widget_hide(window_.get());
    return;
  }
  gtk_window_set_focus_on_map(w, activate);
  gtk_widget_show(window_.get());
  if (!activate) return;
  // An activation asked for by the program: a fresh server timestamp keeps the window manager's focus-stealing
  // prevention from refusing it.
  platform::PresentWindow(w);
}

bool WindowImplBase::IsWindowVisible() const { return window_ && gtk_widget_get_visible(window_.get()); }

bool WindowImplBase::IsActive() const { return window_ && gtk_window_is_active(GTK_WINDOW(window_.get())); }

void WindowImplBase::CenterWindow(int below) {
  if (!window_) return;
  Rect pos = GetPos();
  Rect around = GetWorkArea();
  if (WindowImplBase* parent = parent_.get(); parent && parent->IsWindowVisible() && !parent->IsMinimized()) {
    around = parent->GetPos();
  }
  int x = around.left + (around.width() - pos.width()) / 2;
  int y = around.top + (around.height() - pos.height()) / 2 + below;
  // Keep the window on the work area.
  const Rect work = GetWorkArea();
  x = std::max(work.left, std::min(x, work.right - pos.width()));
  y = std::max(work.top, std::min(y, work.bottom - pos.height()));
  const Rect native = NativeRectFor({x, y, x + pos.width(), y + pos.height()});
  gtk_window_move(GTK_WINDOW(window_.get()), native.left, native.top);
}

void WindowImplBase::Close(int result) {
  if (!window_ || destroyed_ || closing_) return;
  closing_ = true;
  if (root_) {
    root_->SetFadeVisible(false);
    base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this, result]() { DoClose(result); },
                                             kCloseFadeDelay);
  } else {
    base::ThreadManager::PostWeakTask(base::kUiThreadId, *this, [this, result]() { DoClose(result); });
  }
}

void WindowImplBase::DoClose(int result) {
  closing_ = false;
  if (!window_ || destroyed_) return;
  close_result_ = result;
  if (Control* target = skin_root_ ? skin_root_ : root_.get()) {
    // The skin's handlers of "windowclose" (on its root) run first; a program handler may take the window down.
    auto self = base::MakeWeakPtr(this);
    target->SendEvent(EventType::kWindowClose);
    if (!self || !window_ || destroyed_) return;
  }
  if (!OnClose(result)) {
    if (root_ && !root_->IsOwnVisible()) root_->SetVisible(true);
    return;
  }
  DestroyNativeWindow();
}

void WindowImplBase::DestroyNativeWindow() {
  if (window_ && !destroyed_) gtk_widget_destroy(window_.get());
}

void WindowImplBase::HandleDestroyed() {
  destroyed_ = true;
  signals_.reset();
  if (layout_source_) g_source_remove(std::exchange(layout_source_, 0));
  StopHoverTimer();
  skin_root_ = nullptr;
  root_.reset();
  // The kit deletes the object once the native window's teardown has unwound.
  if (base::ThreadManager::PostWeakTask(base::kUiThreadId, *this, [this]() { OnFinalMessage(); })) return;
  // No UI thread registered (a bare GTK loop): an idle callback of the default context does the same, weakly.
  auto weak_final = ToWeakCallback([this]() { OnFinalMessage(); });
  using Final = decltype(weak_final);
  auto* final = new Final(std::move(weak_final));
  g_idle_add_full(G_PRIORITY_DEFAULT, +[](gpointer data) -> gboolean {
    (*static_cast<Final*>(data))();
    return G_SOURCE_REMOVE;
  }, final, +[](gpointer data) { delete static_cast<Final*>(data); });
}

void WindowImplBase::SetPos(const Rect& r, bool activate) {
  if (!window_) return;
  MoveResizeNative(NativeRectFor(r));
  if (activate) gtk_window_present(GTK_WINDOW(window_.get()));
}

Rect WindowImplBase::NativeRectFor(const Rect& r) const {
  const double scale = kit_scale();
  Rect native = ScaleRect(r, scale);
  // A skin position can stand for more than one native one: where the window already is at the asked place, it
  // stays on its native pixel, so that setting the position it reports moves nothing.
  const Rect now = NativeWindowRect();
  const Rect now_skin = UnscaleRect(now, scale);
  if (now_skin.left == r.left) native = native.Offset(now.left - native.left, 0);
  if (now_skin.top == r.top) native = native.Offset(0, now.top - native.top);
  if (now_skin.width() == r.width()) native.right = native.left + now.width();
  if (now_skin.height() == r.height()) native.bottom = native.top + now.height();
  return native;
}

void WindowImplBase::MoveResizeNative(const Rect& native) {
  GtkWindow* w = GTK_WINDOW(window_.get());
  gtk_window_move(w, native.left, native.top);
  gtk_window_resize(w, std::max(1, native.width()), std::max(1, native.height()));
}

Rect WindowImplBase::GetPos() const { return UnscaleRect(NativeWindowRect(), kit_scale()); }

Rect WindowImplBase::NativeWindowRect() const {
  if (!window_) return {};
  int x = 0, y = 0, w = 0, h = 0;
  GtkWindow* win = GTK_WINDOW(window_.get());
  gtk_window_get_position(win, &x, &y);
  if (gtk_widget_get_realized(window_.get())) {
    w = gtk_widget_get_allocated_width(window_.get());
    h = gtk_widget_get_allocated_height(window_.get());
    if (w <= 1 && h <= 1) gtk_window_get_size(win, &w, &h);
  } else {
    gtk_window_get_size(win, &w, &h);
  }
  return {x, y, x + w, y + h};
}

Size WindowImplBase::GetClientSize() const {
  const Size native = NativeClientSize();
  return {static_cast<int>(std::lround(native.cx / kit_scale())),
          static_cast<int>(std::lround(native.cy / kit_scale()))};
}

Size WindowImplBase::NativeClientSize() const {
  if (!container_) return {};
  if (gtk_widget_get_realized(window_.get())) {
    return {gtk_widget_get_allocated_width(container_.get()), gtk_widget_get_allocated_height(container_.get())};
  }
  int w = 0, h = 0;
  gtk_window_get_size(GTK_WINDOW(window_.get()), &w, &h);
  return {w, h};
}

void WindowImplBase::Minimize() {
  if (window_) gtk_window_iconify(GTK_WINDOW(window_.get()));
}

void WindowImplBase::Maximize() {
  if (!window_ || IsMaximized()) return;
  if (WindowManagerMaximizes(window_.get())) {
    gtk_window_maximize(GTK_WINDOW(window_.get()));
    return;
  }
  // No window manager to do it: take the work area ourselves.
  restore_rect_ = GetPos();
  emulated_maximize_ = true;
  MoveResizeNative(WorkAreaOf(window_.get()));
  size_state_ = SizeState::kMaximized;
  OnSizeStateChanged(size_state_);
}

void WindowImplBase::Restore() {
  if (!window_) return;
  if (emulated_maximize_) {
    emulated_maximize_ = false;
    SetPos(restore_rect_);
    size_state_ = SizeState::kRestored;
    OnSizeStateChanged(size_state_);
    return;
  }
  if (IsMinimized()) gtk_window_deiconify(GTK_WINDOW(window_.get()));
  gtk_window_unmaximize(GTK_WINDOW(window_.get()));
}

void WindowImplBase::SetWindowText(const std::string& text) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_.get()), text.c_str());
}

std::string WindowImplBase::GetWindowText() const {
  if (!window_) return {};
  const char* t = gtk_window_get_title(GTK_WINDOW(window_.get()));
  return t ? t : "";
}

unsigned long WindowImplBase::GetXid() const {
  return window_ ? platform::XidOf(window_.get()) : 0;
}

HitArea WindowImplBase::HitTestPoint(Point p) const {
  HitTestInput in;
  in.point = p;
  in.client = GetClientSize();
  const WindowSettings& settings = GetSettings();
  in.shadow = ToInsets(settings.shadow_corner);
  in.shadow_attached = settings.shadow_attached;
  in.sizebox = ToInsets(settings.sizebox);
  in.caption = ToInsets(settings.caption);
  in.maximized = IsMaximized();
  std::string type;
  if (Control* c = FindControlAt(p)) type = c->IsButtonLike() ? "Button" : c->GetType();
  in.control_type = type;
  return HitTest(in);
}

Control* WindowImplBase::FindControlAt(Point p) const { return root_ ? root_->FindControlAt(p) : nullptr; }

Control* WindowImplBase::FindControl(const std::string& name) const {
  if (!root_ || name.empty()) return nullptr;
  if (root_->GetName() == name) return root_.get();
  if (auto* box = dynamic_cast<Box*>(root_.get())) return box->FindSubControl(name);
  return nullptr;
}

void WindowImplBase::Invalidate(const Rect& rect) {
  if (!container_ || rect.IsEmpty()) return;
  // GTK merges the queued areas and paints them once in the next frame.
  const Rect native = ScaleRectOut(rect, kit_scale());
  gtk_widget_queue_draw_area(container_.get(), native.left, native.top, native.width(), native.height());
}

void WindowImplBase::NeedLayout() {
  layout_pending_ = true;
  if (layout_source_ || !window_) return;
  layout_source_ = g_idle_add_full(kLayoutPriority, +[](gpointer data) -> gboolean {
    auto* self = static_cast<WindowImplBase*>(data);
    self->layout_source_ = 0;
    self->LayoutNow();
    return G_SOURCE_REMOVE;
  }, this, nullptr);
}

void WindowImplBase::LayoutNow() {
  if (layout_source_) g_source_remove(std::exchange(layout_source_, 0));
  layout_pending_ = false;
  if (!container_) return;
  const Size native = NativeClientSize();
  if (native != laid_out_size_) {
    // A new size changes the shape and may move anything; smaller changes invalidate only what they touch.
    laid_out_size_ = native;
    ApplyShape();
    gtk_widget_queue_draw(container_.get());
  }
  if (!root_) return;
  const Size client = GetClientSize();
  root_->SetPos({0, 0, client.cx, client.cy});
  WriteInspect();
}

void WindowImplBase::WriteInspect() {
  const char* folder = g_getenv("QUELLVARN_INSPECT");
  if (!folder || !*folder || !window_) return;
  unsigned long xid = GetXid();
  if (!xid) return;
  InspectWindow info;
  info.class_name = GetWindowClassName();
  info.title = GetWindowText();
  // xdotool and screenshots see device pixels.
  const Rect native = NativeWindowRect();
  const int s = scale_.window_scale;
  info.screen_rect = {native.left * s, native.top * s, native.right * s, native.bottom * s};
  info.scale = scale_.factor;
  info.visible = IsWindowVisible();
  info.xid = xid;
  WriteInspectFile(folder, info, root_.get());
}

void WindowImplBase::HandleDraw(cairo_t* cr) {
  if (layout_pending_) LayoutNow();
  if (!root_) return;
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return;
  const double scale = kit_scale();
  const Rect dirty = UnscaleRectOut({clip.x, clip.y, clip.x + clip.width, clip.y + clip.height}, scale);
  // Controls draw in skin pixels; Cairo scales lines, text and art to the native ones.
  cairo_save(cr);
  cairo_scale(cr, scale, scale);
  cairo_save(cr);
  root_->Paint(cr, dirty);
  cairo_restore(cr);
  if (!painted_) {
    painted_ = true;
    // Art decoded ahead for a first window and not drawn by now is not waited for by anyone.
    ImageCache::DropPrefetched();
    base::ThreadManager::PostWeakTask(base::kUiThreadId, *this, [this] { OnFirstPaint(); });
  }
  // Alpha fix: inside the root shrunk by the insets, translucent pixels that drawing left behind become opaque
  // (their colour kept, as if over black). Only translucent windows without the shadow box need it.
  const WindowSettings& settings = GetSettings();
  const Rect& fix = settings.alpha_fix_corner;
  if (composited_ && !settings.shadow_attached && (fix.left > 0 || fix.top > 0 || fix.right > 0 || fix.bottom > 0)) {
    const Rect& r = root_->GetPos();
    const Rect inner{r.left + fix.left, r.top + fix.top, r.right - fix.right, r.bottom - fix.bottom};
    const Rect area = inner.Intersect(dirty);
    if (!area.IsEmpty()) {
      cairo_save(cr);
      cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OVER);
      cairo_set_source_rgb(cr, 0, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
    }
  }
  cairo_restore(cr);
}

void WindowImplBase::UpdateDisplayScale() {
  if (!window_ || destroyed_) return;
  const DisplayScale now =
      ComputeDisplayScale(gtk_widget_get_scale_factor(window_.get()), XftDpiOf(window_.get()), ConfiguredScale());
  if (now == scale_) return;
  // The window keeps its place and size in skin pixels, so that windows placed by each other (the docked login
  // window) stay together; a window the window manager sizes keeps its native size.
  const Rect skin = GetPos();
  const Size skin_client = GetClientSize();
  scale_ = now;
  ApplyGeometryHints();
  GdkWindow* gw = gtk_widget_get_window(window_.get());
  const GdkWindowState state = gw ? gdk_window_get_state(gw) : GdkWindowState{};
  const bool managed_size = IsMaximized() || (state & (GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_MAXIMIZED));
  if (!managed_size && skin_client.cx > 0 && skin_client.cy > 0) MoveResizeNative(ScaleRect(skin, kit_scale()));
  laid_out_size_ = {};
  if (root_) root_->OnDisplayScaleChanged();
  NeedLayout();
  if (container_) gtk_widget_queue_draw(container_.get());
}

void WindowImplBase::SetCapture(Control* control) { router_.SetCapture(control); }

void WindowImplBase::ReleaseCapture(Control* control) { router_.ReleaseCapture(control); }

void WindowImplBase::SetFocusControl(Control* control) {
  // Taking the keyboard for a control takes it from any native child.
  if (control && window_) gtk_window_set_focus(GTK_WINDOW(window_.get()), nullptr);
  // Asked again for the control that already has it: it takes the keyboard again (a control with a native child,
  // such as a browser, gives it to that child), as the line above took it away.
  if (control && control == router_.focus()) router_.SetFocus(nullptr);
  router_.SetFocus(control);
}

void WindowImplBase::ControlRemoved(Control* control) { router_.ControlRemoved(control); }

}  // namespace ui
