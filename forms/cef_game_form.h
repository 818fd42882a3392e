// A game window: the game in a browser control, maximised, titled from the game address, muted while inactive.
// Its "btn_close" brings the player back to the login view.
#pragma once

#include <memory>
#include <string>

#include "forms/start_window_handle.h"
#include "forms/toast_queue.h"
#include "skin/shadow_wnd_base.h"

namespace comp {
class CefControlBase;
}

namespace ui {
class Label;
}

namespace forms {

class CefGameForm : public ui::ShadowWndBase {
 public:
  explicit CefGameForm(const std::string& game_address);
  ~CefGameForm() override;

  std::string GetWindowClassName() const override;
  void SetStartWindow(StartWindowHandle start) { start_window_ = std::move(start); }
  comp::CefControlBase* browser() const { return browser_; }

 protected:
  std::string GetSkinFolder() override;
  std::string GetSkinFile() override;
  void InitWindow() override;
  std::unique_ptr<ui::Control> CreateControl(const std::string& element) override;
  bool OnClose(int result) override;
  void OnSizeStateChanged(ui::SizeState state) override;
  void OnActivate(bool active) override;

 private:
  bool OnClick(ui::EventArgs& args);
  void SetStripThickness(int pixels);
  void SwapMaxRestore(bool show_max);

  comp::CefControlBase* browser_ = nullptr;
  std::string game_address_;
  StartWindowHandle start_window_;
  ui::Label* title_label_ = nullptr;
  ui::Control* size_left_ = nullptr;
  ui::Control* size_right_ = nullptr;
  ui::Control* size_bottom_ = nullptr;
  ui::Control* max_button_ = nullptr;
  ui::Control* restore_button_ = nullptr;
  bool back_to_login_posted_ = false;
  ToastQueue toasts_;
};

}  // namespace forms
