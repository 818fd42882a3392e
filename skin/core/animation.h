// A value animated over time on the UI thread (fades, slides). Without a running UI thread it jumps to its end.
#pragma once

#include <functional>

#include "base/weak_ptr.h"

namespace ui {

class Animation : public base::SupportWeakCallback {
 public:
  using StepFn = std::function<void(int value)>;
  using DoneFn = std::function<void()>;

  // Animates from `from` to `to` over `duration_ms`, calling `step` with each value and `done` at the end.
  // Starting again replaces a running animation (without its `done`).
  void Start(int from, int to, int duration_ms, StepFn step, DoneFn done = nullptr);
  // Stops without calling `done`.
  void Stop();
  // Jumps to the end value and calls `done`.
  void Finish();
  bool IsRunning() const { return running_; }
  int value() const { return value_; }

 private:
  void Tick(unsigned generation);

  bool running_ = false;
  unsigned generation_ = 0;
  int from_ = 0, to_ = 0, value_ = 0;
  int duration_ms_ = 0;
  long long start_us_ = 0;
  StepFn step_;
  DoneFn done_;
};

}  // namespace ui
