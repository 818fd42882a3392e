// The UI thread of a test and the waits that pump its main loop.
//
// A test body runs as the UI thread (RunOnUiThread): base::kUiThreadId names it, so tasks posted to the UI thread
// run whenever the body pumps the loop (PumpUntil, PumpFor, PumpPending).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "base/thread_manager.h"

namespace qvtest {

// How long a wait may take before it fails. Generous, as the machine may be busy: it is only spent when the
// awaited thing never comes.
inline constexpr std::chrono::milliseconds kPumpTimeout = std::chrono::seconds(15);

// This thread's loop as a base::FrameworkThread: registered under `id` while it runs, `init` runs in Init, and
// the loop then runs until something quits it. For the tests of the loop itself; other tests use RunOnUiThread.
class UiThread : public base::FrameworkThread {
 public:
  explicit UiThread(std::function<void()> init, int id = base::kUiThreadId);

 private:
  void Init() override;
  void Cleanup() override;

  std::function<void()> init_;
  int id_;
  bool registered_ = false;
};

// Runs `body` on this thread as the UI thread, then the tasks it left ready to run, then returns. Tasks still
// waiting for their delay are dropped.
void RunOnUiThread(const std::function<void()>& body);

// Pumps the main loop until `done` answers true. Fails after `timeout`, saying what was awaited (`what`).
::testing::AssertionResult PumpUntil(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout = kPumpTimeout,
                                     const std::string& what = "the condition");
// Pumps the main loop for `duration` (to see that something does not happen, or to let late events arrive).
void PumpFor(std::chrono::milliseconds duration);
// Runs what is ready on the main loop now, without waiting.
void PumpPending();

}  // namespace qvtest
