// The program's UI thread: the main thread running the GLib main loop.
#pragma once

#include "base/thread_manager.h"

class MainThread : public base::FrameworkThread {
 public:
  MainThread();
  ~MainThread() override;

 private:
  void Init() override;
  void Cleanup() override;

  unsigned sigterm_source_ = 0;
  unsigned sigint_source_ = 0;
};
