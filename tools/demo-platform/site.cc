/*
 * Turns a request path and its query into a Page. Serve compares the path with a fixed list,
 * FromTemplate reads the matching file and FillTemplate puts the values in. Files are read again
 * for each request, so an edited page shows without a restart. FillTemplate inserts values as they
 * are, so text from a request must go through EscapeHtml first.
 */
#include "tools/demo-platform/site.h"

#include <fstream>
#include <iterator>

namespace demo {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Each character is looked at once, so the ampersand of an inserted entity is not escaped again.
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// In "Hi {{NAME}}!" open is 3 and close is 9, so the key is the 4 characters from 5 and the search
// goes on at 11. Since it moves on in the source text and never in the output, braces that arrive
// inside a value are not filled in turn.
std::string FillTemplate(std::string text, const std::map<std::string, std::string>& values) {
  std::string out;
  size_t pos = 0;
  while (true) {
    const auto open = text.find("{{", pos);
    const auto close = open == std::string::npos ? std::string::npos : text.find("}}", open + 2);
    // With no complete placeholder left, an unclosed one included, the rest is copied unchanged
    // after the loop.
    if (close == std::string::npos) break;
    const auto it = values.find(text.substr(open + 2, close - open - 2));
    out.append(text, pos, open - pos);
    if (it == values.end()) {
      out.append(text, open, close + 2 - open);
    } else {
      out += it->second;
    }
    pos = close + 2;
  }
  out.append(text, pos, std::string::npos);
  return out;
}

std::optional<std::string> Site::ReadFile(const std::string& name) const {
  std::ifstream in(site_dir_ + "/" + name, std::ios::binary);
  // Only a file that cannot be opened gives nullopt; an empty file gives an empty string.
  if (!in) return std::nullopt;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

Page Site::FromTemplate(const std::string& name, std::map<std::string, std::string> values, int status) const {
  // emplace leaves an existing key alone, so a value the caller passed under one of these names
  // would win over the host.
  values.emplace("PLATFORM", EscapeHtml(hosts_.platform));
  values.emplace("PAYMENT", EscapeHtml(hosts_.payment));
  values.emplace("GAME", EscapeHtml(hosts_.game));
  Page page;
  page.status = status;
  const auto text = ReadFile(name);
  if (!text) {
    // Replaces the status the caller asked for: without its file, even the 404 page answers 500.
    page.status = 500;
    page.content_type = "text/plain; charset=utf-8";
    page.body = "missing site file " + name;
    return page;
  }
  // The length test keeps the start position from wrapping below zero for a short name. Names with
  // neither ending keep Page's HTML type.
  if (name.size() > 3 && name.compare(name.size() - 3, 3, ".js") == 0)
    page.content_type = "text/javascript; charset=utf-8";
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".css") == 0) page.content_type = "text/css; charset=utf-8";
  page.body = FillTemplate(*text, values);
  return page;
}

Page Site::Serve(const std::string& path, const std::map<std::string, std::string>& query) const {
  auto param = [&](const char* key) {
    const auto it = query.find(key);
    return it == query.end() ? std::string() : it->second;
  };
  // The platform's own pages.
  if (path == "/game/s/wdAccess/" || path == "/game/s/wdAccess")
    return FromTemplate("login.html", {{"NAME", EscapeHtml(param("name"))},
                                       {"UID", EscapeHtml(param("uid"))},
                                       {"SUID", EscapeHtml(param("suid"))},
                                       {"TOKEN", EscapeHtml(param("token"))}},
                        login_status_);
  if (path == "/news/") return FromTemplate("news.html", {});
  if (path == "/style.css") return FromTemplate("style.css", {});
  // Service pages: the client keeps them out of the login window, so reaching them here means the routing failed.
  if (path == "/kefu/") return FromTemplate("service.html", {{"TITLE", "Player support"}});
  if (path == "/AboutUs") return FromTemplate("service.html", {{"TITLE", "About us"}});
  if (path == "/index.php") return FromTemplate("service.html", {{"TITLE", "Forgotten password"}});
  if (path == "/mg/s/new_server/") return FromTemplate("service.html", {{"TITLE", "New servers"}});
  if (path == "/pay/") return FromTemplate("service.html", {{"TITLE", "Top up"}});
  if (path == "/shop/") return FromTemplate("service.html", {{"TITLE", "Game shop"}});
  // Redirects, to show that a redirect is routed like a first request.
  if (path == "/go/new-server") {
    Page page;
    page.status = 302;
    page.location = "/mg/s/new_server/";
    return page;
  }
  if (path == "/go/game") {
    Page page;
    page.status = 302;
    // A full address, since the game is on another host; the redirect above stays on the host that
    // was asked.
    page.location = "https://" + hosts_.game + "/play/?m=game&via=redirect|Quellvarn|Redirected";
    return page;
  }
  // The game's site.
  if (path == "/wd/news") return FromTemplate("game-news.html", {});
  if (path == "/play/") return FromTemplate("game.html", {});
  if (path == "/play/game.js") return FromTemplate("game.js", {});
  // Paths must match to the last character: /news without its closing slash ends here.
  return FromTemplate("not-found.html", {}, 404);
}

}  // namespace demo
