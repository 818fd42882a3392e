// The certificate named in config.ini stands in for a trusted issuer on the configured hosts, nothing more: it is
// accepted for a host only while it is valid and only if it names that host, as any certificate would have to.
#pragma once

#include <gio/gio.h>

#include <string>

namespace comp {

enum class StandInProblem {
  kNone,
  kNotYetValid,  // its validity starts after now
  kExpired,      // its validity ended before now
  kOtherName,    // it does not name the host
};

// Checks `certificate` for `host` ("host" or "host:port"; an IP address is checked against its IP entries) at
// `now_unix` (seconds since 1970).
StandInProblem CheckStandInCertificate(GTlsCertificate* certificate, const std::string& host, gint64 now_unix);

// The host part of "host", "host:port" or "[v6]:port".
std::string HostWithoutPort(const std::string& host);

}  // namespace comp
