// The UI thread and the way work reaches it.
//
// FrameworkThread runs a GLib main loop on the thread that calls RunOnCurrentThreadWithLoop, with hooks before the
// loop pumps and after it ends. ThreadManager keeps a registry of such threads by identifier; other code, on any
// thread, posts immediate or delayed tasks to an identifier. Tasks run in the order they were posted (delayed ones in
// the order of their due time, then of posting). A task posted to an identifier with no running loop is dropped, and
// so is every task still waiting when the loop ends.
#pragma once

#include <glib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>

#include "base/gobject_ptr.h"
#include "base/weak_callback.h"

namespace base {

using Task = std::function<void()>;

constexpr int kUiThreadId = 0;

class FrameworkThread {
 public:
  explicit FrameworkThread(std::string name);
  virtual ~FrameworkThread();
  FrameworkThread(const FrameworkThread&) = delete;
  FrameworkThread& operator=(const FrameworkThread&) = delete;

  // Runs Init, the main loop of the calling thread's default context until Quit, then Cleanup.
  virtual void RunOnCurrentThreadWithLoop();
  // Ends the loop (from within a task or handler on this thread).
  void Quit();

  const std::string& name() const { return name_; }
  bool IsRunning() const;

 protected:
  virtual void Init() {}
  virtual void Cleanup() {}
  virtual void PreProcessMessage() {}

 private:
  friend class ThreadManager;
  struct PendingTask;
  bool Enqueue(Task task, std::chrono::milliseconds delay);
  static gboolean Dispatch(gpointer data);
  static void DestroyPending(gpointer data);
  void DropPending();

  std::string name_;
  GMainContext* context_ = nullptr;
  GMainLoopPtr loop_;
  mutable std::mutex mutex_;
  bool accepting_ = false;
  std::set<GSource*> pending_;
};

class ThreadManager {
 public:
  // Enters the calling thread's FrameworkThread under the identifier; false when the identifier is taken.
  static bool RegisterThread(int id, FrameworkThread* thread);
  static void UnregisterThread(int id);
  static FrameworkThread* GetThread(int id);

  // False (and the task is destroyed unrun) when no running thread has that identifier.
  static bool PostTask(int id, Task task);
  static bool PostDelayedTask(int id, Task task, std::chrono::milliseconds delay);
  // Posts the end of that thread's loop.
  static bool PostQuit(int id);

  // Posts a callable bound weakly to an object: dropped when the object is gone by the time it runs.
  template <typename F>
  static bool PostWeakTask(int id, const SupportWeakCallback& owner, F&& f) {
    return PostTask(id, [cb = owner.ToWeakCallback(std::forward<F>(f))]() { cb(); });
  }
  template <typename F>
  static bool PostWeakDelayedTask(int id, const SupportWeakCallback& owner, F&& f, std::chrono::milliseconds delay) {
    return PostDelayedTask(id, [cb = owner.ToWeakCallback(std::forward<F>(f))]() { cb(); }, delay);
  }
};

}  // namespace base
