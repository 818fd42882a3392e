/*
 * Checks how tasks posted to a registered UI thread are ordered, delayed, handed over between
 * threads and dropped. A test typically gives its posting code to a UiThread, runs that loop on
 * its own thread and checks the outcome after the loop returns. The locals captured by reference
 * therefore outlive the tasks that use them. Something in each such test must post a quit, or the
 * run would not return.
 */
#include "base/thread_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ui_loop.h"

using base::kUiThreadId;
using base::ThreadManager;
using std::chrono::milliseconds;

namespace {

// Counts how many payload objects are alive, to see that dropped tasks free what they carry.
struct Payload {
  static inline int alive = 0;
  Payload() { ++alive; }
  // Declaring this copy constructor suppresses the implicit move, so moving a closure that carries
  // a Payload lands here too and the count stays balanced against the destructor.
  Payload(const Payload&) { ++alive; }
  ~Payload() { --alive; }
};

TEST(ThreadManagerTest, TasksRunInPostingOrderAfterInitReturns) {
  std::vector<std::string> log;
  qvtest::UiThread thread([&] {
    ThreadManager::PostTask(kUiThreadId, [&] { log.push_back("a"); });
    ThreadManager::PostTask(kUiThreadId, [&] {
      log.push_back("b");
      // Posted from a task: runs after the ones already waiting.
      ThreadManager::PostTask(kUiThreadId, [&] { log.push_back("d"); });
    });
    ThreadManager::PostTask(kUiThreadId, [&] { log.push_back("c"); });
    // The delay lets "d", which is queued only while "b" runs, go ahead of the quit.
    ThreadManager::PostDelayedTask(kUiThreadId, [] { ThreadManager::PostQuit(kUiThreadId); }, milliseconds(20));
    log.push_back("init done");
  });
  thread.RunOnCurrentThreadWithLoop();
  EXPECT_EQ(log, (std::vector<std::string>{"init done", "a", "b", "c", "d"}));
}

TEST(ThreadManagerTest, DelayedTasksRunByDueTimeThenByPostingOrder) {
  std::vector<std::string> log;
  qvtest::UiThread thread([&] {
    // Posted with the longer delay first, so running in plain posting order would put "60ms" ahead
    // of "20ms" and fail the check.
    ThreadManager::PostDelayedTask(kUiThreadId, [&] { log.push_back("60ms"); }, milliseconds(60));
    ThreadManager::PostDelayedTask(kUiThreadId, [&] { log.push_back("20ms"); }, milliseconds(20));
    ThreadManager::PostTask(kUiThreadId, [&] { log.push_back("now"); });
    ThreadManager::PostDelayedTask(kUiThreadId, [] { ThreadManager::PostQuit(kUiThreadId); }, milliseconds(100));
  });
  auto start = std::chrono::steady_clock::now();
  thread.RunOnCurrentThreadWithLoop();
  EXPECT_EQ(log, (std::vector<std::string>{"now", "20ms", "60ms"}));
  EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(100));
}

TEST(ThreadManagerTest, TasksFromOtherThreadsRunOnTheUiThread) {
  std::thread::id ui_id = std::this_thread::get_id();
  std::atomic<int> ran_on_ui{0};
  std::thread worker;
  qvtest::UiThread thread([&] {
    worker = std::thread([&] {
      for (int i = 0; i < 100; ++i) {
        ThreadManager::PostTask(kUiThreadId, [&] {
          if (std::this_thread::get_id() == ui_id) ++ran_on_ui;
        });
      }
      // Posted by the same thread after its 100 tasks; the expected count holds only if the quit
      // does not overtake them.
      ThreadManager::PostQuit(kUiThreadId);
    });
  });
  thread.RunOnCurrentThreadWithLoop();
  // The body started the worker during the run. It must be joined before its std::thread is
  // destroyed, which would otherwise terminate the program.
  worker.join();
  EXPECT_EQ(ran_on_ui, 100);
}

TEST(ThreadManagerTest, TasksWaitingWhenTheLoopEndsAreDroppedWithTheirPayload) {
  bool ran = false;
  {
    qvtest::UiThread thread([&] {
      ThreadManager::PostQuit(kUiThreadId);
      // Ten seconds is far beyond the quit already posted, so the task is still waiting when the
      // loop ends.
      ThreadManager::PostDelayedTask(kUiThreadId, [&ran, p = Payload()] { ran = true; }, milliseconds(10000));
    });
    thread.RunOnCurrentThreadWithLoop();
    // Cleanup has run: posting now fails and frees the payload at once.
    EXPECT_FALSE(ThreadManager::PostTask(kUiThreadId, [&ran, p = Payload()] { ran = true; }));
  }
  EXPECT_FALSE(ran);
  // Counted after the inner block, when the thread object has been destroyed as well.
  EXPECT_EQ(Payload::alive, 0);
}

TEST(ThreadManagerTest, PostingToAThreadThatIsNotRunningFails) {
  EXPECT_FALSE(ThreadManager::PostTask(kUiThreadId, [p = Payload()] {}));
  EXPECT_EQ(Payload::alive, 0);

  qvtest::UiThread thread([] { ThreadManager::PostQuit(kUiThreadId); });
  thread.RunOnCurrentThreadWithLoop();
  // The loop has ended and the thread is gone from the registry.
  EXPECT_FALSE(ThreadManager::PostTask(kUiThreadId, [] {}));
  EXPECT_EQ(ThreadManager::GetThread(kUiThreadId), nullptr);
}

TEST(ThreadManagerTest, WeaklyBoundTaskIsDroppedWhenItsTargetIsGone) {
  struct Target : base::SupportWeakCallback {
    int* hits;
    explicit Target(int* h) : hits(h) {}
  };
  int hits = 0;
  qvtest::UiThread thread([&] {
    auto kept = std::make_shared<Target>(&hits);
    auto gone = std::make_unique<Target>(&hits);
    ThreadManager::PostWeakTask(kUiThreadId, *kept, [t = kept.get()] { ++*t->hits; });
    ThreadManager::PostWeakTask(kUiThreadId, *gone, [t = gone.get()] { ++*t->hits; });
    ThreadManager::PostWeakDelayedTask(kUiThreadId, *gone, [t = gone.get()] { ++*t->hits; }, milliseconds(5));
    // Destroyed inside the body, before the loop gets to either of its tasks. Only the task bound
    // to the other target can run, hence one hit.
    gone.reset();
    // Capturing the shared pointer keeps that target alive until the quit at 30 ms, which also
    // leaves time for the 5 ms task to come due and be dropped.
    ThreadManager::PostDelayedTask(kUiThreadId, [kept] { ThreadManager::PostQuit(kUiThreadId); }, milliseconds(30));
  });
  thread.RunOnCurrentThreadWithLoop();
  EXPECT_EQ(hits, 1);
}

TEST(ThreadManagerTest, AnIdentifierIsRegisteredOnce) {
  qvtest::UiThread thread([&] {
    // Never run; it only supplies a second thread pointer. Its own id is 7, so the refusal
    // concerns the id passed to RegisterThread, which the running thread holds.
    qvtest::UiThread other([] {}, 7);
    EXPECT_FALSE(ThreadManager::RegisterThread(kUiThreadId, &other));
    ThreadManager::PostQuit(kUiThreadId);
  });
  thread.RunOnCurrentThreadWithLoop();
}

}  // namespace
