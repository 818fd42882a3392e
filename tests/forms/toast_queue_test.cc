// One toast on screen per window, a short queue behind it, repeats coalesced, late closes ignored.
#include "forms/toast_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct FakeScreen {
  std::vector<std::string> shown;
  std::vector<std::function<void()>> close;  // one per toast shown
  forms::ToastQueue::ShowFunction Show() {
    return [this](const std::string& text, std::function<void()> closed) {
      shown.push_back(text);
      close.push_back(std::move(closed));
    };
  }
};

TEST(ToastQueue, ShowsOneAtATimeAndTheNextWhenItCloses) {
  FakeScreen screen;
  forms::ToastQueue queue(screen.Show());
  queue.Push("a");
  queue.Push("b");
  EXPECT_EQ(screen.shown, std::vector<std::string>{"a"});
  EXPECT_EQ(queue.waiting(), 1u);
  screen.close[0]();
  EXPECT_EQ(screen.shown, (std::vector<std::string>{"a", "b"}));
  screen.close[0]();  // a second close of the first toast is not the close of the second
  EXPECT_TRUE(queue.showing());
  screen.close[1]();
  EXPECT_FALSE(queue.showing());
  queue.Push("c");
  EXPECT_EQ(screen.shown.back(), "c");
}

TEST(ToastQueue, ABurstKeepsTheQueueShortCoalescesRepeatsAndKeepsTheNewest) {
  FakeScreen screen;
  forms::ToastQueue queue(screen.Show());
  for (int i = 0; i < 1000; ++i) queue.Push("same");
  EXPECT_EQ(screen.shown.size(), 1u);
  EXPECT_EQ(queue.waiting(), 0u);  // all the same as the one on screen
  for (int i = 0; i < 1000; ++i) queue.Push("m" + std::to_string(i));
  EXPECT_EQ(queue.waiting(), forms::ToastQueue::kMaxWaiting);
  while (queue.showing()) screen.close.back()();
  EXPECT_EQ(screen.shown, (std::vector<std::string>{"same", "m0", "m1", "m999"}));
}

TEST(ToastQueue, ACloseAfterTheQueueIsGoneDoesNothing) {
  FakeScreen screen;
  {
    forms::ToastQueue queue(screen.Show());
    queue.Push("a");
  }
  screen.close[0]();
  EXPECT_EQ(screen.shown.size(), 1u);
}

}  // namespace
