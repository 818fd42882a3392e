// Starts the engine on a given app data folder and sets or reads a persistent cookie, the way pages of an earlier
// run leave them: `cookie_probe DIR set` or `cookie_probe DIR get` (prints the number of cookies found).
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/gobject_ptr.h"
#include "browser/cef_manager.h"

namespace {

constexpr char kUri[] = "https://quellvarn.test/";

struct Wait {
  GMainLoop* loop;
  int count = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  comp::EngineSettings settings;
  auto& manager = comp::CefManager::Instance();
  if (!manager.StartEngine(argv[1], settings)) return 3;
  WebKitWebsiteDataManager* data = webkit_web_context_get_website_data_manager(manager.GetWebContext());
  WebKitCookieManager* cookies = webkit_website_data_manager_get_cookie_manager(data);
  base::GMainLoopPtr loop(g_main_loop_new(nullptr, FALSE));
  Wait wait{loop.get()};
  if (std::strcmp(argv[2], "set") == 0) {
    SoupCookie* cookie = soup_cookie_new("session_hint", "kept", "quellvarn.test", "/", 3600 * 24);
    webkit_cookie_manager_add_cookie(
        cookies, cookie, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          w->count = webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr) ? 1 : 0;
          g_main_loop_quit(w->loop);
        },
        &wait);
    soup_cookie_free(cookie);
  } else {
    webkit_cookie_manager_get_cookies(
        cookies, kUri, nullptr,
        +[](GObject* source, GAsyncResult* result, gpointer data) {
          auto* w = static_cast<Wait*>(data);
          GList* list = webkit_cookie_manager_get_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
          w->count = static_cast<int>(g_list_length(list));
          g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
          g_main_loop_quit(w->loop);
        },
        &wait);
  }
  g_main_loop_run(loop.get());
  std::printf("%d\n", wait.count);
  manager.Shutdown();
  return wait.count >= 0 ? 0 : 1;
}
