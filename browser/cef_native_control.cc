#include "browser/cef_native_control.h"

#include "browser/cef_manager.h"
#include "browser/widget_placement.h"
#include "skin/core/element_registry.h"
#include "skin/core/window_host.h"

namespace comp {

void RegisterCefControl() { ui::RegisterElement<CefNativeControl>("CefControl"); }

CefNativeControl::CefNativeControl() = default;

CefNativeControl::~CefNativeControl() {
  if (browser_handler_) {
    // Detached first: nothing the closing browsers report reaches this control any more.
    browser_handler_->SetDelegate(nullptr);
    browser_handler_->SetHostWindow(nullptr);
    browser_handler_->CloseAllBrowsers();
    browser_handler_.reset();
  }
  js_bridge_.reset();
}

GtkWidget* CefNativeControl::NativeContainer() const { return window_ ? window_->GetNativeContainer() : nullptr; }

ui::Rect CefNativeControl::NativeRect() const {
  return window_ ? ui::ScaleRect(rect_, window_->GetDisplayScale().kit()) : rect_;
}

void CefNativeControl::ApplyPageZoom() {
  // Without the main process's "force-device-scale-factor" the engine's own font-DPI zoom stands alone.
  if (browser_handler_ && window_ && CefManager::Instance().options().css_pixel_is_skin_pixel) {
    browser_handler_->SetPageZoom(window_->GetDisplayScale().page_zoom());
  }
}

void CefNativeControl::OnDisplayScaleChanged() {
  CefControlBase::OnDisplayScaleChanged();
  ApplyPageZoom();
  if (GtkWidget* browser = GetBrowserWindow(); browser && IsVisible()) {
    PlaceWidget(NativeContainer(), browser, NativeRect());
  }
}

void CefNativeControl::Init() {
  if (!browser_handler_) {
    browser_handler_ = BrowserHandler::Create();
    browser_handler_->SetHostWindow(NativeContainer());
    browser_handler_->SetDelegate(this);
    browser_handler_->KeepAddressOffDisk(off_disk_address_);
    RecreateBrowser();
  }
  if (!js_bridge_) js_bridge_ = CefJSBridge::Create();
  CefControlBase::Init();
}

void CefNativeControl::SetWindow(ui::WindowHost* window, ui::Box* parent, bool init) {
  GtkWidget* container = window ? window->GetNativeContainer() : nullptr;
  if (browser_handler_) {
    browser_handler_->SetHostWindow(container);
    if (container) {
      for (const auto& browser : browser_handler_->browser_list()) {
        browser_handler_->ReparentBrowser(browser.get(), container);
      }
    }
  }
  CefControlBase::SetWindow(window, parent, init);
  if (browser_handler_ && container) {
    // A window that got its native container only now gets the browser it could not have before.
    if (!browser_handler_->IsCreatingBrowser() && browser_handler_->browser_list().empty()) {
      RecreateBrowser();
    }
    RefreshBrowserPosition();
  }
}

void CefNativeControl::RecreateBrowser() {
  if (!browser_handler_ || browser_handler_->GetBrowser()) return;
  // Without a native window (preview, headless logic) there is nothing to show a browser on.
  if (!browser_handler_->host_window()) return;
  ApplyPageZoom();
  browser_handler_->CreateBrowser(NativeRect());
}

void CefNativeControl::SetPos(ui::Rect rect, bool need_invalidate) {
  CefControlBase::SetPos(rect, need_invalidate);
  // Also while hidden: a position gives the shrunk browser its size back.
  if (GtkWidget* browser = GetBrowserWindow()) PlaceWidget(NativeContainer(), browser, NativeRect());
}

void CefNativeControl::SetVisible(bool visible) {
  CefControlBase::SetVisible(visible);
  ApplyVisibility();
}

void CefNativeControl::SetInternVisible(bool visible) {
  CefControlBase::SetInternVisible(visible);
  ApplyVisibility();
}

void CefNativeControl::ApplyVisibility() {
  GtkWidget* browser = GetBrowserWindow();
  if (!browser) return;
  if (IsVisible()) {
    // The layout usually sets the position again; giving the size back here does not depend on that.
    PlaceWidget(NativeContainer(), browser, NativeRect());
    gtk_widget_show(browser);
  } else {
    // Shrunk, not hidden: the page keeps running, and the next position restores the size.
    gtk_widget_set_size_request(browser, 0, 0);
  }
}

void CefNativeControl::HandleEvent(ui::EventArgs& event) {
  if (GtkWidget* browser = GetBrowserWindow()) {
    if (event.type == ui::EventType::kSetFocus) {
      gtk_widget_grab_focus(browser);
    } else if (event.type == ui::EventType::kKillFocus && gtk_widget_has_focus(browser)) {
      GtkWidget* toplevel = gtk_widget_get_toplevel(browser);
      if (GTK_IS_WINDOW(toplevel)) gtk_window_set_focus(GTK_WINDOW(toplevel), nullptr);
    }
  }
  CefControlBase::HandleEvent(event);
}

void CefNativeControl::RefreshBrowserPosition() { SetPos(GetPos(), false); }

bool CefNativeControl::AttachDevTools(ui::Control*) {
  if (devtools_attached_) return true;
  if (GetBrowser()) {
    browser_handler_->ShowDevTools();
    devtools_attached_ = true;
    FireDevToolsVisibility(true);
  } else if (browser_handler_) {
    browser_handler_->AddAfterCreatedTask(ToWeakCallback([this]() { AttachDevTools(nullptr); }));
  }
  return true;
}

void CefNativeControl::DetachDevTools() {
  if (!devtools_attached_ || !GetBrowser()) return;
  browser_handler_->CloseDevTools();
  devtools_attached_ = false;
  FireDevToolsVisibility(false);
}

}  // namespace comp
