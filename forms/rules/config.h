// The player's identity and the platform's hosts, read from config.ini beside the program, and the login address
// built from them.
#pragma once

#include <string>
#include <string_view>

namespace forms {

inline constexpr char kConfigFileName[] = "config.ini";
inline constexpr char kIdentitySection[] = "tavq";
inline constexpr char kHostsSection[] = "hosts";
inline constexpr char kDisplaySection[] = "display";

// Built-in hosts (host name, optionally ":port"; no scheme, no slash). Section "hosts" of config.ini overrides them.
inline constexpr char kPlatformHost[] = "www.quellvarn.example";
inline constexpr char kPaymentHost[] = "pay.quellvarn.example";
inline constexpr char kGameHost[] = "play.quellvarn.example";

struct PlayerIdentity {
  std::string uid;       // key "uid"
  std::string filename;  // key "filename"; travels to the login page as "suid"
  std::string token;     // key "token"
};

struct HostSettings {
  std::string platform = kPlatformHost;
  std::string payment = kPaymentHost;
  std::string game = kGameHost;
  // A PEM file whose certificate is trusted for these hosts only; empty when none is configured. Absolute: a relative
  // name in config.ini is taken relative to the folder of config.ini.
  std::string certificate;
};

// config.ini in the program's folder.
std::string ConfigFilePath(const std::string& program_folder);

// Each value is "" when the file, the section or the key is missing, and is cut to 255 UTF-16 code units.
PlayerIdentity ReadPlayerIdentity(const std::string& config_file);

// A host value that is empty or not a plain host[:port] keeps its built-in default, so a stray scheme or path can
// never turn the routing markers into something that matches every address. Host names are lowered to ASCII lower
// case, the form in which the engine reports addresses.
HostSettings ReadHostSettings(const std::string& config_file);
bool IsPlainHost(std::string_view host);

// "https://<platform host>/game/s/wdAccess/?name=tavq"
std::string LoginAddress(std::string_view platform_host);

// The login address followed by "&uid=", "&suid=" and "&token=" with the values appended exactly as they are: no
// escaping, so a "&" or "#" in a value splits or ends the query just as on the Windows client.
std::string LoginPageAddress(std::string_view login_address, const PlayerIdentity& identity);

}  // namespace forms
