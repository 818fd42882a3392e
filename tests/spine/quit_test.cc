#include <gtest/gtest.h>

#include <chrono>

#include "base/thread_manager.h"
#include "browser/cef_manager.h"
#include "tests/support/ui_loop.h"

using base::kUiThreadId;
using base::ThreadManager;
using std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

namespace {

// Runs the UI loop with `body` in its initialisation; returns how long the loop ran.
template <typename F>
Clock::duration RunLoop(F body) {
  qvtest::UiThread thread(body);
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

TEST(RequestQuitTest, QuitsRightAfterTheLastBrowserCloses) {
  auto& manager = comp::CefManager::Instance();
  bool first_closed = false, last_closed = false, ran_after_last = false;
  RunLoop([&] {
    manager.IncrementBrowserCount();
    manager.IncrementBrowserCount();
    manager.RequestQuit(3);
    ThreadManager::PostTask(kUiThreadId, [&] {
      manager.DecrementBrowserCount();
      first_closed = true;
      ThreadManager::PostTask(kUiThreadId, [&] {
        manager.DecrementBrowserCount();
        last_closed = true;
        // Nothing polls: without the quit that this close posts, the loop would run on into this task.
        ThreadManager::PostDelayedTask(
            kUiThreadId,
            [&] {
              ran_after_last = true;
              ThreadManager::PostQuit(kUiThreadId);
            },
            milliseconds(3000));
      });
    });
  });
  EXPECT_TRUE(first_closed);
  EXPECT_TRUE(last_closed);
  EXPECT_FALSE(ran_after_last);
  EXPECT_EQ(manager.browser_count(), 0);
}

TEST(RequestQuitTest, WaitsWhileABrowserLivesAndOnlyAfterARequest) {
  auto& manager = comp::CefManager::Instance();
  int tasks_seen = 0;
  RunLoop([&] {
    // A browser that opens and closes before any request (the developer tools, say) does not end the program.
    manager.IncrementBrowserCount();
    manager.DecrementBrowserCount();
    manager.IncrementBrowserCount();
    manager.RequestQuit(0);
    for (int i = 1; i <= 5; ++i) {
      ThreadManager::PostDelayedTask(
          kUiThreadId, [&] { ++tasks_seen; }, milliseconds(i * 100));
    }
    ThreadManager::PostDelayedTask(
        kUiThreadId,
        [&] {
          EXPECT_EQ(tasks_seen, 5);
          manager.DecrementBrowserCount();
        },
        milliseconds(700));
  });
  EXPECT_EQ(tasks_seen, 5);
  EXPECT_EQ(manager.browser_count(), 0);
}

}  // namespace
