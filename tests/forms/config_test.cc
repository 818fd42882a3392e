// Player identity and hosts from config.ini, and the login address they make.
#include "forms/rules/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

using forms::HostSettings;
using forms::PlayerIdentity;

// gtest builds a new fixture object for each test, so every test starts with an empty folder of
// its own.
class ConfigFile : public ::testing::Test {
 protected:
  // Replaces any earlier file. The stream is a temporary that closes at the end of its statement,
  // so the text is on disk before the path is returned.
  std::string Write(const std::string& text) {
    const auto path = forms::ConfigFilePath(dir_.string());
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  qvtest::TempDir temp_{"qv-config"};
  // Must stay below temp_, as members are initialised in the order of their declaration.
  const std::filesystem::path dir_ = temp_.path();
};

TEST_F(ConfigFile, ReadsTheIdentityOfSectionTavq) {
  // One file covers several reading rules: the uid of another section is ignored, the section name
  // matches in any case, spaces and quotes around a value are dropped, and the keys may come in
  // any order.
  const auto path = Write("[other]\nuid=no\n[TAVQ]\ntoken = \"t0k\"\nfilename=file-9\nuid=1001\n");
  const PlayerIdentity identity = forms::ReadPlayerIdentity(path);
  EXPECT_EQ(identity.uid, "1001");
  EXPECT_EQ(identity.filename, "file-9");
  EXPECT_EQ(identity.token, "t0k");
}

TEST_F(ConfigFile, LongUidReachesTheLoginPageCutTo255) {
  // Of the 300 digits 255 remain, and the parameters after the uid are still complete.
  const auto path = Write("[tavq]\nuid=" + std::string(300, '7') + "\nfilename=f\ntoken=t\n");
  const auto address = forms::LoginPageAddress(forms::LoginAddress("p.test"), forms::ReadPlayerIdentity(path));
  EXPECT_EQ(address, "https://p.test/game/s/wdAccess/?name=tavq&uid=" + std::string(255, '7') + "&suid=f&token=t");
}

TEST_F(ConfigFile, WithoutAFileEveryParameterIsEmpty) {
  // No file was written here, so the names stay in the address while their values are empty.
  const auto identity = forms::ReadPlayerIdentity((dir_ / "config.ini").string());
  const auto address = forms::LoginPageAddress(forms::LoginAddress(forms::kPlatformHost), identity);
  EXPECT_EQ(address, std::string("https://") + forms::kPlatformHost + "/game/s/wdAccess/?name=tavq&uid=&suid=&token=");

  const HostSettings hosts = forms::ReadHostSettings((dir_ / "config.ini").string());
  EXPECT_EQ(hosts.platform, forms::kPlatformHost);
  EXPECT_EQ(hosts.payment, forms::kPaymentHost);
  EXPECT_EQ(hosts.game, forms::kGameHost);
  EXPECT_EQ(hosts.certificate, "");
}

TEST_F(ConfigFile, HostsSectionOverridesTheBuiltInHosts) {
  const auto path = Write(
      "[hosts]\nplatform=127.0.0.1:8443\npayment=127.0.0.2:8443\ngame = Play.Quell.TEST:9\ncertificate=certs/demo.pem\n");
  const HostSettings hosts = forms::ReadHostSettings(path);
  EXPECT_EQ(hosts.platform, "127.0.0.1:8443");
  EXPECT_EQ(hosts.payment, "127.0.0.2:8443");
  EXPECT_EQ(hosts.game, "play.quell.test:9") << "lower case, as the engine reports hosts";
  EXPECT_EQ(hosts.certificate, (dir_ / "certs/demo.pem").string()) << "relative to the folder of config.ini";

  // Overwrites the file from above; an absolute path is taken as it is and not joined to the
  // folder.
  const auto absolute = Write("[hosts]\ncertificate=/etc/ssl/demo.pem\n");
  EXPECT_EQ(forms::ReadHostSettings(absolute).certificate, "/etc/ssl/demo.pem");
}

TEST_F(ConfigFile, AHostThatIsNoPlainHostKeepsTheDefault) {
  // Each would make a routing marker that matches far more than the host, or nothing sensible.
  for (const char* bad : {"https://evil.test", "evil.test/kefu", "a b", "evil.test?m=game", "\"\""}) {
    const auto path = Write(std::string("[hosts]\npayment=") + bad + "\n");
    // A bad value is dropped as a whole: "evil.test/kefu" is not shortened to its host part, and
    // quotes with nothing between them do not clear the host.
    EXPECT_EQ(forms::ReadHostSettings(path).payment, forms::kPaymentHost) << bad;
  }
}

TEST(LoginAddress, AppendsThePairsInOrderWithoutEscaping) {
  const std::string login = forms::LoginAddress("www.p.test");
  EXPECT_EQ(login, "https://www.p.test/game/s/wdAccess/?name=tavq");
  // The three fields are uid, filename and token, and the filename is sent under the name suid.
  EXPECT_EQ(forms::LoginPageAddress(login, {"a", "b", "c"}), login + "&uid=a&suid=b&token=c");
  // The space, the percent sequence and the characters & and # pass through unchanged, neither
  // encoded nor decoded.
  EXPECT_EQ(forms::LoginPageAddress(login, {"u 1", "%41", "x&y=z#frag"}),
            login + "&uid=u 1&suid=%41&token=x&y=z#frag");
}

}  // namespace
