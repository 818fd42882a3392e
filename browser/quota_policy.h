// How much persistent storage a page may use.
//
// The rule is one pure function so that every place that asks applies it the same way. WebKitGTK 2.50 never asks
// the client about a single storage request (it has no quota-request signal); it enforces a per-origin limit given
// as a share of the storage volume (the website data manager's construct-only "origin-storage-ratio"). The second
// function turns the byte limit into that share for the volume that holds the data folder, so that the engine's
// own limit lands on the same byte count.
#pragma once

#include <cstdint>

namespace comp {

// 20 MiB.
inline constexpr std::int64_t kMaxStorageQuotaBytes = 20 * 1024 * 1024;

// True when a request for `requested_bytes` of storage is granted: at most kMaxStorageQuotaBytes. Negative sizes
// are no request at all and are denied.
bool IsStorageQuotaGranted(std::int64_t requested_bytes);

// The "origin-storage-ratio" that limits one origin to kMaxStorageQuotaBytes on a volume of `volume_bytes`
// (in (0, 1]). A volume of unknown size (0) gives -1, the engine's own default.
double OriginStorageRatioForVolume(std::uint64_t volume_bytes);

// The same for the volume that holds `path` (statvfs); -1 when it cannot be read.
double OriginStorageRatioForPath(const char* path);

}  // namespace comp
