// The baseline for the client benchmarks: a bare GTK window with one WebKit view and nothing else.
//
//   bare_browser [--cert PEM] LOGIN_URL [GAME_URL]
//
// Loads LOGIN_URL in a window of the login window's size (WM_CLASS instance "bare_browser") that is shown once the
// load has finished. With GAME_URL, one second later it prints the wall clock in milliseconds and opens GAME_URL in
// a second, maximized window with a view of its own (instance "bare_game"), as the client opens its game window.
// The engine is set up as the client sets it up: sandbox on, the same cache model, the same renderer choice, and
// the demo certificate trusted for the loopback hosts only. QV_BARE_SPARE gives the game's view a web process made
// before it is asked for (see OnLoadChanged).
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "base/gobject_ptr.h"

namespace {

struct App {
  base::GObjectPtr<WebKitWebContext> context;
  GtkWidget* login_window = nullptr;
  WebKitWebView* login_view = nullptr;
  base::GObjectPtr<WebKitWebView> spare;
  std::string game_url;
  bool shown = false;
};

// For trying the engine's levers on the bare program: QV_BARE_POLICY=never|always|on-demand sets the hardware
// acceleration policy, QV_BARE_FEATURES=Name=0,Name=1 turns the engine's features (their identifiers) off or on.
void ApplyLevers(WebKitSettings* settings) {
  if (const char* policy = g_getenv("QV_BARE_POLICY")) {
    const bool never = std::strcmp(policy, "never") == 0, always = std::strcmp(policy, "always") == 0;
    webkit_settings_set_hardware_acceleration_policy(settings, never    ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                               : always ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                                                        : WEBKIT_HARDWARE_ACCELERATION_POLICY_ON_DEMAND);
  }
  const char* features = g_getenv("QV_BARE_FEATURES");
  if (!features) return;
  WebKitFeatureList* all = webkit_settings_get_all_features();
  gchar** pairs = g_strsplit(features, ",", -1);
  for (gchar** pair = pairs; *pair; ++pair) {
    gchar** parts = g_strsplit(*pair, "=", 2);
    for (gsize i = 0; parts[0] && parts[1] && i < webkit_feature_list_get_length(all); ++i) {
      WebKitFeature* feature = webkit_feature_list_get(all, i);
      if (std::strcmp(webkit_feature_get_identifier(feature), parts[0]) == 0)
        webkit_settings_set_feature_enabled(settings, feature, std::strcmp(parts[1], "0") != 0);
    }
    g_strfreev(parts);
  }
  g_strfreev(pairs);
  webkit_feature_list_unref(all);
}

GtkWidget* NewWindow(const char* instance, int width, int height, WebKitWebView** view, WebKitWebContext* context,
                     WebKitWebView* related = nullptr) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_window_set_wmclass(GTK_WINDOW(window), instance, "Bare");
  G_GNUC_END_IGNORE_DEPRECATIONS
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  *view = WEBKIT_WEB_VIEW(related ? webkit_web_view_new_with_related_view(related)
                                  : webkit_web_view_new_with_context(context));
  ApplyLevers(webkit_web_view_get_settings(*view));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(*view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  return window;
}

gboolean OpenGame(gpointer data) {
  auto* app = static_cast<App*>(data);
  std::printf("%lld\n", static_cast<long long>(g_get_real_time() / 1000));
  std::fflush(stdout);
  WebKitWebView* view = nullptr;
  const char* spare = g_getenv("QV_BARE_SPARE");
  WebKitWebView* related = !spare                               ? nullptr
                           : std::strcmp(spare, "related") == 0 ? app->login_view
                                                                : app->spare.get();
  GtkWidget* window = NewWindow("bare_game", 1280, 760, &view, app->context.get(), related);
  webkit_web_view_load_uri(view, app->game_url.c_str());
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_widget_show_all(window);
  return G_SOURCE_REMOVE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (event != WEBKIT_LOAD_FINISHED || app->shown) return;
  app->shown = true;
  gtk_widget_show_all(app->login_window);
  // QV_BARE_SPARE=view: a view without a window loads about:blank meanwhile, and the game's view is made related
  // to it (its web process ready); QV_BARE_SPARE=related: the game's view is related to the login view.
  // QV_BARE_SPARE=offscreen: the same, the spare view in an offscreen window.
  const char* spare = g_getenv("QV_BARE_SPARE");
  if (spare && (std::strcmp(spare, "view") == 0 || std::strcmp(spare, "offscreen") == 0)) {
    app->spare = base::GObjectPtr<WebKitWebView>::Adopt(WEBKIT_WEB_VIEW(
        g_object_ref_sink(webkit_web_view_new_with_context(app->context.get()))));
    if (std::strcmp(spare, "offscreen") == 0) {
      GtkWidget* offscreen = gtk_offscreen_window_new();
      gtk_container_add(GTK_CONTAINER(offscreen), GTK_WIDGET(app->spare.get()));
      gtk_widget_show_all(offscreen);
    }
    webkit_web_view_load_uri(app->spare.get(), "about:blank");
  }
  if (!app->game_url.empty()) g_timeout_add(1000, OpenGame, app);
}

}  // namespace

int main(int argc, char** argv) {
  // The client's renderer choice: without a GPU render node the DMA-BUF renderer paints late and costs memory.
  bool render_node = false;
  if (GDir* dir = g_dir_open("/dev/dri", 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) render_node = render_node || g_str_has_prefix(name, "renderD");
    g_dir_close(dir);
  }
  if (!render_node) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  gtk_init(&argc, &argv);
  const char* cert = nullptr;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "--cert") == 0) {
    cert = argv[i + 1];
    i += 2;
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: bare_browser [--cert PEM] LOGIN_URL [GAME_URL]\n");
    return 2;
  }
  App app;
  const char* login_url = argv[i];
  if (i + 1 < argc) app.game_url = argv[i + 1];

  auto data = base::GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new_ephemeral());
  app.context = base::GObjectPtr<WebKitWebContext>::Adopt(webkit_web_context_new_with_website_data_manager(data.get()));
  webkit_web_context_set_cache_model(app.context.get(), WEBKIT_CACHE_MODEL_WEB_BROWSER);
  webkit_web_context_set_sandbox_enabled(app.context.get(), TRUE);
  if (cert) {
    GError* raw_error = nullptr;
    auto certificate = base::GObjectPtr<GTlsCertificate>::Adopt(g_tls_certificate_new_from_file(cert, &raw_error));
    base::GErrorPtr error(raw_error);
    if (!certificate) {
      std::fprintf(stderr, "bare_browser: %s\n", error->message);
      return 1;
    }
    for (const char* host : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
      webkit_web_context_allow_tls_certificate_for_host(app.context.get(), certificate.get(), host);
  }

  WebKitWebView* view = nullptr;
  app.login_window = NewWindow("bare_browser", 440, 310, &view, app.context.get());
  app.login_view = view;
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), &app);
  webkit_web_view_load_uri(view, login_url);
  gtk_main();
  return 0;
}
