#include "forms/gtk/cef_form.h"

#include <utility>

#include "browser/browser_view.h"
#include "forms/rules/window_constants.h"
#include "skin/core/control.h"

namespace forms {

CefForm::CefForm(AppServices& services, StartWindowHandle start, const PlayerIdentity& identity,
                 const std::string& login_address, const HostSettings& hosts)
    : login_(native_, services, std::move(start), identity, login_address, hosts) {}

CefForm::~CefForm() = default;

std::string CefForm::GetWindowClassName() const { return kLoginWindowClass; }
std::string CefForm::GetSkinFile() { return "cef.xml"; }

void CefForm::InitWindow() {
  BrowserForm::InitWindow();
  comp::BrowserView* browser = login_.browser();
  if (!browser) return;
  const base::WeakPtr<ui::Control> view = base::MakeWeakPtr(browser->GetViewControl());
  browser->AttachFullscreenChange(ToWeakCallback([this, view](bool fullscreen) {
    if (view) fullscreen_return_.OnPageFullscreen(fullscreen, {GetPos(), IsMaximized(), view->GetPos()});
    return false;
  }));
  fullscreen_return_.Watch(GetNativeWindow(), [this, view](const FullscreenReturn::Before& before) {
    // Its own size again, and its place on the dock (the start window may have moved meanwhile).
    if (!view) return;
    view->SetPos(before.browser, false);
    // The place was read in skin pixels; the native window takes them at the window's scale.
    fullscreen_return_.PlaceWindow(GetNativeWindow(), ui::ScaleRect(before.window, GetDisplayScale().kit()));
    login_.start_window().PostRedock();
  });
}

}  // namespace forms
