// The certificate named in config.ini stands in for an issuer only: its dates and names are checked as for any
// certificate. Throwaway certificates are made with openssl for the test.
#include "browser/certificate_trust.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gobject_ptr.h"
#include "tests/support/temp_dir.h"

namespace {

// A self-signed certificate for `san`, valid from now for two days.
base::GObjectPtr<GTlsCertificate> MakeCertificate(const std::string& dir, const char* san) {
  // The file names are fixed, so a second call with the same folder replaces the first certificate
  // and key.
  const std::string cert = dir + "/cert.pem";
  const std::string key = dir + "/key.pem";
  const std::string ext = std::string("subjectAltName=") + san;
  const char* argv[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=test", "-addext", ext.c_str(), "-keyout", key.c_str(),
                        "-out", cert.c_str(), nullptr};
  gint status = 1;
  // A successful spawn just means that openssl ran; whether it made the certificate is told by its
  // exit status, so both are checked. Either failure returns an empty pointer, which the test's
  // ASSERT turns into a clear message.
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, nullptr) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    return {};
  }
  return base::GObjectPtr<GTlsCertificate>::Adopt(g_tls_certificate_new_from_file(cert.c_str(), nullptr));
}

TEST(CertificateTrust, DatesAndNamesAreCheckedAsForAnyCertificate) {
  const qvtest::TempDir dir("qv-cert");
  auto certificate = MakeCertificate(dir.Path(), "IP:127.0.0.1,DNS:www.plat.test");
  ASSERT_TRUE(certificate) << "openssl could not make a certificate";
  // Taken after the certificate was made, so that now is not before the start of its validity. The
  // clock counts microseconds, the check takes seconds.
  const gint64 now = g_get_real_time() / G_USEC_PER_SEC;
  const gint64 day = 24 * 3600;
  using comp::StandInProblem;
  const struct {
    const char* host;
    gint64 at;
    StandInProblem problem;
  } cases[] = {
      {"127.0.0.1:8443", now, StandInProblem::kNone},
      {"127.0.0.1", now, StandInProblem::kNone},
      {"www.plat.test", now + day, StandInProblem::kNone},
      {"WWW.PLAT.TEST:443", now, StandInProblem::kNone},
      {"127.0.0.2:8443", now, StandInProblem::kOtherName},
      {"pay.plat.test", now, StandInProblem::kOtherName},
      {"plat.test", now, StandInProblem::kOtherName},
      {"127.0.0.1", now - day, StandInProblem::kNotYetValid},
      {"127.0.0.1", now + 3 * day, StandInProblem::kExpired},
      {"pay.plat.test", now + 3 * day, StandInProblem::kExpired},  // the dates are looked at first
  };
  for (const auto& c : cases) {
    EXPECT_EQ(comp::CheckStandInCertificate(certificate.get(), c.host, c.at), c.problem) << c.host << " " << c.at - now;
  }
}

TEST(CertificateTrust, HostWithoutPort) {
  EXPECT_EQ(comp::HostWithoutPort("127.0.0.1:8443"), "127.0.0.1");
  EXPECT_EQ(comp::HostWithoutPort("www.plat.test"), "www.plat.test");
  // The colons inside the brackets belong to the IPv6 address. The one after the closing bracket
  // starts the port, and the brackets themselves are removed.
  EXPECT_EQ(comp::HostWithoutPort("[::1]:443"), "::1");
}

}  // namespace
