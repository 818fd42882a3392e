// Reading whole regular files (not part of the public API).
#pragma once

#include <cstddef>
#include <string>

namespace ui::markup::internal {

enum class FileReadStatus { kOk, kCannotOpen, kEmpty, kTooLarge, kShortRead };

// Reads the regular file at `path` whole into `*bytes`. Anything that is not a regular file (a folder, a FIFO, a
// device) cannot be opened; a file bigger than `max_bytes` is not read.
FileReadStatus ReadRegularFile(const std::string& path, std::size_t max_bytes, std::string* bytes);

}  // namespace ui::markup::internal
