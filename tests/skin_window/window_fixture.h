// Test fixture for real skin windows under Xvfb: a private resource folder with small skins, test windows opened
// the same way, the UI thread running the test body (tests/support/ui_loop.h), and xdotool for real pointer input.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/thread_manager.h"
#include "skin/gtk/window_impl_base.h"
#include "tests/support/skin_test.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_loop.h"

namespace qvtest {

// Runs `body` on the UI thread (with GTK started on the display), then lets closing windows finish and the kit
// delete them.
void RunOnWindowThread(const std::function<void()>& body);

// Runs a shell command (xdotool and friends), answering its standard output; the main loop is not pumped meanwhile.
std::string Shell(const std::string& command);

// Runs a command on another thread while the main loop keeps pumping (input that the windows must answer).
std::string ShellPumping(const std::string& command);

// A temporary resource root with "themes/default/global.xml"; the kit is started on it.
class SkinFolder {
 public:
  SkinFolder();
  ~SkinFolder();
  // Path under the theme folder, e.g. "test/window.xml".
  void Add(const std::string& relative, const std::string& text);
  std::string root() const { return root_.Path(); }
  std::string theme() const { return root_.Path("themes/default"); }

 private:
  TempDir root_{"qv-skin-window"};
};

// What a test window saw; outlives the window, which the kit deletes.
struct WindowRecord {
  int close_calls = 0;
  int close_result = -1;
  bool final_message = false;
  bool keep_open = false;
  std::vector<ui::SizeState> states;
  std::chrono::steady_clock::time_point closed_at;
};

class TestWindow : public ui::WindowImplBase {
 public:
  TestWindow(std::string skin_file, std::shared_ptr<WindowRecord> record)
      : skin_file_(std::move(skin_file)), record_(std::move(record)) {}
  std::string GetWindowClassName() const override { return "Test_window"; }

 protected:
  std::string GetSkinFolder() override { return "test"; }
  std::string GetSkinFile() override { return skin_file_; }
  bool OnClose(int result) override {
    ++record_->close_calls;
    record_->close_result = result;
    record_->closed_at = std::chrono::steady_clock::now();
    return !record_->keep_open;
  }
  void OnSizeStateChanged(ui::SizeState state) override { record_->states.push_back(state); }
  void OnFinalMessage() override {
    record_->final_message = true;
    WindowImplBase::OnFinalMessage();
  }

 private:
  std::string skin_file_;
  std::shared_ptr<WindowRecord> record_;
};

// Makes a TestWindow of `skin_file` titled `title`, places it at `place`, shows it and waits until it is visible
// and `ready` answers true (the window at its place, a control laid out), then a little longer for the window
// manager. Null, and a failure of the test, when the window cannot be made; a failure, but the window, when it
// does not become ready.
TestWindow* OpenTestWindow(const std::string& skin_file, std::shared_ptr<WindowRecord> record, const ui::Rect& place,
                           const std::function<bool(TestWindow&)>& ready, const std::string& title = "Skin test");

// Screen point of the centre of a control of a window.
ui::Point ScreenCenter(const ui::WindowImplBase& window, const std::string& control);

// xdotool helpers on screen coordinates.
void MouseClick(ui::Point screen, int repeat = 1);
void MouseDrag(ui::Point from, ui::Point to);

}  // namespace qvtest
