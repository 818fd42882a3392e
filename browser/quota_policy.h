// How much persistent storage a page may use: 20 MiB per origin.
//
// WebKitGTK never asks the client about a single storage request (it has no quota-request signal); it enforces a
// per-origin limit given as a share of the storage volume (the website data manager's construct-only
// "origin-storage-ratio"). These functions turn the byte limit into that share for the volume that holds the data
// folder, so that the engine's own limit lands on 20 MiB: a write that would take an origin past it is refused.
#pragma once

#include <cstdint>

namespace comp {

// 20 MiB.
inline constexpr std::int64_t kMaxStorageQuotaBytes = 20 * 1024 * 1024;

// The "origin-storage-ratio" that limits one origin to kMaxStorageQuotaBytes on a volume of `volume_bytes`
// (in (0, 1]). A volume of unknown size (0) gives -1, the engine's own default.
double OriginStorageRatioForVolume(std::uint64_t volume_bytes);

// The same for the volume that holds `path` (statvfs); -1 when it cannot be read.
double OriginStorageRatioForPath(const char* path);

}  // namespace comp
