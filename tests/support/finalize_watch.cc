/*
 * Tracks each object through a GObject weak reference, whose callback nulls the pointer in its
 * entry; polling, the failure text and the destructor all go by that null.
 */
#include "tests/support/finalize_watch.h"

namespace qvtest {

namespace {

void OnFinalized(gpointer data, GObject*) { *static_cast<GObject**>(data) = nullptr; }

}  // namespace

FinalizeWatch::~FinalizeWatch() {
  for (auto& entry : entries_) {
    // An object that outlives the watch would otherwise write its null into a freed Entry. GObject
    // finds the reference by callback and data pointer, so both must match those given in Watch.
    if (entry->object) g_object_weak_unref(entry->object, OnFinalized, &entry->object);
  }
}

void FinalizeWatch::Watch(GObject* object, const std::string& what) {
  if (!object) {
    never_watched_.push_back(what);
    return;
  }
  // GObject keeps the address of this field: vector growth moves the unique_ptr, not the Entry.
  entries_.push_back(std::make_unique<Entry>(Entry{object, what}));
  g_object_weak_ref(object, OnFinalized, &entries_.back()->object);
}

::testing::AssertionResult FinalizeWatch::AllFinalized(std::chrono::milliseconds timeout) {
  (void)PumpUntil(
      [this] {
        for (const auto& entry : entries_) {
          if (entry->object) return false;
        }
        return true;
      },
      timeout);
  std::string alive;
  for (const auto& what : never_watched_) alive += (alive.empty() ? "" : ", ") + what + " (never made)";
  for (const auto& entry : entries_) {
    if (entry->object) alive += (alive.empty() ? "" : ", ") + entry->what;
  }
  if (alive.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "still alive after " << timeout.count() << " ms: " << alive;
}

}  // namespace qvtest
