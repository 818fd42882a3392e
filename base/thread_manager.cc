/*
 * Turns posted callables into one-shot GLib sources on a thread's main context and looks up the
 * target thread by id in a registry. A post locks the registry, then the target's own mutex; code
 * holding a thread's mutex must not call into the registry, or the two can deadlock. Once
 * attached, a source leaves by running or by being dropped, and both end in DestroyPending, which
 * frees the task.
 */
#include "base/thread_manager.h"

#include <map>
#include <utility>

namespace base {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}

std::map<int, FrameworkThread*>& Registry() {
  static std::map<int, FrameworkThread*> r;
  return r;
}

}  // namespace

struct FrameworkThread::PendingTask {
  FrameworkThread* thread;
  Task task;
  GSource* source;
};

FrameworkThread::FrameworkThread(std::string name) : name_(std::move(name)) {}

FrameworkThread::~FrameworkThread() { DropPending(); }

void FrameworkThread::RunOnCurrentThreadWithLoop() {
  context_ = g_main_context_ref_thread_default();
  loop_.reset(g_main_loop_new(context_, FALSE));
  {
    // Opened before Init, so tasks posted during Init wait for the loop instead of being refused.
    std::lock_guard lock(mutex_);
    accepting_ = true;
  }
  Init();
  g_main_loop_run(loop_.get());
  {
    // Closed before the drop, so no new task can slip in behind it.
    std::lock_guard lock(mutex_);
    accepting_ = false;
  }
  DropPending();
  Cleanup();
  // Cleanup may have posted; nothing runs any more.
  DropPending();
  loop_.reset();
  g_main_context_unref(std::exchange(context_, nullptr));
}

void FrameworkThread::Quit() {
  if (loop_) g_main_loop_quit(loop_.get());
}

bool FrameworkThread::IsRunning() const {
  std::lock_guard lock(mutex_);
  return accepting_;
}

bool FrameworkThread::Enqueue(Task task, std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  if (!accepting_ || !context_) return false;
  GSource* source = delay.count() > 0 ? g_timeout_source_new(static_cast<guint>(delay.count())) : g_idle_source_new();
  // Idle sources default to a lower priority than timeouts; one shared priority keeps posting
  // order.
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  auto* pending = new PendingTask{this, std::move(task), source};
  g_source_set_callback(source, &FrameworkThread::Dispatch, pending, &FrameworkThread::DestroyPending);
  pending_.insert(source);
  // The context takes its own reference; the creation reference stays with the pending entry until
  // DestroyPending.
  g_source_attach(source, context_);
  return true;
}

gboolean FrameworkThread::Dispatch(gpointer data) {
  auto* pending = static_cast<PendingTask*>(data);
  Task task = std::move(pending->task);
  if (task) task();
  return G_SOURCE_REMOVE;
}

void FrameworkThread::DestroyPending(gpointer data) {
  auto* pending = static_cast<PendingTask*>(data);
  GSource* source = pending->source;
  {
    std::lock_guard lock(pending->thread->mutex_);
    pending->thread->pending_.erase(source);
  }
  // Outside the lock, because destroying the task's captures may run code that posts again.
  delete pending;
  g_source_unref(source);
}

void FrameworkThread::DropPending() {
  std::set<GSource*> sources;
  {
    std::lock_guard lock(mutex_);
    sources = pending_;
    // The extra reference keeps a source valid if it finishes before the loop below reaches it.
    for (GSource* s : sources) g_source_ref(s);
  }
  for (GSource* s : sources) {
    // Calls DestroyPending, which takes mutex_, so the lock must be free here.
    g_source_destroy(s);
    g_source_unref(s);
  }
}

bool ThreadManager::RegisterThread(int id, FrameworkThread* thread) {
  std::lock_guard lock(RegistryMutex());
  return Registry().emplace(id, thread).second;
}

void ThreadManager::UnregisterThread(int id) {
  std::lock_guard lock(RegistryMutex());
  Registry().erase(id);
}

FrameworkThread* ThreadManager::GetThread(int id) {
  std::lock_guard lock(RegistryMutex());
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

bool ThreadManager::PostTask(int id, Task task) {
  return PostDelayedTask(id, std::move(task), std::chrono::milliseconds(0));
}

bool ThreadManager::PostDelayedTask(int id, Task task, std::chrono::milliseconds delay) {
  // Held through Enqueue, so the thread cannot be unregistered midway.
  std::lock_guard lock(RegistryMutex());
  auto it = Registry().find(id);
  if (it == Registry().end()) return false;
  return it->second->Enqueue(std::move(task), delay);
}

bool ThreadManager::PostQuit(int id) {
  // Quitting as a task also works during Init, when a direct quit would be lost as the loop
  // starts.
  return PostTask(id, [id]() {
    if (FrameworkThread* t = GetThread(id)) t->Quit();
  });
}

}  // namespace base
