// demo-platform: a local HTTPS stand-in for the game platform, for trying the client and for its tests.
//
// It serves three sites from one port on three loopback addresses, so that the client's routing rules (which look
// for the platform, payment and game hosts anywhere in an address) can tell them apart:
//   platform  127.0.0.1:PORT  login page, news, support/about/password/new-server pages, redirects
//   payment   127.0.0.2:PORT  top-up page
//   game      127.0.0.3:PORT  game news under /wd/, a shop outside it, the canvas game under /play/
// A throwaway certificate for these addresses is made with openssl at start. The request log holds paths only.
#include <gio/gio.h>
#include <glib-unix.h>
#include <libsoup/soup.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/demo-platform/site.h"

namespace {

// The order matters: Listen takes the shared port from the first address, and main hands the
// platform, payment and game hosts to the site in this same order.
constexpr const char* kAddresses[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};

struct FileCloser {
  void operator()(FILE* f) const {
    if (f) fclose(f);
  }
};

// Drops one reference when the pointer goes, so an Owned must be given a reference of its own to
// release.
template <typename T>
struct GObjectUnref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <typename T>
using Owned = std::unique_ptr<T, GObjectUnref<T>>;

struct ErrorFree {
  void operator()(GError* e) const {
    if (e) g_error_free(e);
  }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

// What OnRequest gets as its user data. It lives in main's frame; request_log stays null when no
// log was asked for.
struct Server {
  std::unique_ptr<demo::Site> site;
  std::unique_ptr<FILE, FileCloser> request_log;
};

// Runs openssl and waits for it to write a self-signed certificate and its key as PEM files.
// -nodes leaves the key without a passphrase, so nothing prompts for one. A client that reaches a
// server by IP address checks that address against the subjectAltName entries, so an address added
// to kAddresses must be added there as well.
bool MakeCertificate(const std::string& cert, const std::string& key) {
  const char* argv[] = {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                        "-nodes", "-days", "7", "-subj", "/CN=Quellvarn demo platform", "-addext",
                        "subjectAltName=IP:127.0.0.1,IP:127.0.0.2,IP:127.0.0.3,DNS:localhost",
                        "-keyout", key.c_str(), "-out", cert.c_str(), nullptr};
  gint status = 0;
  GError* raw = nullptr;
  // The result only says whether openssl could be started and waited for; its exit status is
  // judged separately below.
  const bool ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                            G_SPAWN_STDERR_TO_DEV_NULL),
                                nullptr, nullptr, nullptr, nullptr, &status, &raw);
  ErrorPtr error(raw);
  if (!ran) {
    g_printerr("demo-platform: cannot run openssl: %s\n", error->message);
    return false;
  }
  if (!g_spawn_check_wait_status(status, nullptr)) {
    g_printerr("demo-platform: openssl could not make a certificate\n");
    return false;
  }
  return true;
}

// Runs on the main loop for whatever path is asked, as main registers it without one. It copies
// libsoup's query table into a map, lets the Site choose the page and carries that page over into
// the response.
void OnRequest(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable* query, gpointer data) {
  auto* server = static_cast<Server*>(data);
  if (server->request_log) {
    // The path only: queries carry the player's token.
    fprintf(server->request_log.get(), "%s\n", path);
    // Flushed after each request, so a test that reads the file while the server runs finds the
    // line there.
    fflush(server->request_log.get());
  }
  std::map<std::string, std::string> params;
  // The table is null when the address has no query; params then stays empty and the site sees
  // missing values as empty strings.
  if (query) {
    GHashTableIter it;
    gpointer key, value;
    g_hash_table_iter_init(&it, query);
    while (g_hash_table_iter_next(&it, &key, &value))
      params.emplace(static_cast<const char*>(key), value ? static_cast<const char*>(value) : "");
  }
  const demo::Page page = server->site->Serve(path, params);
  soup_server_message_set_status(msg, page.status, nullptr);
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  // Tells the client not to store the answer, so a repeated visit comes here again instead of
  // being served from its cache.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (!page.location.empty()) soup_message_headers_replace(headers, "Location", page.location.c_str());
  // SOUP_MEMORY_COPY makes libsoup take its own copy of the body, which it needs because page is
  // gone once this function returns.
  soup_server_message_set_response(msg, page.content_type.c_str(), SOUP_MEMORY_COPY, page.body.data(),
                                   page.body.size());
}

// Reads the port the system gave to the first listener; answers 0 when there is no listener or its
// address is not an internet one.
int LocalPort(SoupServer* server) {
  GSList* listeners = soup_server_get_listeners(server);
  int port = 0;
  if (listeners) {
    Owned<GSocketAddress> address(g_socket_get_local_address(G_SOCKET(listeners->data), nullptr));
    if (address && G_IS_INET_SOCKET_ADDRESS(address.get()))
      port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address.get()));
  }
  // Only the list belongs to the caller; the sockets in it stay with the server.
  g_slist_free(listeners);
  return port;
}

// Listens on every loopback address at one port; with port 0 the first address picks it.
Owned<SoupServer> Listen(GTlsCertificate* certificate, int wanted_port, int* port) {
  // With port 0 the first address gets a free port, say 40123, and the other two must then take
  // the same number. If one of them finds it in use, the whole server is dropped and a new one
  // starts with another port, up to 20 times. A port that was asked for gets a single attempt.
  for (int attempt = 0; attempt < 20; ++attempt) {
    Owned<SoupServer> server(SOUP_SERVER(soup_server_new("tls-certificate", certificate, nullptr)));
    int chosen = wanted_port;
    bool ok = true;
    for (const char* ip : kAddresses) {
      Owned<GInetAddress> inet(g_inet_address_new_from_string(ip));
      Owned<GSocketAddress> address(g_inet_socket_address_new(inet.get(), static_cast<guint16>(chosen)));
      GError* raw = nullptr;
      if (!soup_server_listen(server.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &raw)) {
        ErrorPtr error(raw);
        // Silent for a picked port, since the next attempt may well succeed.
        if (wanted_port != 0) g_printerr("demo-platform: cannot listen on %s:%d: %s\n", ip, chosen, error->message);
        ok = false;
        break;
      }
      // True after the first address only; from then on the loop asks for this exact port.
      if (chosen == 0) chosen = LocalPort(server.get());
    }
    if (ok) {
      *port = chosen;
      return server;
    }
    if (wanted_port != 0) break;
  }
  return nullptr;
}

bool WriteClientConfig(const std::string& file, int port, const std::string& cert) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::string p = std::to_string(port);
  out << "; A config.ini for the Quellvarn client against the local demo platform.\n"
      << "[tavq]\nuid=10001\nfilename=s1\ntoken=demo-token\n"
      << "[hosts]\nplatform=127.0.0.1:" << p << "\npayment=127.0.0.2:" << p << "\ngame=127.0.0.3:" << p
      << "\ncertificate=" << cert << "\n";
  // A file that could not be opened gives false as well, because the writes above then do nothing.
  return static_cast<bool>(out);
}

// Keeping the source keeps GLib's signal handler installed, so a second Ctrl+C while main cleans
// up does not end the process by the default action.
gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

// The certificate comes before listening, which needs it, and the site, config and port file come
// after, as they need the chosen port. The port is announced after the config is written, so a
// script that waits for the port finds the config ready. Exit code 2 means wrong options, 1 a
// failure while starting.
int main(int argc, char** argv) {
  gint port_option = 0;
  gchar* cert_dir_raw = nullptr;
  gboolean print_port = FALSE;
  gchar* port_file_raw = nullptr;
  gchar* request_log_raw = nullptr;
  gchar* config_out_raw = nullptr;
  gchar* site_dir_raw = nullptr;
  gint login_status = 200;
  GOptionEntry entries[] = {
      {"port", 0, 0, G_OPTION_ARG_INT, &port_option, "Port to listen on (0 picks a free one)", "PORT"},
      {"cert-dir", 0, 0, G_OPTION_ARG_FILENAME, &cert_dir_raw, "Folder for cert.pem and key.pem (default: temporary)",
       "DIR"},
      {"print-port", 0, 0, G_OPTION_ARG_NONE, &print_port, "Print the port on standard output once listening", nullptr},
      {"port-file", 0, 0, G_OPTION_ARG_FILENAME, &port_file_raw, "Write the port to this file once listening", "FILE"},
      {"request-log", 0, 0, G_OPTION_ARG_FILENAME, &request_log_raw, "Append the path of every request to this file",
       "FILE"},
      {"config-out", 0, 0, G_OPTION_ARG_FILENAME, &config_out_raw, "Write a config.ini for the client to this file",
       "FILE"},
      {"site-dir", 0, 0, G_OPTION_ARG_FILENAME, &site_dir_raw, "Folder of the site's pages", "DIR"},
      {"login-status", 0, 0, G_OPTION_ARG_INT, &login_status, "HTTP status of the login page (default 200)",
       "CODE"},
      {},
  };
  std::unique_ptr<GOptionContext, decltype(&g_option_context_free)> context(
      g_option_context_new("- a local game platform for the Quellvarn client"), g_option_context_free);
  g_option_context_add_main_entries(context.get(), entries, nullptr);
  GError* raw = nullptr;
  if (!g_option_context_parse(context.get(), &argc, &argv, &raw)) {
    ErrorPtr error(raw);
    g_printerr("demo-platform: %s\n", error->message);
    return 2;
  }
  // Copies a string GLib allocated and frees it; null, from an option that was not given, becomes
  // an empty string.
  auto take = [](gchar* s) {
    std::string v = s ? s : "";
    g_free(s);
    return v;
  };
  std::string cert_dir = take(cert_dir_raw);
  const std::string port_file = take(port_file_raw);
  const std::string request_log = take(request_log_raw);
  const std::string config_out = take(config_out_raw);
  std::string site_dir = take(site_dir_raw);
  if (site_dir.empty()) site_dir = QV_DEMO_SITE_DIR;
  if (login_status < 200 || login_status > 599) {
    g_printerr("demo-platform: --login-status must be 200..599\n");
    return 2;
  }
  if (port_option < 0 || port_option > 65535) {
    g_printerr("demo-platform: --port must be 0..65535\n");
    return 2;
  }

  bool temporary_certs = false;
  if (cert_dir.empty()) {
    gchar* dir = g_dir_make_tmp("qv-demo-platform-XXXXXX", nullptr);
    if (!dir) return 1;
    cert_dir = take(dir);
    // Only a folder made here is removed at the end; one named with --cert-dir keeps its files.
    temporary_certs = true;
  }
  std::error_code ec;
  std::filesystem::create_directories(cert_dir, ec);
  // The certificate's path goes into the client's config, so it must hold from whatever folder the
  // client is started in.
  cert_dir = std::filesystem::absolute(cert_dir, ec).string();
  const std::string cert = cert_dir + "/cert.pem";
  const std::string key = cert_dir + "/key.pem";
  if (!MakeCertificate(cert, key)) return 1;
  raw = nullptr;
  Owned<GTlsCertificate> certificate(g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &raw));
  ErrorPtr cert_error(raw);
  if (!certificate) {
    g_printerr("demo-platform: %s\n", cert_error->message);
    return 1;
  }

  int port = 0;
  Owned<SoupServer> soup = Listen(certificate.get(), port_option, &port);
  if (!soup) {
    g_printerr("demo-platform: cannot listen\n");
    return 1;
  }
  const std::string p = std::to_string(port);
  Server server;
  server.site = std::make_unique<demo::Site>(
      site_dir, demo::SiteHosts{"127.0.0.1:" + p, "127.0.0.2:" + p, "127.0.0.3:" + p}, login_status);
  if (!request_log.empty()) {
    server.request_log.reset(fopen(request_log.c_str(), "a"));
    if (!server.request_log) {
      g_printerr("demo-platform: cannot open %s\n", request_log.c_str());
      return 1;
    }
  }
  // The sockets already listen, but nothing is answered until the main loop runs, so no request
  // can arrive before this handler is in place.
  soup_server_add_handler(soup.get(), nullptr, OnRequest, &server, nullptr);

  if (!config_out.empty() && !WriteClientConfig(config_out, port, cert)) {
    g_printerr("demo-platform: cannot write %s\n", config_out.c_str());
    return 1;
  }
  if (!port_file.empty()) {
    // Written whole under another name first, so a reader never sees half a number.
    const std::string partial = port_file + ".partial";
    std::ofstream(partial, std::ios::trunc) << port << "\n";
    // The partial file lies in the same folder, so the rename stays within one file system and
    // replaces an older port file in one step.
    std::filesystem::rename(partial, port_file, ec);
  }
  if (print_port) {
    printf("%d\n", port);
    // Standard output is buffered when it goes to a pipe; without the flush a waiting script would
    // not see the port while the loop runs.
    fflush(stdout);
  }
  // Goes to standard error, so that standard output holds nothing but the port.
  g_printerr("demo-platform: login page https://127.0.0.1:%d/game/s/wdAccess/?name=tavq\n", port);

  std::unique_ptr<GMainLoop, decltype(&g_main_loop_unref)> loop(g_main_loop_new(nullptr, FALSE), g_main_loop_unref);
  g_unix_signal_add(SIGINT, Quit, loop.get());
  g_unix_signal_add(SIGTERM, Quit, loop.get());
  g_main_loop_run(loop.get());

  // Closes the listening sockets while server still exists: locals are destroyed in reverse order,
  // so server goes before soup, whose handler points to it.
  soup_server_disconnect(soup.get());
  if (temporary_certs) std::filesystem::remove_all(cert_dir, ec);
  return 0;
}
