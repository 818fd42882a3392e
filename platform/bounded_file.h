// Reading a small file named by the player (config.ini's values) whole, without ever blocking on it or reading
// without end: a FIFO, a device such as /dev/zero or a huge file in its place is refused, not read.
#pragma once

#include <cstddef>
#include <string>

namespace platform {

enum class BoundedFileProblem {
  kNone,
  kCannotOpen,      // missing or unreadable; `error` says why
  kNotRegularFile,  // a folder, FIFO, socket or device
  kTooLarge,        // more than the limit
};

struct BoundedFile {
  std::string bytes;
  BoundedFileProblem problem = BoundedFileProblem::kNone;
  int error = 0;  // errno, for kCannotOpen
};

// The bytes of the regular file at `path` (symbolic links followed) when it holds at most `max_bytes`. Anything else
// is refused before a byte is read; a device is not even opened.
BoundedFile ReadBoundedFile(const std::string& path, std::size_t max_bytes);

// Why a file was refused, in a few English words for a log line ("" for kNone).
std::string DescribeBoundedFileProblem(const BoundedFile& file);

}  // namespace platform
