// Marks allocations that the engine keeps for the life of the process, for the leak checker of sanitizer builds.
//
// Some engine calls keep a few blocks of their own until exit where LeakSanitizer cannot see them (a web view's
// construction, a script context's global set-up). Their code has no symbols to name in a suppression, and naming a
// whole engine library would hide leaks of ours made inside engine callbacks. So the one call is wrapped: the
// allocations made while an EngineOwnedAllocations lives are never reported. Use it only around a single engine
// call that runs none of our code. Without the leak checker it does nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QV_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define QV_LEAK_CHECKER 1
#endif
#endif

#ifdef QV_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace base {

class EngineOwnedAllocations {
 public:
#ifdef QV_LEAK_CHECKER
  EngineOwnedAllocations() { __lsan_disable(); }
  ~EngineOwnedAllocations() { __lsan_enable(); }
#else
  // Not trivial, so that a scope object of it is not reported as unused.
  EngineOwnedAllocations() {}
  ~EngineOwnedAllocations() {}
#endif
  EngineOwnedAllocations(const EngineOwnedAllocations&) = delete;
  EngineOwnedAllocations& operator=(const EngineOwnedAllocations&) = delete;
};

}  // namespace base
