/*
 * Runs a test body on the calling thread as the UI thread and pumps GLib's default main context
 * while the test waits. The body runs inside UiThread::Init, after the thread id is registered, so
 * the pump functions iterate that context from within the body.
 */
#include "tests/support/ui_loop.h"

#include <glib.h>

#include <utility>

namespace qvtest {

UiThread::UiThread(std::function<void()> init, int id) : base::FrameworkThread("ui"), init_(std::move(init)), id_(id) {}

void UiThread::Init() {
  registered_ = base::ThreadManager::RegisterThread(id_, this);
  if (!registered_) ADD_FAILURE() << "thread id " << id_ << " is already taken: is a UI loop running already?";
  init_();
}

void UiThread::Cleanup() {
  // Undoes only a registration that succeeded, so a refused one leaves the id with the thread that
  // holds it.
  if (registered_) base::ThreadManager::UnregisterThread(id_);
}

void RunOnUiThread(const std::function<void()>& body) {
  UiThread thread([&] {
    body();
    // Below the tasks' priority: runs once no task is ready.
    g_idle_add_full(
        G_PRIORITY_LOW,
        [](gpointer self) {
          static_cast<UiThread*>(self)->Quit();
          return G_SOURCE_REMOVE;
        },
        &thread, nullptr);
  });
  thread.RunOnCurrentThreadWithLoop();
}

::testing::AssertionResult PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                                     const std::string& what) {
  // GLib counts monotonic time in microseconds: a timeout of 15000 ms becomes 15000000.
  const gint64 deadline = g_get_monotonic_time() + gint64{timeout.count()} * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > deadline) {
      return ::testing::AssertionFailure() << what << " did not come true within " << timeout.count() << " ms";
    }
    // Wakes at least every 10 ms, so the deadline is seen even when nothing happens.
    const guint tick = g_timeout_add(
        10, [](gpointer) { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // The tick may have fired and removed itself already, so it is looked up by its id before it
    // is destroyed.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(source);
  }
  return ::testing::AssertionSuccess();
}

void PumpFor(std::chrono::milliseconds duration) {
  const gint64 end = g_get_monotonic_time() + gint64{duration.count()} * 1000;
  (void)PumpUntil([end] { return g_get_monotonic_time() >= end; }, duration + std::chrono::seconds(1));
}

void PumpPending() {
  while (g_main_context_iteration(nullptr, FALSE)) {}
}

}  // namespace qvtest
