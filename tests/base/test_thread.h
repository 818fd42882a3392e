// A UI thread for tests: runs a body inside Init, then the loop until something quits it.
#pragma once

#include <functional>
#include <utility>

#include "base/thread_manager.h"

class TestThread : public base::FrameworkThread {
 public:
  explicit TestThread(std::function<void()> body, int id = base::kUiThreadId)
      : base::FrameworkThread("TestThread"), body_(std::move(body)), id_(id) {}

 private:
  void Init() override {
    base::ThreadManager::RegisterThread(id_, this);
    body_();
  }
  void Cleanup() override { base::ThreadManager::UnregisterThread(id_); }

  std::function<void()> body_;
  int id_;
};
