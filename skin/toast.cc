/*
 * Runs a toast from creation to close. ShowToast puts the object on the heap, creates its window,
 * fills in the text, centres and shows it, and starts the timer last. Timer, close button, Escape
 * and double click all end in Close(). InitWindow caches the close button, which OnMouseInside
 * then shows or hides; a skin without one leaves the pointer null and both skip it.
 */
#include "skin/toast.h"

#include <gdk/gdkkeysyms.h>

#include <chrono>

#include "base/thread_manager.h"
#include "skin/label.h"

namespace ui {

Toast* Toast::ShowToast(const std::string& text, int duration_ms, WindowImplBase* owner) {
  auto* toast = new Toast();
  if (!toast->Create(owner, "")) {
    delete toast;
    return nullptr;
  }
  if (GtkWindow* w = toast->GetNativeWindow()) {
    gtk_window_set_destroy_with_parent(w, TRUE);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    // A toast never takes activation or the keyboard: the window under it (a game) stays active, keeps its keys
    // and its sound.
    gtk_window_set_accept_focus(w, FALSE);
    gtk_window_set_focus_on_map(w, FALSE);
  }
  toast->SetText(text);
  toast->CenterWindow();
  toast->ShowWindow(true, false);
  toast->SetDuration(duration_ms);
  return toast;
}

void Toast::InitWindow() {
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
  // The two label templates are separate types, so each needs its own cast. If neither fits, or
  // the control is missing, the text is dropped.
  if (auto* label = dynamic_cast<LabelTemplate<Control>*>(content)) label->SetText(text);
  else if (auto* box = dynamic_cast<LabelTemplate<Box>*>(content)) box->SetText(text);
}

void Toast::SetDuration(int duration_ms) {
  if (duration_ms <= 0) return;
  // Bound weakly, because the toast may be closed and deleted before the delay ends; the task is
  // then dropped instead of running on a dead object.
  base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this]() { Close(); },
                                           std::chrono::milliseconds(duration_ms));
}

bool Toast::OnKeyDown(unsigned keyval, unsigned) {
  if (keyval != GDK_KEY_Escape) return false;
  Close();
  return true;
}

bool Toast::OnDoubleClick(Point) {
  Close();
  return true;
}

void Toast::OnMouseInside(bool inside) {
  if (close_button_) close_button_->SetVisible(inside);
}

}  // namespace ui
