#include "tests/skin_window/window_fixture.h"

#include <glib/gstdio.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

#include "skin/core/global_manager.h"

namespace qvtest {

namespace {

class UiThread : public base::FrameworkThread {
 public:
  explicit UiThread(std::function<void()> body) : FrameworkThread("ui"), body_(std::move(body)) {}

 protected:
  void Init() override {
    base::ThreadManager::PostTask(base::kUiThreadId, [this]() {
      body_();
      // Let closing windows finish and the kit delete them before the loop ends.
      Pump(std::chrono::milliseconds(50));
      Quit();
    });
  }

 private:
  std::function<void()> body_;
};

void RemoveTree(const std::string& path) {
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (dir) {
    while (const char* name = g_dir_read_name(dir)) {
      const std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR)) RemoveTree(child);
      else g_remove(child.c_str());
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

const char kGlobalXml[] = R"(<?xml version="1.0" encoding="utf-8"?>
<Global>
  <Font id="0" name="DejaVu Sans" size="13" default="true"/>
  <TextColor name="white" value="#FFFFFFFF"/>
  <TextColor name="black" value="#FF000000"/>
  <TextColor name="blue" value="#FF2050A0"/>
  <TextColor name="green" value="#FF30A040"/>
  <TextColor name="red" value="#FFC03030"/>
  <TextColor name="grey" value="#FFE0E0E0"/>
</Global>
)";

}  // namespace

void RunOnUiThread(const std::function<void()>& body) {
  static const bool gtk_ready = gtk_init_check(nullptr, nullptr);
  ASSERT_TRUE(gtk_ready) << "no display";
  UiThread thread(body);
  ASSERT_TRUE(base::ThreadManager::RegisterThread(base::kUiThreadId, &thread));
  thread.RunOnCurrentThreadWithLoop();
  base::ThreadManager::UnregisterThread(base::kUiThreadId);
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }
  return true;
}

void Pump(std::chrono::milliseconds duration) {
  WaitFor([]() { return false; }, duration);
}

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
  WaitFor([&]() { return done.load(); }, std::chrono::seconds(30));
  worker.join();
  return out;
}

void WriteFile(const std::string& path, const std::string& text) {
  gchar* dir = g_path_get_dirname(path.c_str());
  g_mkdir_with_parents(dir, 0700);
  g_free(dir);
  std::ofstream(path, std::ios::binary) << text;
}

SkinFolder::SkinFolder() {
  gchar* dir = g_dir_make_tmp("qv-skin-window-XXXXXX", nullptr);
  root_ = dir;
  g_free(dir);
  WriteFile(theme() + "/global.xml", kGlobalXml);
  ui::GlobalManager::Startup(root_ + "/", "themes/default", "lang/zh_CN");
}

SkinFolder::~SkinFolder() {
  ui::GlobalManager::Shutdown();
  RemoveTree(root_);
}

void SkinFolder::Add(const std::string& relative, const std::string& text) { WriteFile(theme() + "/" + relative, text); }

ui::Point ScreenCenter(const ui::WindowImplBase& window, const std::string& control) {
  ui::Control* c = window.FindControl(control);
  EXPECT_NE(c, nullptr) << control;
  if (!c) return {};
  // On the screen: the native window's place plus the control's centre at the window's scale.
  int x = 0, y = 0;
  gtk_window_get_position(window.GetNativeWindow(), &x, &y);
  const ui::Rect r = c->GetPos();
  const double scale = window.GetDisplayScale().kit();
  return {x + static_cast<int>((r.left + r.right) / 2.0 * scale),
          y + static_cast<int>((r.top + r.bottom) / 2.0 * scale)};
}

void MouseClick(ui::Point p, int repeat) {
  ShellPumping("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " sleep 0.1 click --repeat " +
      std::to_string(repeat) + " --delay 80 1");
}

void MouseDrag(ui::Point from, ui::Point to) {
  const std::string mid = std::to_string((from.x + to.x) / 2) + " " + std::to_string((from.y + to.y) / 2);
  ShellPumping("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
      " sleep 0.1 mousedown 1 sleep 0.2 mousemove " + mid + " sleep 0.2 mousemove " + std::to_string(to.x) + " " +
      std::to_string(to.y) + " sleep 0.2 mouseup 1");
}

}  // namespace qvtest
