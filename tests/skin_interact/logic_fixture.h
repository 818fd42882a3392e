// Fixture for the tab box, child box and combo without a display: a temporary resource folder, skins built into a
// headless window, and a UI thread for the tests whose animations must really run.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "base/thread_manager.h"
#include "skin/core/headless_host.h"
#include "tests/skin/skin_fixture.h"

namespace ui::test {

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

class LogicTest : public SkinTest {
 protected:
  void SetUp() override {
    SkinTest::SetUp();
    Start(R"(<Global defaultfontcolor="black">
        <Font id="0" name="DejaVu Sans" size="12" default="true"/>
        <TextColor name="black" value="#FF000000"/>
        <TextColor name="white" value="#FFFFFFFF"/>
        <TextColor name="red" value="#FFFF0000"/>
        <TextColor name="green" value="#FF00FF00"/>
        <TextColor name="blue" value="#FF0000FF"/>
        <Class name="short" height="11"/>
      </Global>)");
  }

  // Builds `body` inside a "Window" root (with `window_extra` before it, e.g. window classes) and lays it out.
  HeadlessHost& Build(const std::string& body, Size size = {200, 100}, const std::string& window_extra = "") {
    host_ = std::make_unique<HeadlessHost>();
    Write("skin.xml", "<Window>" + window_extra + body + "</Window>");
    EXPECT_TRUE(host_->LoadSkin(Path("skin.xml")));
    host_->Layout(size);
    return *host_;
  }
  void Paint() { host_->PaintAll(); }
  uint32_t Rgb(int x, int y) const { return host_->PixelAt(x, y) & 0xFFFFFF; }
  // Dark pixels (text) inside a rectangle of the painted surface.
  int DarkPixels(const Rect& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const uint32_t p = Rgb(x, y);
        if (((p >> 16) & 0xFF) < 100 && ((p >> 8) & 0xFF) < 100 && (p & 0xFF) < 100) ++n;
      }
    }
    return n;
  }

  template <typename T = Control>
  T* Find(const std::string& name) const {
    T* c = dynamic_cast<T*>(host_->FindControl(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
  }

  std::unique_ptr<HeadlessHost> host_;
};

// Runs `body` as a task of a UI thread (registered as base::kUiThreadId) on this thread, so that animations and
// posted tasks run while the body pumps the loop.
inline void RunOnUiThread(const std::function<void()>& body) {
  class Loop : public base::FrameworkThread {
   public:
    explicit Loop(std::function<void()> body) : FrameworkThread("ui"), body_(std::move(body)) {}

   protected:
    void Init() override {
      base::ThreadManager::PostTask(base::kUiThreadId, [this] {
        body_();
        Quit();
      });
    }

   private:
    std::function<void()> body_;
  };
  Loop loop(body);
  ASSERT_TRUE(base::ThreadManager::RegisterThread(base::kUiThreadId, &loop));
  loop.RunOnCurrentThreadWithLoop();
  base::ThreadManager::UnregisterThread(base::kUiThreadId);
}

// Pumps the loop until `done` or the timeout; answers the last `done`.
inline bool PumpUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

}  // namespace ui::test
