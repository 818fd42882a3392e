// Weak binding: a callable bound to an object that may go away first.
//
// An object that hands out callbacks derives from SupportWeakCallback. A callable wrapped with ToWeakCallback keeps
// only a weak reference to the object's flag; once the object is destroyed the callable does nothing and answers
// false (or a default value for non-bool results). Checks and calls happen on the UI thread, which owns the objects.
//
// Code that may be destroyed by a call it makes (a handler, a nested loop) holds a WeakPtr to itself across it:
//   auto self = base::MakeWeakPtr(this);
//   SendEvent(event);
//   if (!self) return;
// An object owned through shared_ptr (the browser handler, the bridge) does the same with weak_from_this(): its
// owners and its in-flight engine signals share it, so a signal's handler holds it with lock() while it runs.
#pragma once

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace base {

struct WeakFlag {};

template <typename T>
class WeakPtr;

template <typename F>
class WeakCallback {
 public:
  WeakCallback(std::weak_ptr<WeakFlag> flag, F f) : flag_(std::move(flag)), f_(std::move(f)) {}

  template <typename... Args>
  auto operator()(Args&&... args) const {
    using R = std::invoke_result_t<const F&, Args...>;
    if constexpr (std::is_void_v<R>) {
      if (flag_.expired()) return false;
      std::invoke(f_, std::forward<Args>(args)...);
      return true;
    } else {
      if (flag_.expired()) return R{};
      return std::invoke(f_, std::forward<Args>(args)...);
    }
  }

  bool Expired() const { return flag_.expired(); }

 private:
  std::weak_ptr<WeakFlag> flag_;
  F f_;
};

class SupportWeakCallback {
 public:
  SupportWeakCallback() = default;
  // A copy is a different object: it gets its own flag.
  SupportWeakCallback(const SupportWeakCallback&) : flag_(std::make_shared<WeakFlag>()) {}
  SupportWeakCallback& operator=(const SupportWeakCallback&) { return *this; }
  virtual ~SupportWeakCallback() = default;

  template <typename F>
  WeakCallback<std::decay_t<F>> ToWeakCallback(F&& f) const {
    return WeakCallback<std::decay_t<F>>(flag_, std::forward<F>(f));
  }

 private:
  // Weak pointers reach the flag only through MakeWeakPtr: a guard written out by hand reads `if (!self)`.
  template <typename T>
  friend WeakPtr<T> MakeWeakPtr(T* object);

  std::weak_ptr<WeakFlag> GetWeakFlag() const { return flag_; }

  std::shared_ptr<WeakFlag> flag_ = std::make_shared<WeakFlag>();
};

}  // namespace base
