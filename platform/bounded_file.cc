#include "platform/bounded_file.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

BoundedFile Refused(BoundedFileProblem problem, int error = 0) {
  BoundedFile file;
  file.problem = problem;
  file.error = error;
  return file;
}

}  // namespace

BoundedFile ReadBoundedFile(const std::string& path, std::size_t max_bytes) {
  // Looked at before opening: opening a FIFO or a device can block or have effects of its own.
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) return Refused(BoundedFileProblem::kCannotOpen, errno);
  if (!S_ISREG(before.st_mode)) return Refused(BoundedFileProblem::kNotRegularFile);
  if (static_cast<std::size_t>(before.st_size) > max_bytes) return Refused(BoundedFileProblem::kTooLarge);

  // Non-blocking, in case the name was swapped for a FIFO since; what was opened is checked again.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Refused(BoundedFileProblem::kCannotOpen, errno);
  struct stat opened {};
  BoundedFile file;
  if (fstat(fd, &opened) != 0) {
    file = Refused(BoundedFileProblem::kCannotOpen, errno);
  } else if (!S_ISREG(opened.st_mode)) {
    file = Refused(BoundedFileProblem::kNotRegularFile);
  } else if (static_cast<std::size_t>(opened.st_size) > max_bytes) {
    file = Refused(BoundedFileProblem::kTooLarge);
  } else {
    // The file may grow while it is read: one byte past the limit is enough to know.
    file.bytes.resize(max_bytes + 1);
    std::size_t size = 0;
    while (size < file.bytes.size()) {
      const ssize_t n = read(fd, file.bytes.data() + size, file.bytes.size() - size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        file = Refused(BoundedFileProblem::kCannotOpen, errno);
        break;
      }
      if (n == 0) break;
      size += static_cast<std::size_t>(n);
    }
    if (file.problem == BoundedFileProblem::kNone) {
      if (size > max_bytes) {
        file = Refused(BoundedFileProblem::kTooLarge);
      } else {
        file.bytes.resize(size);
      }
    }
  }
  close(fd);
  return file;
}

std::string DescribeBoundedFileProblem(const BoundedFile& file) {
  switch (file.problem) {
    case BoundedFileProblem::kNone: return {};
    case BoundedFileProblem::kCannotOpen: return std::string("cannot be read (") + g_strerror(file.error) + ")";
    case BoundedFileProblem::kNotRegularFile: return "not a regular file";
    case BoundedFileProblem::kTooLarge: return "too large";
  }
  return {};
}

}  // namespace platform
