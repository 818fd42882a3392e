/*
 * Shared behaviour of a window that holds a browser control. Init connects the skin's clicks and
 * finds the browser, then lets OnInit do the rest. The browser is kept as a weak pointer, so the
 * methods here look it up through browser() at each use and do nothing with it when it is null.
 */
#include "forms/browser_window.h"

#include "base/weak_ptr.h"
#include "browser/browser_view.h"
#include "forms/message_text.h"
#include "skin/core/box.h"

namespace forms {

BrowserWindow::BrowserWindow(FormWindow& window, AppServices& services)
    : window_(window), services_(services), toasts_([&window](const std::string& text, std::function<void()> closed) {
        // Holds the window by reference, so the window must outlive toasts_.
        window.ShowToast(text, std::move(closed));
      }) {}

BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::Init() {
  if (auto* root = dynamic_cast<ui::Box*>(window_.GetRoot())) {
    root->AttachBubbledEvent(ui::EventType::kClick, ToWeakCallback([this](ui::EventArgs& args) {
                               if (args.sender) OnClick(args.sender->GetName());
                               return true;
                             }));
  }
  // A control of another type under this name leaves view_ empty, and browser() then returns null.
  if (ui::Control* control = window_.FindControl("cef_control"); dynamic_cast<comp::BrowserView*>(control)) {
    view_ = base::MakeWeakPtr(control);
  }
  // Runs last, so that browser() already works inside OnInit.
  OnInit();
}

comp::BrowserView* BrowserWindow::browser() const { return dynamic_cast<comp::BrowserView*>(view_.get()); }

void BrowserWindow::OnActivate(bool active) {
  // The keyboard goes to the page whenever the window becomes active, however it did.
  if (active && browser()) window_.SetFocusControl(browser()->GetViewControl());
}

bool BrowserWindow::OnClose() {
  services_.QuitWhenBrowsersClosed();
  return true;
}

void BrowserWindow::RegisterShowMessageBox() {
  comp::BrowserView* browser = this->browser();
  if (!browser) return;
  browser->RegisterCppFunc(kShowMessageBoxFunction,
                           [self = base::MakeWeakPtr(this)](const std::string& params, comp::NativeCompletion done) {
                             if (BrowserWindow* window = self.get()) {
                               window->toasts_.Push(CutToastText(DecodeMessageText(params)));
                             }
                             // Answers the page even when the window is gone and no toast was
                             // queued.
                             done(false, kShowMessageBoxReply);
                           });
}

}  // namespace forms
