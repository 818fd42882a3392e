/*
 * Loads a regular file into memory in one call, checking its type and size before any byte is
 * read, and reports failure by status with the output left empty.
 */
#include "skin/markup/io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace ui::markup::internal {
namespace {

// Closes the descriptor on every return path.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

FileReadStatus ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* bytes) {
  bytes->clear();
  // O_NONBLOCK: opening a FIFO must not hang the UI thread.
  FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return FileReadStatus::kCannotOpen;
  struct stat st;
  // The check runs on the open descriptor, so it describes the same file that is read even if the
  // path changes meanwhile.
  if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) return FileReadStatus::kCannotOpen;
  if (st.st_size == 0) return FileReadStatus::kEmpty;
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return FileReadStatus::kTooLarge;
  bytes->resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = ::read(file.fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file became shorter after its size was taken; this ends as kShortRead.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got < bytes->size()) {
    bytes->clear();
    return FileReadStatus::kShortRead;
  }
  return FileReadStatus::kOk;
}

}  // namespace ui::markup::internal
