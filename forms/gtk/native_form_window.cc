/*
 * Turns the rules' window calls into calls on the kit's window or on GTK, and supplies the
 * services that work without an engine. Most calls pass straight through. A toast takes more: its
 * end is reported through a task on the UI thread, and the caller gets a function to close it
 * early.
 */
#include "forms/gtk/native_form_window.h"

#include <gtk/gtk.h>

#include <utility>

#include "base/thread_manager.h"
#include "base/weak_ptr.h"
#include "forms/rules/message_text.h"
#include "platform/shell_open.h"
#include "skin/gtk/toast.h"
#include "skin/gtk/window_impl_base.h"

namespace forms {

void NativeFormWindow::Show(bool show, bool activate) { window_.ShowWindow(show, activate); }
bool NativeFormWindow::IsVisible() const { return window_.IsWindowVisible(); }
ui::Rect NativeFormWindow::GetPos() const { return window_.GetPos(); }
void NativeFormWindow::SetPos(const ui::Rect& screen_rect) { window_.SetPos(screen_rect, false); }
void NativeFormWindow::Close(int result) { window_.Close(result); }
void NativeFormWindow::Maximize() { window_.Maximize(); }
bool NativeFormWindow::IsMaximized() const { return window_.IsMaximized(); }
void NativeFormWindow::SetFullscreen(bool fullscreen) {
  // GTK only passes the request to the window manager; the window's state changes later, if at
  // all. Without a native window the request is dropped.
  if (GtkWindow* native = window_.GetNativeWindow()) {
    if (fullscreen) gtk_window_fullscreen(native);
    else gtk_window_unfullscreen(native);
  }
}
void NativeFormWindow::CenterWindow() { window_.CenterWindow(); }
void NativeFormWindow::SetTitle(const std::string& title) { window_.SetWindowText(title); }
ui::Control* NativeFormWindow::GetRoot() const { return window_.GetRoot(); }
ui::Control* NativeFormWindow::FindControl(const std::string& name) const { return window_.FindControl(name); }
void NativeFormWindow::SetFocusControl(ui::Control* control) { window_.SetFocusControl(control); }

// An empty result means that no toast is up, so callers must test it before calling it.
std::function<void()> NativeFormWindow::ShowToast(const std::string& text, int slot, std::function<void()> closed) {
  ui::Toast* toast = window_.IsWindowVisible() ? ui::Toast::ShowToast(text, kToastDurationMs, &window_, slot) : nullptr;
  GtkWindow* native = toast ? toast->GetNativeWindow() : nullptr;
  if (!native) {
    // With the window hidden or no toast made, closed is still posted, so a queue waiting for it
    // moves on, and it does not run inside this call.
    base::ThreadManager::PostTask(base::kUiThreadId, std::move(closed));
    return nullptr;
  }
  // The kit destroys the native window when the toast closes; the queue hears of it in a task of the UI loop.
  g_signal_connect_data(
      native, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
        // Posts a copy, because the function on the heap is deleted with the signal connection,
        // which can happen before the task runs.
        base::ThreadManager::PostTask(base::kUiThreadId, *static_cast<std::function<void()>*>(data));
      }),
      new std::function<void()>(std::move(closed)),
      [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); }, GConnectFlags(0));
  // The toast may have closed by itself before this is called; the weak pointer is then null and
  // nothing happens.
  return [weak = base::MakeWeakPtr(toast)]() {
    if (ui::Toast* shown = weak.get()) shown->Close();
  };
}

void ProgramServices::Quit() { base::ThreadManager::PostQuit(base::kUiThreadId); }

void ProgramServices::QuitWhenBrowsersClosed() { Quit(); }
void ProgramServices::SetBridgeHosts(const std::vector<std::string>&) {}
void ProgramServices::TrustCertificateForHosts(const std::string&, const std::vector<std::string>&) {}
void ProgramServices::OpenInSystemBrowser(const std::string& url) { platform::OpenInSystemBrowser(url); }
void ProgramServices::WriteLogLine(const std::string&) {}

}  // namespace forms
