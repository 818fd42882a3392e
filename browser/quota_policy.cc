/*
 * Works out the share from a volume's total size, which statvfs supplies for a path.
 */
#include "browser/quota_policy.h"

#include <sys/statvfs.h>

namespace comp {

double OriginStorageRatioForVolume(std::uint64_t volume_bytes) {
  if (volume_bytes == 0) return -1.0;
  if (volume_bytes <= static_cast<std::uint64_t>(kMaxStorageQuotaBytes)) return 1.0;
  // An 80 MiB volume gives 20 / 80 = 0.25.
  return static_cast<double>(kMaxStorageQuotaBytes) / static_cast<double>(volume_bytes);
}

double OriginStorageRatioForPath(const char* path) {
  struct statvfs info {};
  if (!path || statvfs(path, &info) != 0) return -1.0;
  // f_blocks counts units of f_frsize, and the cast widens it before the multiplication.
  return OriginStorageRatioForVolume(static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize);
}

}  // namespace comp
