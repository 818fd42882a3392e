#include "tests/fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/utf8.h"
#include "bridge/bridge_hosts.h"
#include "forms/rules/config.h"
#include "forms/rules/game_title.h"
#include "forms/rules/routing_policy.h"
#include "platform/ini_reader.h"
#include "skin/markup/image_descriptor.h"
#include "skin/markup/language_table.h"
#include "skin/markup/values.h"
#include "skin/markup/xml_reader.h"

namespace fuzz {
namespace {

using namespace ui::markup;

#define FUZZ_CHECK(condition)                                                   \
  do {                                                                          \
    if (!(condition)) {                                                         \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                             \
    }                                                                           \
  } while (0)

bool IsValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t n = c < 0x80 ? 1 : c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    if (n == 3) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F)) return false;
    }
    if (n == 4) {
      const auto c1 = static_cast<unsigned char>(s[i + 1]);
      if ((c == 0xF0 && c1 < 0x90) || (c == 0xF4 && c1 > 0x8F)) return false;
    }
    i += n;
  }
  return true;
}

bool IsName(std::string_view s) {
  if (s.empty()) return false;
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (!(c >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
          c == ':')) {
      return false;
    }
  }
  return true;
}

void Escape(std::string_view value, std::string* out) {
  for (char c : value) {
    if (c == '&') {
      *out += "&amp;";
    } else if (c == '"') {
      *out += "&quot;";
    } else if (c == '<') {
      *out += "&lt;";
    } else {
      out->push_back(c);
    }
  }
}

// Writes the tree back as text the reader must read to the same tree.
void Serialize(const XmlElement& e, std::string* out) {
  *out += "<";
  *out += e.name;
  for (const XmlElementAttribute& a : e.attributes) {
    *out += " ";
    *out += a.name;
    *out += "=\"";
    Escape(a.value, out);
    *out += "\"";
  }
  if (e.children.empty()) {
    *out += "/>";
    return;
  }
  *out += ">";
  for (const XmlElement& c : e.children) Serialize(c, out);
  *out += "</";
  *out += e.name;
  *out += ">";
}

bool SameTree(const XmlElement& a, const XmlElement& b) {
  if (a.name != b.name || a.attributes != b.attributes || a.children.size() != b.children.size()) return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameTree(a.children[i], b.children[i])) return false;
  }
  return true;
}

// True when `part` lies inside `text` (names and values of a tree point into the text of their result).
bool Inside(std::string_view part, const std::string& text) {
  return part.empty() || (part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size());
}

void CheckTree(const XmlElement& e, std::size_t depth, const std::string& text) {
  FUZZ_CHECK(depth <= kMaxXmlDepth);
  FUZZ_CHECK(IsName(e.name) && IsValidUtf8(e.name) && Inside(e.name, text));
  FUZZ_CHECK(e.attributes.size() <= kMaxXmlAttributes);
  for (const XmlElementAttribute& a : e.attributes) {
    FUZZ_CHECK(a.name.empty() || IsName(a.name));
    FUZZ_CHECK(IsValidUtf8(a.name) && IsValidUtf8(a.value));
    FUZZ_CHECK(Inside(a.name, text) && Inside(a.value, text));
    FUZZ_CHECK(a.value.find('\0') == std::string::npos);
  }
  for (const XmlElement& c : e.children) CheckTree(c, depth + 1, text);
}

bool IsKnownError(std::string_view e) {
  for (std::string_view m : {kXmlErrorStartTag, kXmlErrorElementName, kXmlErrorAttributes, kXmlErrorAttributeValue,
                             kXmlErrorAttributeString, kXmlErrorStartTagClosing, kXmlErrorEndTagStart,
                             kXmlErrorUnmatchedClosing, kXmlErrorTooDeep}) {
    if (e == m) return true;
  }
  return false;
}

std::size_t CountChars(std::string_view s) {
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

void CheckValues(std::string_view text) {
  (void)ParseInt(text);
  (void)ParseDecimal(text);
  (void)ParseColorValue(text);
  if (const auto r = ParseRect(text)) {
    const auto s = ParseSize(text);
    FUZZ_CHECK(s && s->cx == r->left && s->cy == r->top);  // a rectangle starts with a pair
  }
  for (std::string_view part : SplitSpaceSeparated(text)) {
    FUZZ_CHECK(!part.empty() && part.find(' ') == std::string_view::npos);
  }
}

}  // namespace

void FuzzXmlReader(std::string_view bytes) {
  const XmlReadResult r = ReadXmlText(bytes);
  if (!r.ok) {
    FUZZ_CHECK(IsKnownError(r.error));
    FUZZ_CHECK(r.root.name.empty() && r.root.attributes.empty() && r.root.children.empty());
    FUZZ_CHECK(CountChars(r.error_context) <= kXmlErrorContextChars && IsValidUtf8(r.error_context));
    return;
  }
  FUZZ_CHECK(r.error.empty() && r.text);
  CheckTree(r.root, 1, *r.text);
  std::string again;
  Serialize(r.root, &again);
  const XmlReadResult r2 = ReadXmlText(again);
  FUZZ_CHECK(r2.ok);
  FUZZ_CHECK(SameTree(r.root, r2.root));
  // The tree feeds the builder's helpers.
  const ClassDefinition def = MakeClassDefinition(r.root);
  FUZZ_CHECK(def.attribute_list.empty() || (def.attribute_list[0] != ' ' &&
                                            static_cast<unsigned char>(def.attribute_list[0]) >= 30));
  for (const XmlElementAttribute& a : r.root.attributes) CheckValues(a.value);
}

void FuzzAttributeList(std::string_view bytes) {
  const std::vector<XmlAttribute> pairs = ParseAttributeList(bytes);
  std::string again;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    FUZZ_CHECK(pairs[i].name.find('=') == std::string::npos);
    FUZZ_CHECK(pairs[i].value.find('"') == std::string::npos);
    if (i > 0) again += " ";
    again += pairs[i].name + "=\"" + pairs[i].value + "\"";
    CheckValues(pairs[i].value);
  }
  // The pairs read are exactly a prefix of the text.
  FUZZ_CHECK(bytes.substr(0, again.size()) == again);
  FUZZ_CHECK(ParseAttributeList(again) == pairs);
}

void FuzzImageDescriptor(std::string_view bytes) {
  const ImageDescriptor d = ParseImageDescriptor(bytes);
  if (bytes.find('=') == std::string_view::npos) {
    ImageDescriptor plain;
    plain.file.assign(bytes);
    FUZZ_CHECK(d == plain);
  }
  const ui::Rect big{-2000000000, -2000000000, 2000000000, 2000000000};
  (void)d.DestIn(big);
  const ui::Rect src = d.SourceIn(ui::Size{640, 480});
  FUZZ_CHECK(src.left >= 0 && src.top >= 0 && src.right <= 640 && src.bottom <= 480);
  ImageDescriptor twice = d;
  ApplyImageDescriptorItems(bytes, &twice);  // reading the same items again changes nothing
  FUZZ_CHECK(twice == d);
}

void FuzzLanguageTable(std::string_view bytes) {
  const LanguageTable t = LanguageTable::Parse(bytes);
  FUZZ_CHECK(t.Lookup("").empty());
  // Every line that could hold an entry takes at least four bytes ("k=v" and a line end), except the last.
  FUZZ_CHECK(t.size() <= bytes.size() / 4 + 1);
  const std::size_t nl = bytes.find('\n');
  const std::string_view first = bytes.substr(0, nl);
  const std::size_t eq = first.find('=');
  if (eq != std::string_view::npos) {
    const std::string& text = t.Lookup(first.substr(0, eq));
    FUZZ_CHECK(IsValidUtf8(text));
  }
}

void FuzzIniReader(std::string_view bytes) {
  // The first line names the section and key ("section=key"); the rest is the file.
  const std::size_t nl = bytes.find('\n');
  const std::string_view head = bytes.substr(0, nl);
  const std::string_view file = nl == std::string_view::npos ? std::string_view() : bytes.substr(nl + 1);
  const std::size_t eq = head.find('=');
  const std::string_view section = head.substr(0, eq);
  const std::string_view key = eq == std::string_view::npos ? std::string_view() : head.substr(eq + 1);
  const std::string value = platform::ReadIniStringFromBytes(file, section, key);
  FUZZ_CHECK(IsValidUtf8(value) || !IsValidUtf8(file));
  FUZZ_CHECK(value.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(base::utf8::ToUtf16(value).size() <= platform::kIniValueMaxUnits);
  // Names match without regard to ASCII case.
  auto flip = [](std::string_view s) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  };
  FUZZ_CHECK(platform::ReadIniStringFromBytes(file, flip(section), flip(key)) == value);
}

void FuzzGameTitle(std::string_view bytes) {
  for (const char* code_page : {"UTF-8", "CP936"}) {
    const std::optional<std::string> title = forms::GameTitleFromAddress(bytes, code_page);
    FUZZ_CHECK(title.has_value() == (bytes.find('|') != std::string_view::npos));
    // A decoded NUL ends the title, as it ends a window title.
    if (title) FUZZ_CHECK(IsValidUtf8(*title) && title->find('\0') == std::string::npos);
    // However long the address, the title is bounded (and its ellipsis).
    if (title) FUZZ_CHECK(base::utf8::CountChars(*title) <= forms::kGameTitleLimit + 1);
  }
  FUZZ_CHECK(forms::PercentDecodeTitleBytes(bytes).size() <= bytes.size());
}

namespace {

void CheckRouting(std::string_view address, const forms::HostSettings& hosts) {
  using forms::NavigationDecision;
  const bool web = forms::IsWebAddress(address);
  // Started by the platform's own page: only a web address with the game marker becomes a game window, whatever
  // else it carries. Started by a document of no configured host, or by one that hides where it comes from, none.
  const std::string trusted = "https://" + hosts.platform + "/";
  const bool platform_trusted = forms::IsTrustedInitiator(trusted, hosts);
  const forms::RoutingResult routed = forms::RouteLoginNavigation({std::string(address), trusted}, hosts);
  const bool game_marker = address.find("m=game") != std::string_view::npos;
  FUZZ_CHECK((routed.decision == NavigationDecision::kOpenGame) == (game_marker && web && platform_trusted));
  if (routed.rule == forms::RoutingRule::kNoMarker) FUZZ_CHECK(routed.decision == NavigationDecision::kProceed);
  for (std::string_view stranger : {std::string_view(), std::string_view("https://stranger.example/")}) {
    if (forms::IsTrustedInitiator(stranger, hosts)) continue;  // the input made that host a configured one
    const forms::RoutingResult foreign =
        forms::RouteLoginNavigation({std::string(address), std::string(stranger)}, hosts);
    FUZZ_CHECK(foreign.decision != NavigationDecision::kOpenGame);
  }

  // Pop-ups never load, nor reach the desktop, unless they are web addresses; the game's never reach the desktop.
  // Without the player's gesture none reaches the desktop; a stranger's never loads in place.
  for (const bool gesture : {false, true}) {
    const forms::PopupDecision login_popup = forms::DecideLoginPopup({std::string(address), trusted, gesture}, hosts);
    FUZZ_CHECK(!login_popup.load_in_place || web);
    FUZZ_CHECK(!login_popup.open_in_system_browser || (web && gesture));
    const std::string_view stranger = "https://stranger.example/";
    const forms::PopupDecision stranger_popup =
        forms::DecideLoginPopup({std::string(address), std::string(stranger), gesture}, hosts);
    FUZZ_CHECK(!stranger_popup.load_in_place || forms::IsTrustedInitiator(stranger, hosts));
  }
  const forms::PopupDecision game_popup = forms::DecideGamePopup(address);
  FUZZ_CHECK(!game_popup.open_in_system_browser && (!game_popup.load_in_place || web));

  // The bridge host of an address is a plain lower-case host[:port] that lets exactly that address's origin in.
  const std::string host = comp::BridgeHostOf(address);
  if (host.empty()) {
    FUZZ_CHECK(!comp::IsBridgeAddress(address, {hosts.platform, hosts.payment, hosts.game}));
    return;
  }
  FUZZ_CHECK(web);
  // Nothing but what a host name, an IPv6 literal or a port is made of.
  FUZZ_CHECK(host.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789.-_:[]") == std::string::npos);
  FUZZ_CHECK(comp::IsBridgeAddress(address, {host}));
  if (comp::IsBridgeAddress(address, {hosts.platform, hosts.payment, hosts.game})) {
    FUZZ_CHECK(
        comp::IsBridgeAddress(std::string("https://") + host + "/", {hosts.platform, hosts.payment, hosts.game}) ||
        comp::IsBridgeAddress(std::string("http://") + host + "/", {hosts.platform, hosts.payment, hosts.game}));
  }
}

}  // namespace

// The whole input as an address under the built-in hosts; and, when its first line is a host value config.ini
// would accept, the rest as an address under that value as every host.
void FuzzRouting(std::string_view bytes) {
  CheckRouting(bytes, forms::HostSettings{});
  const auto newline = bytes.find('\n');
  if (newline == std::string_view::npos) return;
  std::string host(bytes.substr(0, newline));
  if (!forms::IsPlainHost(host)) return;
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  forms::HostSettings hosts;
  hosts.platform = hosts.payment = hosts.game = host;
  CheckRouting(bytes.substr(newline + 1), hosts);
}

}  // namespace fuzz
