/*
 * Makes a uniquely named folder with mkdtemp, resolves and writes files under it, and deletes the
 * whole tree in the destructor. A failed creation leaves path_ empty, which the destructor takes
 * as nothing to remove.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <system_error>

namespace qvtest {

TempDir::TempDir(const std::string& prefix) {
  // mkdtemp replaces the six X characters in place, so it needs this writable string, which
  // afterwards holds the folder's real name.
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(pattern.data())) {
    path_ = pattern;
  } else {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern;
  }
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  // Also from static destructors, after the tests: a warning, not a failure.
  if (ec) std::fprintf(stderr, "warning: cannot remove %s: %s\n", path_.c_str(), ec.message().c_str());
}

std::string TempDir::Path(const std::string& relative) const {
  return relative.empty() ? path_.string() : (path_ / relative).string();
}

std::string TempDir::Write(const std::string& relative, const std::string& text) const {
  const std::filesystem::path file = path_ / relative;
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::ofstream out(file, std::ios::binary);
  out << text;
  // A failed open shows up here too, because the stream keeps its failed state.
  if (!out) ADD_FAILURE() << "cannot write " << file;
  return file.string();
}

}  // namespace qvtest
