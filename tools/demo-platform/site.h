// The demo platform's pages: files of the site folder with {{NAME}} placeholders filled per request.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

struct Page {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::string location;  // for redirects
};

struct SiteHosts {
  std::string platform;  // host:port
  std::string payment;
  std::string game;
};

// Text safe inside HTML element content and double-quoted attributes.
std::string EscapeHtml(std::string_view text);

// Replaces each {{KEY}} with its value; unknown keys are left as they are.
std::string FillTemplate(std::string text, const std::map<std::string, std::string>& values);

class Site {
 public:
  // `login_status` is the HTTP status the login page answers with (its page is the same whatever the status).
  Site(std::string site_dir, SiteHosts hosts, int login_status = 200)
      : site_dir_(std::move(site_dir)), hosts_(std::move(hosts)), login_status_(login_status) {}

  // The answer for a path with its query parameters (already decoded by the server).
  Page Serve(const std::string& path, const std::map<std::string, std::string>& query) const;

 private:
  std::optional<std::string> ReadFile(const std::string& name) const;
  Page FromTemplate(const std::string& name, std::map<std::string, std::string> values, int status = 200) const;

  std::string site_dir_;
  SiteHosts hosts_;
  int login_status_;
};

}  // namespace demo
