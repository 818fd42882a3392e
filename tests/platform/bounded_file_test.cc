// A file named in config.ini is read only when it is a small regular file; nothing else blocks or fills memory.
#include "platform/bounded_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using platform::BoundedFileProblem;

namespace {

// The limit is inclusive: the cases below expect a file of exactly 64 bytes to be read whole and
// one of 65 to be turned away.
constexpr std::size_t kLimit = 64;

class BoundedFileTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of its statement, so the bytes are in the file
  // before the path is handed back.
  std::string Write(const char* name, const std::string& bytes) const {
    std::ofstream(root_ / name, std::ios::binary) << bytes;
    return (root_ / name).string();
  }

  // Declared before root_, which copies its path: members are initialised in the order they are
  // declared.
  qvtest::TempDir temp_{"qv-bounded"};
  const fs::path root_ = temp_.path();
};

TEST_F(BoundedFileTest, OnlySmallRegularFilesAreRead) {
  const std::string fifo = (root_ / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string small = Write("small.pem", "-----BEGIN CERTIFICATE-----\n");
  fs::create_symlink(small, root_ / "link.pem");
  // The Write calls in the rows run while the array is being filled, so every file exists before
  // the first case is tried.
  const struct {
    std::string path;
    BoundedFileProblem want;
    std::string bytes;
  } cases[] = {
      {small, BoundedFileProblem::kNone, "-----BEGIN CERTIFICATE-----\n"},
      {(root_ / "link.pem").string(), BoundedFileProblem::kNone, "-----BEGIN CERTIFICATE-----\n"},
      {Write("empty", ""), BoundedFileProblem::kNone, ""},
      {Write("at-limit", std::string(kLimit, 'x')), BoundedFileProblem::kNone, std::string(kLimit, 'x')},
      {Write("past-limit", std::string(kLimit + 1, 'x')), BoundedFileProblem::kTooLarge, ""},
      // Opened for reading, a FIFO would wait for a writer; /dev/zero and /dev/urandom never end.
      {fifo, BoundedFileProblem::kNotRegularFile, ""},
      {"/dev/zero", BoundedFileProblem::kNotRegularFile, ""},
      {"/dev/urandom", BoundedFileProblem::kNotRegularFile, ""},
      {root_.string(), BoundedFileProblem::kNotRegularFile, ""},
      {(root_ / "missing").string(), BoundedFileProblem::kCannotOpen, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const platform::BoundedFile file = platform::ReadBoundedFile(c.path, kLimit);
    EXPECT_EQ(file.problem, c.want);
    // Checked for refused files too: the 65-byte one must yield no bytes at all, not its first 64.
    EXPECT_EQ(file.bytes, c.bytes);
    // A description exists exactly when there is a problem.
    EXPECT_EQ(platform::DescribeBoundedFileProblem(file).empty(), c.want == BoundedFileProblem::kNone);
  }
}

}  // namespace
