#include "base/weak_callback.h"
#include "base/weak_ptr.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

namespace {

struct Base : base::SupportWeakCallback {
  int value = 7;
};
struct Derived : Base {};

TEST(WeakPtrTest, ReadsNullOnceTheObjectIsGone) {
  // Held in place rather than on the heap: GCC's use-after-free analysis cannot see that the flag guards the
  // pointer, and would flag the reads after the end.
  std::optional<Derived> object;
  object.emplace();
  base::WeakPtr<Derived> weak = base::MakeWeakPtr(&*object);
  base::WeakPtr<Base> as_base = weak;  // a pointer to a base class shares the lifetime
  base::WeakPtr<Base> copy = as_base;
  ASSERT_TRUE(weak);
  EXPECT_EQ(as_base->value, 7);
  EXPECT_EQ(copy.get(), &*object);

  object.reset();
  EXPECT_FALSE(weak);
  EXPECT_EQ(as_base.get(), nullptr);
  EXPECT_EQ(copy.get(), nullptr);
  EXPECT_FALSE(base::MakeWeakPtr<Base>(nullptr));
  EXPECT_FALSE(base::WeakPtr<Base>());
}

}  // namespace
