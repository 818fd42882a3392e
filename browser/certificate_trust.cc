/*
 * Decides whether one certificate may serve one host, testing its dates against the caller's clock
 * and then its name. The first failing test gives the result, so an expired certificate for
 * another name reports kExpired. The port is stripped before the name test.
 */
#include "browser/certificate_trust.h"

#include <memory>

#include "base/gobject_ptr.h"

namespace comp {

std::string HostWithoutPort(const std::string& host) {
  // An IPv6 address has colons of its own, so the brackets delimit it: "[::1]:8443" gives "::1",
  // while "host:8443" is cut at its first colon.
  if (!host.empty() && host.front() == '[') {
    const auto end = host.find(']');
    return end == std::string::npos ? host : host.substr(1, end - 1);
  }
  return host.substr(0, host.find(':'));
}

StandInProblem CheckStandInCertificate(GTlsCertificate* certificate, const std::string& host, gint64 now_unix) {
  GDateTime* raw_start = nullptr;
  GDateTime* raw_end = nullptr;
  // g_object_get hands over a reference to each date, which the unique_ptrs release on every
  // return below.
  g_object_get(certificate, "not-valid-before", &raw_start, "not-valid-after", &raw_end, nullptr);
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> start(raw_start, &g_date_time_unref);
  std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> end(raw_end, &g_date_time_unref);
  // A certificate whose dates cannot be read is treated as not valid.
  if (!start || now_unix < g_date_time_to_unix(start.get())) return StandInProblem::kNotYetValid;
  // Both bounds are inclusive: the certificate still passes in the exact second of its end date.
  if (!end || now_unix > g_date_time_to_unix(end.get())) return StandInProblem::kExpired;

  const std::string name = HostWithoutPort(host);
  base::GObjectPtr<GSocketConnectable> identity;
  if (auto address = base::GObjectPtr<GInetAddress>::Adopt(g_inet_address_new_from_string(name.c_str()))) {
    identity = base::GObjectPtr<GSocketConnectable>::Adopt(
        G_SOCKET_CONNECTABLE(g_inet_socket_address_new(address.get(), 443)));
  } else {
    identity = base::GObjectPtr<GSocketConnectable>::Adopt(g_network_address_new(name.c_str(), 443));
  }
  // Verified against itself as the issuer, so that only the name decides here.
  const GTlsCertificateFlags flags = g_tls_certificate_verify(certificate, identity.get(), certificate);
  if (flags & G_TLS_CERTIFICATE_BAD_IDENTITY) return StandInProblem::kOtherName;
  return StandInProblem::kNone;
}

}  // namespace comp
