// Every message its own toast at once, each in a free place; the flood guard beyond five on screen or ten a
// second, with a short queue behind it; late closes ignored.
#include "forms/rules/toast_queue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using std::chrono::milliseconds;

struct FakeScreen {
  struct Toast {
    std::string text;
    int slot;
    bool open = true;
    std::function<void()> closed;
  };
  std::vector<Toast> toasts;
  std::vector<std::pair<milliseconds, std::function<void()>>> scheduled;
  std::chrono::steady_clock::time_point now{};

  forms::ToastQueue::ShowFunction Show() {
    return [this](const std::string& text, int slot, std::function<void()> closed) {
      toasts.push_back({text, slot, true, std::move(closed)});
      const std::size_t index = toasts.size() - 1;
      return [this, index]() { toasts[index].open = false; };
    };
  }
  forms::ToastQueue::Scheduler Schedule() {
    return [this](milliseconds delay, std::function<void()> task) { scheduled.emplace_back(delay, std::move(task)); };
  }
  forms::ToastQueue::Clock Clock() {
    return [this]() { return now; };
  }
  // The toast goes (its time is up, or the player closed it) and reports it.
  void Close(std::size_t index) {
    toasts[index].open = false;
    toasts[index].closed();
  }
  std::size_t open() const {
    std::size_t n = 0;
    for (const Toast& t : toasts) n += t.open;
    return n;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> all;
    for (const Toast& t : toasts) all.push_back(t.text);
    return all;
  }
};

class ToastQueueTest : public ::testing::Test {
 protected:
  FakeScreen screen;
  forms::ToastQueue queue{screen.Show(), screen.Schedule(), screen.Clock()};
};

TEST_F(ToastQueueTest, EveryMessageShowsAtOnceInAFreePlace) {
  queue.Push("a");
  queue.Push("a");  // a repeat is a message of its own too
  queue.Push("b");
  ASSERT_EQ(screen.texts(), (std::vector<std::string>{"a", "a", "b"}));
  EXPECT_EQ(screen.toasts[2].slot, 2);
  screen.Close(0);
  screen.toasts[0].closed();  // a second report of the same close changes nothing
  queue.Push("c");
  EXPECT_EQ(screen.toasts[3].slot, 0) << "the freed place is taken again";
  EXPECT_EQ(queue.on_screen(), 3u);
}

TEST_F(ToastQueueTest, ABurstShowsNoMoreThanTheGuardAllowsAndKeepsTheNewest) {
  for (int i = 0; i < 1000; ++i) queue.Push("m" + std::to_string(i));
  EXPECT_EQ(screen.open(), forms::ToastQueue::kMaxOnScreen);
  EXPECT_EQ(queue.waiting(), forms::ToastQueue::kMaxWaiting);
  EXPECT_TRUE(screen.scheduled.empty()) << "held by the toasts on screen: a close wakes it";
  // As toasts go, the waiting ones follow; the screen never holds more than the guard allows.
  screen.now += milliseconds(3000);
  for (std::size_t i = 0; i < screen.toasts.size(); ++i) {
    screen.Close(i);
    EXPECT_LE(screen.open(), forms::ToastQueue::kMaxOnScreen);
  }
  EXPECT_EQ(screen.texts(), (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m999"}));
  for (int i = 0; i < 1000; ++i) queue.Push("same");
  EXPECT_EQ(queue.waiting(), 1u) << "repeats waiting merge into one";
}

TEST_F(ToastQueueTest, MoreThanTenASecondWaitForTheSecondToPass) {
  // The player closes each toast at once: the screen is never full, the rate holds.
  for (int i = 0; i < 12; ++i) {
    queue.Push("t" + std::to_string(i));
    if (screen.toasts.size() > static_cast<std::size_t>(i)) screen.Close(i);
    screen.now += milliseconds(10);
  }
  EXPECT_EQ(screen.toasts.size(), forms::ToastQueue::kMaxPerSecond);
  EXPECT_EQ(queue.waiting(), 2u);
  ASSERT_EQ(screen.scheduled.size(), 1u);
  EXPECT_EQ(screen.scheduled[0].first, milliseconds(900));  // when the first of the second leaves it (t10 came at 100)
  screen.now = std::chrono::steady_clock::time_point{} + milliseconds(1000);
  std::exchange(screen.scheduled, {})[0].second();
  EXPECT_EQ(screen.texts().back(), "t10");
  EXPECT_EQ(queue.waiting(), 1u);
  ASSERT_EQ(screen.scheduled.size(), 1u);
  EXPECT_EQ(screen.scheduled[0].first, milliseconds(10));
}

TEST_F(ToastQueueTest, CloseAllEmptiesTheScreenAndTheQueue) {
  for (int i = 0; i < 7; ++i) queue.Push("m" + std::to_string(i));
  queue.CloseAll();
  EXPECT_EQ(screen.open(), 0u);
  EXPECT_EQ(queue.on_screen(), 0u);
  EXPECT_EQ(queue.waiting(), 0u);
  screen.toasts[0].closed();  // their closes report later and show nothing
  EXPECT_EQ(screen.toasts.size(), 5u);
}

TEST(ToastQueue, ACloseOrARetryAfterTheQueueIsGoneDoesNothing) {
  FakeScreen screen;
  {
    forms::ToastQueue queue(screen.Show(), screen.Schedule(), screen.Clock());
    for (int i = 0; i < 11; ++i) queue.Push("m" + std::to_string(i));
  }
  screen.toasts[0].closed();
  for (auto& [delay, task] : screen.scheduled) task();
  EXPECT_EQ(screen.toasts.size(), 5u);
}

}  // namespace
