// A small HTTPS server for tests: listens on 127.0.0.1 with a throwaway self-signed certificate (made with
// openssl when the server starts) and answers fixed routes. It runs on the calling thread's default main context,
// so it serves while that thread runs its GLib/GTK main loop.
#pragma once

#include <gio/gio.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/gobject_ptr.h"
#include "tests/support/temp_dir.h"

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace qvtest {

struct HttpsRoute {
  int status = 200;
  std::string content_type = "text/html; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // extra response headers
  bool never_answer = false;  // the request is held open, unanswered, while the server lives
};

class HttpsServer {
 public:
  // Generates the certificate and starts listening on 127.0.0.1, port chosen by the system. Check ok().
  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }

  // Adds or replaces the answer for a path ("/page.html"; the query string is not part of the path).
  // Unknown paths answer 404.
  void AddRoute(const std::string& path, HttpsRoute route);

  // Closes the listening socket and every connection: the port refuses connections until Listen() opens it again.
  void StopListening();
  // Listens again on the same port; false (and error()) when the port cannot be had.
  bool Listen();

  int port() const { return port_; }
  // "https://127.0.0.1:<port><path>"
  std::string Url(const std::string& path) const;
  // PEM files of the certificate and its key; the certificate object for webkit_web_context_allow_tls_certificate_for_host.
  const std::string& cert_path() const { return cert_path_; }
  const std::string& key_path() const { return key_path_; }
  GTlsCertificate* certificate() const { return certificate_.get(); }

  // Requests received for a path so far.
  int RequestCount(const std::string& path) const;

 private:
  static void OnRequest(SoupServer* server, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer self);

  std::string error_;
  TempDir dir_{"qv-https"};
  std::string cert_path_;
  std::string key_path_;
  base::GObjectPtr<GTlsCertificate> certificate_;
  base::GObjectPtr<SoupServer> server_;
  int port_ = 0;
  std::map<std::string, HttpsRoute> routes_;
  std::map<std::string, int> counts_;
};

}  // namespace qvtest
