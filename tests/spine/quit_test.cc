#include <gtest/gtest.h>

#include <chrono>

#include "base/thread_manager.h"
#include "browser/cef_manager.h"
#include "tests/base/test_thread.h"

using base::kUiThreadId;
using base::ThreadManager;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the UI loop with `body` in its initialisation; returns how long the loop ran.
template <typename F>
Clock::duration RunLoop(F body) {
  TestThread thread(body);
  auto start = Clock::now();
  thread.RunOnCurrentThreadWithLoop();
  return Clock::now() - start;
}

TEST(RequestQuitTest, QuitsAtOnceWhenNoBrowserLives) {
  auto& manager = comp::CefManager::Instance();
  ASSERT_EQ(manager.browser_count(), 0);
  bool later_task_ran = false;
  auto ran_for = RunLoop([&] {
    manager.RequestQuit(0);
    ThreadManager::PostDelayedTask(kUiThreadId, [&] { later_task_ran = true; }, milliseconds(400));
  });
  EXPECT_FALSE(later_task_ran);
  EXPECT_LT(ran_for, milliseconds(400));
}

TEST(RequestQuitTest, WaitsForTheLastBrowserAndQuitsAtTheNextCheck) {
  auto& manager = comp::CefManager::Instance();
  bool closed = false;
  auto ran_for = RunLoop([&] {
    manager.IncrementBrowserCount();
    manager.IncrementBrowserCount();
    manager.RequestQuit(3);
    ThreadManager::PostDelayedTask(kUiThreadId, [&] { manager.DecrementBrowserCount(); }, milliseconds(200));
    ThreadManager::PostDelayedTask(kUiThreadId, [&] {
      manager.DecrementBrowserCount();
      closed = true;
    }, milliseconds(1200));
  });
  EXPECT_TRUE(closed);
  EXPECT_EQ(manager.browser_count(), 0);
  // Checks run at 500, 1000 and 1500 ms: the first one after the close at 1200 ms ends the loop.
  EXPECT_GE(ran_for, milliseconds(1500));
  EXPECT_LT(ran_for, milliseconds(2000));
}

TEST(RequestQuitTest, KeepsCheckingWhileABrowserNeverCloses) {
  auto& manager = comp::CefManager::Instance();
  int checks_seen = 0;
  auto ran_for = RunLoop([&] {
    manager.IncrementBrowserCount();
    manager.RequestQuit(0);
    // The loop still runs long after many checks; end it from outside the quit logic.
    for (int i = 1; i <= 5; ++i) {
      ThreadManager::PostDelayedTask(kUiThreadId, [&] { ++checks_seen; }, milliseconds(i * 500 + 100));
    }
    ThreadManager::PostDelayedTask(kUiThreadId, [&] {
      manager.DecrementBrowserCount();
    }, milliseconds(2700));
  });
  EXPECT_EQ(checks_seen, 5);
  EXPECT_GE(ran_for, milliseconds(3000));
}

}  // namespace
