// A temporary folder of a test, removed with everything in it when the object goes.
#pragma once

#include <filesystem>
#include <string>

namespace qvtest {

class TempDir {
 public:
  // Made under the system's temporary folder, named after `prefix`; a test fails if it cannot be made.
  explicit TempDir(const std::string& prefix = "qv-test");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `relative` inside the folder, as text.
  std::string Path(const std::string& relative = "") const;
  // Writes `text` to `relative`, making the folders on the way; answers the file's path.
  std::string Write(const std::string& relative, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace qvtest
