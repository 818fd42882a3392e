// Checks that engine objects are freed. The engine's own blocks are kept from the leak checker where they are
// made (base::EngineOwnedAllocations), which hides the object made there as well: a test watches that object
// here instead, and fails when it outlives the test.
#pragma once

#include <glib-object.h>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ui_loop.h"

namespace qvtest {

class FinalizeWatch {
 public:
  FinalizeWatch() = default;
  // Stops watching what is still alive (a test that failed already); the objects are not touched.
  ~FinalizeWatch();
  FinalizeWatch(const FinalizeWatch&) = delete;
  FinalizeWatch& operator=(const FinalizeWatch&) = delete;

  // Watches `object` (may be null: then nothing is watched and AllFinalized fails, naming it).
  void Watch(GObject* object, const std::string& what);
  // Pumps the main loop until every watched object has been finalized; fails naming those still alive.
  ::testing::AssertionResult AllFinalized(std::chrono::milliseconds timeout = kPumpTimeout);

 private:
  struct Entry {
    GObject* object;  // null once finalized
    std::string what;
  };
  std::vector<std::unique_ptr<Entry>> entries_;
  std::vector<std::string> never_watched_;
};

}  // namespace qvtest
