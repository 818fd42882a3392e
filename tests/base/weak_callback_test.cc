#include "base/weak_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Owner : base::SupportWeakCallback {};

TEST(WeakCallbackTest, AnswersFalseOrDefaultOnceTheOwnerIsGone) {
  // The count lives outside the owner: a callback that touched its owner after the owner's end would be the very
  // fault under test, and GCC's use-after-free analysis at -O3 cannot see that the weak flag prevents it.
  int calls = 0;
  auto owner = std::make_unique<Owner>();
  auto run = owner->ToWeakCallback([&calls] { ++calls; });
  auto ask = owner->ToWeakCallback([](int x) { return x > 0; });
  auto name = owner->ToWeakCallback([] { return std::string("alive"); });

  EXPECT_TRUE(run());
  EXPECT_TRUE(ask(1));
  EXPECT_EQ(name(), "alive");
  EXPECT_EQ(calls, 1);

  owner.reset();
  EXPECT_FALSE(run());
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(ask(1));
  EXPECT_EQ(name(), "");
  EXPECT_TRUE(run.Expired());
}

TEST(WeakCallbackTest, ACopiedObjectHasItsOwnLifetime) {
  auto first = std::make_unique<Owner>();
  auto copy = std::make_unique<Owner>(*first);
  auto bound_to_first = first->ToWeakCallback([] {});
  copy.reset();
  EXPECT_TRUE(bound_to_first());
}

}  // namespace
