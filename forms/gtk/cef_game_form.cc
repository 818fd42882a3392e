#include "forms/gtk/cef_game_form.h"

#include <utility>

#include "forms/rules/window_constants.h"

namespace forms {

CefGameForm::CefGameForm(AppServices& services, StartWindowHandle start, const std::string& game_address)
    : game_(native_, services, std::move(start), game_address) {}
CefGameForm::~CefGameForm() = default;

std::string CefGameForm::GetWindowClassName() const { return kGameWindowClass; }
std::string CefGameForm::GetSkinFile() { return "game.xml"; }

void CefGameForm::InitWindow() {
  BrowserForm::InitWindow();
  GtkWindow* window = GetNativeWindow();
  GtkWidget* container = GetNativeContainer();
  if (!window || !container) return;
  // Only Escape while the page is full screen is taken before the page: the shortcuts come after it, so that the
  // input method (composing text, IBus, Fcitx, Ctrl+Shift+U) and the page's own handlers get every key first.
  key_before_page_ = base::SignalConnection(
      window,
      g_signal_connect(window, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) {
                         return gboolean(static_cast<CefGameForm*>(self)->game_.OnKeyBeforePage(e->keyval, e->state));
                       }),
                       this));
  key_after_page_ = base::SignalConnection(
      container,
      g_signal_connect(container, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) {
                         return gboolean(static_cast<CefGameForm*>(self)->game_.OnShortcutKey(e->keyval, e->state));
                       }),
                       this));
  window_state_ = base::SignalConnection(
      window,
      g_signal_connect(window, "window-state-event", G_CALLBACK(+[](GtkWidget*, GdkEventWindowState* e, gpointer self) {
                         if (e->changed_mask & GDK_WINDOW_STATE_FULLSCREEN) {
                           static_cast<CefGameForm*>(self)->game_.OnFullscreenChanged(e->new_window_state &
                                                                                      GDK_WINDOW_STATE_FULLSCREEN);
                         }
                         return FALSE;
                       }),
                       this));
}

bool CefGameForm::OnKeyDown(unsigned keyval, unsigned modifiers) {
  // A key while the window's own controls have the keyboard.
  return game_.OnKeyBeforePage(keyval, modifiers) || game_.OnShortcutKey(keyval, modifiers);
}

void CefGameForm::OnSizeStateChanged(ui::SizeState state) {
  game_.OnSizeStateChanged(state == ui::SizeState::kMaximized);
  ui::ShadowWndBase::OnSizeStateChanged(state);
}

}  // namespace forms
