/*
 * Moves an integer from one value to another through a chain of delayed tasks on the UI thread,
 * each posting the next. Starting, stopping or finishing a run raises a generation number, so a
 * task left over from an earlier run does nothing. A task that cannot be posted ends the run at
 * its final value.
 */
#include "skin/core/animation.h"

#include <glib.h>

#include <algorithm>
#include <chrono>

#include "base/thread_manager.h"

namespace ui {
namespace {
constexpr std::chrono::milliseconds kFrame{16};
}

void Animation::Start(int from, int to, int duration_ms, StepFn step, DoneFn done) {
  ++generation_;
  from_ = from;
  to_ = to;
  value_ = from;
  duration_ms_ = std::max(1, duration_ms);
  start_us_ = g_get_monotonic_time();
  step_ = std::move(step);
  done_ = std::move(done);
  running_ = true;
  const unsigned gen = generation_;
  if (!base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this, gen] { Tick(gen); }, kFrame)) {
    Finish();
  }
}

void Animation::Stop() {
  ++generation_;
  running_ = false;
  step_ = nullptr;
  done_ = nullptr;
}

void Animation::Finish() {
  if (!running_) return;
  ++generation_;
  running_ = false;
  value_ = to_;
  // Move the callbacks out first: either may start this animation again or destroy its owner.
  StepFn step = std::move(step_);
  DoneFn done = std::move(done_);
  auto self = base::MakeWeakPtr(this);
  if (step) step(value_);
  if (!self) return;
  if (done) done();
}

void Animation::Tick(unsigned generation) {
  if (!running_ || generation != generation_) return;
  // Progress comes from the clock, not from counted frames, so a late frame skips values instead
  // of lengthening the run: 0 to 255 over 250 ms gives 127 at 125 ms.
  const double t = (g_get_monotonic_time() - start_us_) / 1000.0 / duration_ms_;
  if (t >= 1.0) {
    Finish();
    return;
  }
  value_ = from_ + static_cast<int>((to_ - from_) * t);
  auto self = base::MakeWeakPtr(this);
  if (step_) step_(value_);
  // The step may have destroyed this object or started a new run.
  if (!self || generation != generation_) return;
  if (!base::ThreadManager::PostWeakDelayedTask(base::kUiThreadId, *this, [this, generation] { Tick(generation); },
                                                kFrame)) {
    Finish();
  }
}

}  // namespace ui
