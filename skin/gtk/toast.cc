/*
 * Shows a text without taking the keyboard and closes it by timer, mouse or Esc. ShowToast opens
 * the window, places it before showing it, then starts the timer. The mouse handlers record the
 * hovered and the last clicked toast in two shared pointers, which CloseChosenToast reads when a
 * window of the program gets Esc.
 */
#include "skin/gtk/toast.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "base/thread_manager.h"
#include "skin/controls/label.h"
#include "skin/gtk/open_window.h"

namespace ui {

namespace {
// The toasts Esc would close: the one under the pointer, the one clicked last. Cleared when that toast goes.
Toast* g_hovered = nullptr;
Toast* g_clicked = nullptr;
constexpr int kStackGap = 8;
}  // namespace

Toast::~Toast() {
  // The timer or the owner can end a toast that is still chosen, and its pointer would then
  // dangle.
  if (g_hovered == this) g_hovered = nullptr;
  if (g_clicked == this) g_clicked = nullptr;
}

bool Toast::CloseChosenToast() {
  Toast* chosen = g_hovered ? g_hovered : g_clicked;
  if (!chosen) return false;
  // Close only starts a fade, so the choice is dropped first: with A hovered and B clicked, one
  // Esc closes A and the next closes B.
  if (g_hovered == chosen) g_hovered = nullptr;
  if (g_clicked == chosen) g_clicked = nullptr;
  chosen->Close();
  return true;
}

Toast* Toast::ShowToast(const std::string& text, int duration_ms, WindowImplBase* owner, int slot) {
  Toast* toast = OpenWindow(std::unique_ptr<Toast>(new Toast()), owner);
  if (!toast) return nullptr;
  if (GtkWindow* w = toast->GetNativeWindow()) {
    gtk_window_set_destroy_with_parent(w, TRUE);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    // A toast never takes activation or the keyboard: the window under it (a game) stays active, keeps its keys
    // and its sound.
    gtk_window_set_accept_focus(w, FALSE);
    gtk_window_set_focus_on_map(w, FALSE);
  }
  toast->SetText(text);
  // For a toast 40 high, slot 2 asks for 2 * (40 + 8) = 96 below the centre.
  toast->CenterWindow(slot > 0 ? slot * (toast->GetPos().height() + kStackGap) : 0);
  toast->ShowWindow(true, false);
  toast->SetDuration(duration_ms);
  return toast;
}

void Toast::InitWindow() {
  if (GtkWindow* w = GetNativeWindow()) {
    gtk_widget_add_events(GTK_WIDGET(w), GDK_BUTTON_PRESS_MASK);
    // "event" comes before the window base's own press handler, which takes every press.
    pressed_ = base::SignalConnection(
        w, g_signal_connect(w, "event", G_CALLBACK(+[](GtkWidget*, GdkEvent* e, gpointer self) -> gboolean {
                              if (e->type == GDK_BUTTON_PRESS) g_clicked = static_cast<Toast*>(self);
                              // FALSE lets the press go on to the window's other handlers.
                              return FALSE;
                            }),
                            this));
  }
  close_button_ = FindControl("close_btn");
  if (close_button_) {
    close_button_->SetVisible(false);
    close_button_->AttachClick(ToWeakCallback([this](EventArgs&) {
      Close();
      return true;
    }));
  }
}

void Toast::SetText(const std::string& text) {
  Control* content = FindControl("content");
  if (auto* label = dynamic_cast<LabelTemplate<Control>*>(content)) label->SetText(text);
  else if (auto* box = dynamic_cast<LabelTemplate<Box>*>(content)) box->SetText(text);
}

void Toast::SetDuration(int duration_ms) {
  if (duration_ms <= 0) return;
  // The weak post leaves a toast deleted earlier alone, and Close ignores one that is already
  // closing.
  base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this]() { Close(); },
                                           std::chrono::milliseconds(duration_ms));
}

bool Toast::OnKeyDown(unsigned keyval, unsigned) {
  if (keyval != GDK_KEY_Escape) return false;
  Close();
  return true;
}

// The window base asks this before hit testing, so a double click on the caption closes the toast
// too.
bool Toast::OnDoubleClick(Point) {
  Close();
  return true;
}

void Toast::OnMouseInside(bool inside) {
  // Another toast may have recorded the pointer already, so leaving clears only this toast's own
  // entry.
  if (inside) g_hovered = this;
  else if (g_hovered == this) g_hovered = nullptr;
  if (close_button_) close_button_->SetVisible(inside);
}

}  // namespace ui
