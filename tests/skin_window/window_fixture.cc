/*
 * Runs test bodies on the UI thread against real windows and feeds those windows input through
 * shell commands. A SkinFolder has to exist before a window is opened: its constructor writes the
 * global skin and starts the kit on it, and its destructor shuts the kit down. OpenTestWindow then
 * pumps the main loop until the window is ready, and ScreenCenter turns a control's place in skin
 * pixels into the native screen point that MouseClick and MouseDrag hand to xdotool.
 */
#include "tests/skin_window/window_fixture.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "skin/core/global_manager.h"

namespace qvtest {

void RunOnWindowThread(const std::function<void()>& body) {
  // The static starts GTK once per process. Without a display the assertion below returns before
  // the body runs, on this call and on later ones.
  static const bool gtk_ready = gtk_init_check(nullptr, nullptr);
  ASSERT_TRUE(gtk_ready) << "no display";
  RunOnUiThread([&] {
    body();
    // Let closing windows finish and the kit delete them before the loop ends.
    PumpFor(std::chrono::milliseconds(50));
  });
}

// A command that cannot be started gives an empty string, just like one that prints nothing; the
// exit status is not reported.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  pclose(pipe);
  return out;
}

std::string ShellPumping(const std::string& command) {
  std::string out;
  std::atomic<bool> done{false};
  std::thread worker([&]() {
    out = Shell(command);
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&]() { return done.load(); }, std::chrono::seconds(30), command));
  // After a timeout this still waits for the command to end, because the worker writes to locals
  // of this frame. The join also makes `out` ready to read without a lock.
  worker.join();
  return out;
}

SkinFolder::SkinFolder() {
  // No default text colour: a control's text shows only in the colour it names.
  root_.Write("themes/default/global.xml", GlobalXml(13, "", ""));
  ui::GlobalManager::Startup(root() + "/", "themes/default", "lang/zh_CN");
}

SkinFolder::~SkinFolder() { ui::GlobalManager::Shutdown(); }

void SkinFolder::Add(const std::string& relative, const std::string& text) {
  root_.Write("themes/default/" + relative, text);
}

TestWindow* OpenTestWindow(const std::string& skin_file, std::shared_ptr<WindowRecord> record, const ui::Rect& place,
                           const std::function<bool(TestWindow&)>& ready, const std::string& title) {
  auto* w = new TestWindow(skin_file, std::move(record));
  if (!w->Create(nullptr, title)) {
    // A window that was not created is still the caller's to delete; a created one is deleted by
    // the kit.
    delete w;
    ADD_FAILURE() << "the window of " << skin_file << " was not made";
    return nullptr;
  }
  w->SetPos(place);
  w->ShowWindow(true, true);
  EXPECT_TRUE(PumpUntil([&]() { return w->IsWindowVisible() && ready(*w); }, kPumpTimeout,
                        "the window of " + skin_file + " shown and ready"));
  PumpFor(std::chrono::milliseconds(300));
  return w;
}

ui::Point ScreenCenter(const ui::WindowImplBase& window, const std::string& control) {
  ui::Control* c = window.FindControl(control);
  EXPECT_NE(c, nullptr) << control;
  if (!c) return {};
  // On the screen: the native window's place plus the control's centre at the window's scale.
  int x = 0, y = 0;
  gtk_window_get_position(window.GetNativeWindow(), &x, &y);
  const ui::Rect r = c->GetPos();
  const double scale = window.GetDisplayScale().kit();
  // At scale 1.5 a control from 354 to 386 has its centre at 370, which is 555 native pixels from
  // the window's left edge.
  return {x + static_cast<int>((r.left + r.right) / 2.0 * scale),
          y + static_cast<int>((r.top + r.bottom) / 2.0 * scale)};
}

void MouseClick(ui::Point p, int repeat) {
  ShellPumping("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click --repeat " +
      std::to_string(repeat) + " --delay 80 1");
}

void MouseDrag(ui::Point from, ui::Point to) {
  // A stop halfway makes the drag arrive as two separate motions with the button down, not as one
  // jump.
  const std::string mid = std::to_string((from.x + to.x) / 2) + " " + std::to_string((from.y + to.y) / 2);
  ShellPumping("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
      " sleep 0.1 mousedown 1 sleep 0.2 mousemove " + mid + " sleep 0.2 mousemove " + std::to_string(to.x) + " " +
      std::to_string(to.y) + " sleep 0.2 mouseup 1");
}

}  // namespace qvtest
