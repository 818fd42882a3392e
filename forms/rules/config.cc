/*
 * Turns config.ini into the identity, host and certificate settings and builds the login
 * addresses. Hosts are checked and lowered as they are read, because routing later searches
 * addresses for them as plain text; identity values are passed on as read. Nothing is cached here,
 * so each call asks the reader for the values again.
 */
#include "forms/rules/config.h"

#include "platform/ini_reader.h"
#include "platform/module_path.h"

namespace forms {
namespace {

std::string HostOrDefault(const std::string& config_file, const char* key, const char* fallback) {
  std::string value = platform::ReadIniString(config_file, kHostsSection, key);
  if (!IsPlainHost(value)) return fallback;
  // The engine reports host names in lower case, and the routing markers compare case-sensitively.
  for (char& c : value) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return value;
}

}  // namespace

std::string ConfigFilePath(const std::string& program_folder) {
  return platform::JoinPath(program_folder, kConfigFileName);
}

PlayerIdentity ReadPlayerIdentity(const std::string& config_file) {
  PlayerIdentity identity;
  identity.uid = platform::ReadIniString(config_file, kIdentitySection, "uid");
  identity.filename = platform::ReadIniString(config_file, kIdentitySection, "filename");
  identity.token = platform::ReadIniString(config_file, kIdentitySection, "token");
  return identity;
}

bool IsPlainHost(std::string_view host) {
  if (host.empty()) return false;
  for (const char c : host) {
    // The colon admits a port and the brackets an IPv6 literal, as in "[::1]:8443"; a slash, a
    // space or a "?" fails.
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '-' || c == '_' || c == ':' || c == '[' || c == ']';
    if (!ok) return false;
  }
  return true;
}

HostSettings ReadHostSettings(const std::string& config_file) {
  HostSettings hosts;
  hosts.platform = HostOrDefault(config_file, "platform", kPlatformHost);
  hosts.payment = HostOrDefault(config_file, "payment", kPaymentHost);
  hosts.game = HostOrDefault(config_file, "game", kGameHost);
  std::string certificate = platform::ReadIniString(config_file, kHostsSection, "certificate");
  if (!certificate.empty() && certificate.front() != '/') {
    const auto slash = config_file.rfind('/');
    // The slash is kept: "/opt/app/config.ini" gives "/opt/app/", and a bare "config.ini" gives
    // "./".
    const std::string folder = slash == std::string::npos ? std::string("./") : config_file.substr(0, slash + 1);
    certificate = platform::JoinPath(folder, certificate);
  }
  hosts.certificate = certificate;
  return hosts;
}

std::string LoginAddress(std::string_view platform_host) {
  std::string address = "https://";
  address += platform_host;
  address += "/game/s/wdAccess/?name=tavq";
  return address;
}

std::string LoginPageAddress(std::string_view login_address, const PlayerIdentity& identity) {
  std::string address(login_address);
  // The address from LoginAddress already carries "?name=", so each further value joins with "&".
  address += "&uid=";
  address += identity.uid;
  address += "&suid=";
  address += identity.filename;
  address += "&token=";
  address += identity.token;
  return address;
}

}  // namespace forms
