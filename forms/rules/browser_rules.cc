/*
 * Joins a window's skin, its browser control and its toasts for the rules classes derived from it.
 * Init binds the clicks and the control before it calls OnInit; after that, activation, closing
 * and the page's calls arrive as separate events. The control is held weakly, so browser() can
 * turn null later and its callers test for that.
 */
#include "forms/rules/browser_rules.h"

#include <chrono>
#include <utility>

#include "base/thread_manager.h"
#include "base/weak_ptr.h"
#include "browser/browser_view.h"
#include "forms/rules/message_text.h"
#include "skin/core/control.h"

namespace forms {

BrowserRules::BrowserRules(FormWindow& window, AppServices& services, StartWindowHandle start)
    : window_(window),
      services_(services),
      start_window_(std::move(start)),
      toasts_([&window](const std::string& text, int slot,
                        std::function<void()> closed) { return window.ShowToast(text, slot, std::move(closed)); },
              [](std::chrono::milliseconds delay, std::function<void()> task) {
                base::ThreadManager::PostDelayedTask(base::kUiThreadId, std::move(task), delay);
              }) {}

BrowserRules::~BrowserRules() = default;

void BrowserRules::Init() {
  AttachRootClicks(window_, ToWeakCallback([this](const std::string& name) { OnClick(name); }));
  // A missing control and one of another type both fail the cast, which leaves view_ empty and
  // browser() null.
  if (ui::Control* control = window_.FindControl("cef_control"); dynamic_cast<comp::BrowserView*>(control)) {
    view_ = base::MakeWeakPtr(control);
  }
  // Last, because derived classes attach their page handlers through browser() here.
  OnInit();
}

comp::BrowserView* BrowserRules::browser() const { return dynamic_cast<comp::BrowserView*>(view_.get()); }

void BrowserRules::OnActivate(bool active) {
  // The keyboard goes to the page whenever the window becomes active, however it did.
  if (active && browser()) window_.SetFocusControl(browser()->GetViewControl());
}

bool BrowserRules::OnClose() {
  services_.QuitWhenBrowsersClosed();
  return true;
}

void BrowserRules::PushToast(std::string text) {
  if (window_.IsVisible()) toasts_.Push(std::move(text));
}

void BrowserRules::RegisterShowMessageBox() {
  comp::BrowserView* browser = this->browser();
  if (!browser) return;
  browser->RegisterCppFunc(kShowMessageBoxFunction,
                           [self = base::MakeWeakPtr(this)](const std::string& params, comp::NativeCompletion done) {
                             // A hidden window's toasts would stand over another window (the game): the page
                             // gets its answer, the player sees nothing.
                             if (BrowserRules* window = self.get(); window && window->window_.IsVisible()) {
                               // Decoding comes first: the cut counts the bytes that start a
                               // character, which gives whole characters only in well-formed
                               // UTF-8.
                               window->toasts_.Push(CutToastText(DecodeMessageText(params)));
                             }
                             // Outside the visibility test, so the page is answered even when the
                             // window is hidden or already gone.
                             done(false, kShowMessageBoxReply);
                           });
}

}  // namespace forms
