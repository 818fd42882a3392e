#include "base/weak_callback.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

struct Owner : base::SupportWeakCallback {
  int calls = 0;
};

TEST(WeakCallbackTest, AnswersFalseOrDefaultOnceTheOwnerIsGone) {
  auto owner = std::make_unique<Owner>();
  auto run = owner->ToWeakCallback([o = owner.get()] { ++o->calls; });
  auto ask = owner->ToWeakCallback([](int x) { return x > 0; });
  auto name = owner->ToWeakCallback([] { return std::string("alive"); });

  EXPECT_TRUE(run());
  EXPECT_TRUE(ask(1));
  EXPECT_EQ(name(), "alive");
  EXPECT_EQ(owner->calls, 1);

  owner.reset();
  EXPECT_FALSE(run());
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
