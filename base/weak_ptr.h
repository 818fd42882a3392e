// A pointer to an object that may go away first: it reads as null once the object is destroyed.
//
// The object derives from SupportWeakCallback; MakeWeakPtr ties the pointer to the object's flag, the same flag
// its weak callbacks check. Reads and the object's end happen on the UI thread, which owns the objects.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "base/weak_callback.h"

namespace base {

template <typename T>
class WeakPtr {
 public:
  WeakPtr() = default;
  WeakPtr(T* object, std::weak_ptr<WeakFlag> flag) : object_(object), flag_(std::move(flag)) {}
  // From a pointer to a derived class.
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  WeakPtr(const WeakPtr<U>& other) : object_(other.object_), flag_(other.flag_) {}

  // The object, or null once it is gone (or for an empty pointer).
  T* get() const { return flag_.expired() ? nullptr : object_; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  void reset() { *this = WeakPtr(); }

 private:
  template <typename U>
  friend class WeakPtr;

  T* object_ = nullptr;
  std::weak_ptr<WeakFlag> flag_;
};

// A weak pointer to `object` (null gives an empty one).
template <typename T>
WeakPtr<T> MakeWeakPtr(T* object) {
  if (!object) return {};
  return WeakPtr<T>(object, static_cast<const SupportWeakCallback&>(*object).GetWeakFlag());
}

}  // namespace base
