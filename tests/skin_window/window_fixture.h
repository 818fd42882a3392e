// Test fixture for real skin windows under Xvfb: a private resource folder with small skins, the UI thread running
// the test body, waits that pump the main loop, and xdotool for real pointer input.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/thread_manager.h"
#include "skin/gtk/window_impl_base.h"

namespace qvtest {

// Runs `body` as a task of a UI thread registered as base::kUiThreadId, then ends the loop.
void RunOnUiThread(const std::function<void()>& body);

// Pumps the main loop until `done` answers true or `timeout` passes; answers the last `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Pumps the main loop for a while.
void Pump(std::chrono::milliseconds duration);

// Runs a shell command (xdotool and friends), answering its standard output; the main loop is not pumped meanwhile.
std::string Shell(const std::string& command);

// Runs a command on another thread while the main loop keeps pumping (input that the windows must answer).
std::string ShellPumping(const std::string& command);

// Writes a file, creating its folder.
void WriteFile(const std::string& path, const std::string& text);

// A temporary resource root with "themes/default/global.xml"; the kit is started on it.
class SkinFolder {
 public:
  SkinFolder();
  ~SkinFolder();
  // Path under the theme folder, e.g. "test/window.xml".
  void Add(const std::string& relative, const std::string& text);
  const std::string& root() const { return root_; }
  std::string theme() const { return root_ + "/themes/default"; }

 private:
  std::string root_;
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

// Screen point of the centre of a control of a window.
ui::Point ScreenCenter(const ui::WindowImplBase& window, const std::string& control);

// xdotool helpers on screen coordinates.
void MouseClick(ui::Point screen, int repeat = 1);
void MouseDrag(ui::Point from, ui::Point to);

}  // namespace qvtest
