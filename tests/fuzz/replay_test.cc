// Replays every input kept under tests/fuzz/regressions/<target>/ through its target, so that inputs that once
// found a fault stay covered without a fuzzing compiler.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fuzz/fuzz_targets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressionsTest, EveryKeptInputRunsCleanly) {
  const char* source = std::getenv("QV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::size_t replayed = 0;
  for (const fuzz::Target& target : fuzz::kTargets) {
    const fs::path dir = fs::path(source) / "tests/fuzz/regressions" / target.name;
    ASSERT_TRUE(fs::is_directory(dir)) << dir;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      SCOPED_TRACE(entry.path().string());
      target.run(bytes);  // a violated property aborts the test binary
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0u);
}

}  // namespace
