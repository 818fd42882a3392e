/*
 * Sets up a TLS server in stages: openssl writes a certificate and key into the temporary folder,
 * GLib loads them, and libsoup listens with them on loopback. A failed stage stores its reason in
 * error_ and ends the constructor early, so server_ stays null unless the certificate was loaded.
 * Every request then goes through one handler, which counts it and looks up its path in routes_.
 */
#include "tests/support/https_server.h"

#include <libsoup/soup.h>

#include <cstdio>
#include <filesystem>

namespace qvtest {

namespace {

bool MakeCertificate(const std::string& cert, const std::string& key, std::string* error) {
  // The -nodes option leaves the key unencrypted, so it loads without a passphrase. The address is
  // also given as subjectAltName because TLS clients match an IP host against that field.
  const char* argv[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key.c_str(), "-out", cert.c_str(), nullptr};
  gchar* err_raw = nullptr;
  gint status = 0;
  GError* gerr_raw = nullptr;
  bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                          GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                          &err_raw, &status, &gerr_raw);
  base::GCharPtr err_out(err_raw);
  base::GErrorPtr gerr(gerr_raw);
  if (!ran) {
    *error = std::string("openssl: ") + gerr->message;
    return false;
  }
  // A true result from the spawn only means that openssl ran; its exit status tells whether it
  // succeeded.
  bool exited_ok = g_spawn_check_wait_status(status, nullptr);
  if (!exited_ok) *error = std::string("openssl failed: ") + (err_out ? err_out.get() : "");
  return exited_ok;
}

}  // namespace

HttpsServer::HttpsServer() {
  if (dir_.path().empty()) {
    error_ = "cannot make a temporary folder";
    return;
  }
  cert_path_ = dir_.Path("cert.pem");
  key_path_ = dir_.Path("key.pem");
  if (!MakeCertificate(cert_path_, key_path_, &error_)) return;

  GError* gerr_raw = nullptr;
  certificate_ = base::GObjectPtr<GTlsCertificate>::Adopt(
      g_tls_certificate_new_from_files(cert_path_.c_str(), key_path_.c_str(), &gerr_raw));
  base::GErrorPtr cert_error(gerr_raw);
  if (!certificate_) {
    error_ = std::string("certificate: ") + cert_error->message;
    return;
  }
  server_ = base::GObjectPtr<SoupServer>::Adopt(soup_server_new("tls-certificate", certificate_.get(), nullptr));
  // The null path makes this the handler for all paths. It receives this object's raw address, so
  // the object has to stay in place while the server can deliver requests.
  soup_server_add_handler(server_.get(), nullptr, &HttpsServer::OnRequest, this, nullptr);
  Listen();
}

bool HttpsServer::Listen() {
  if (!server_) return false;
  auto loopback = base::GObjectPtr<GInetAddress>::Adopt(g_inet_address_new_from_string("127.0.0.1"));
  // On the first call port_ is 0, which lets the system choose; later calls bind the number found
  // then, so earlier URLs stay valid.
  auto address = base::GObjectPtr<GSocketAddress>::Adopt(g_inet_socket_address_new(loopback.get(), static_cast<guint16>(port_)));
  GError* gerr_raw = nullptr;
  bool listening = soup_server_listen(server_.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &gerr_raw);
  base::GErrorPtr listen_error(gerr_raw);
  if (!listening) {
    error_ = std::string("listen: ") + listen_error->message;
    return false;
  }
  if (port_ == 0) {
    GSList* uris = soup_server_get_uris(server_.get());
    if (uris) port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    // GUri gives -1 when a URI has no port; going back to 0 lets the next Listen() ask for a free
    // one again.
    if (port_ <= 0) {
      port_ = 0;
      error_ = "no port";
      return false;
    }
  }
  return true;
}

void HttpsServer::StopListening() {
  if (server_) soup_server_disconnect(server_.get());
}

HttpsServer::~HttpsServer() {
  if (server_) soup_server_disconnect(server_.get());
}

void HttpsServer::AddRoute(const std::string& path, HttpsRoute route) { routes_[path] = std::move(route); }

std::string HttpsServer::Url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

int HttpsServer::RequestCount(const std::string& path) const {
  auto it = counts_.find(path);
  return it == counts_.end() ? 0 : it->second;
}

void HttpsServer::OnRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self_ptr) {
  auto* self = static_cast<HttpsServer*>(self_ptr);
  // Counting comes before the lookup, so requests that get a 404 or are held open count too.
  ++self->counts_[path];
  auto it = self->routes_.find(path);
  if (it == self->routes_.end()) {
    soup_server_message_set_status(msg, 404, nullptr);
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "not found", 9);
    return;
  }
  const HttpsRoute& route = it->second;
  if (route.never_answer) {
    // Without the pause, libsoup would send a response as soon as the handler returns.
    soup_server_message_pause(msg);
    return;
  }
  soup_server_message_set_status(msg, route.status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  for (const auto& [name, value] : route.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // Set after the route's own headers, so no-store wins over a Cache-Control given there.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  // The body is copied because AddRoute may replace the route while libsoup is still sending.
  soup_server_message_set_response(msg, route.content_type.c_str(), SOUP_MEMORY_COPY, route.body.data(),
                                   route.body.size());
}

}  // namespace qvtest
