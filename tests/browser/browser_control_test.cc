// The browser control with the real engine, in a real window under Xvfb, against a local HTTPS server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "browser/devtools_window.h"
#include "tests/browser/browser_harness.h"
#include "tests/support/finalize_watch.h"
#include "tests/support/https_server.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_loop.h"

namespace {

using namespace std::chrono_literals;
using qvtest::PumpFor;
using qvtest::PumpUntil;
using qvtest::RunJs;

qvtest::HttpsServer* g_server = nullptr;

std::string Page(const std::string& title, const std::string& body = "") {
  return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// Processes of the engine (WebKit's network and web processes) that are children of this one.
int EngineChildren() {
  int count = 0;
  GDir* dir = g_dir_open("/proc", 0, nullptr);
  if (!dir) return -1;
  const std::string self = std::to_string(getpid());
  while (const char* name = g_dir_read_name(dir)) {
    gchar* raw = nullptr;
    if (!g_ascii_isdigit(name[0]) ||
        !g_file_get_contents((std::string("/proc/") + name + "/status").c_str(), &raw, nullptr, nullptr)) {
      continue;
    }
    const std::string status = base::GCharPtr(raw).get();
    const bool engine = status.rfind("Name:\tWebKit", 0) == 0 || status.rfind("Name:\tbwrap", 0) == 0;
    if (engine && status.find("\nPPid:\t" + self + "\n") != std::string::npos) ++count;
  }
  g_dir_close(dir);
  return count;
}

class BrowserControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qvtest::StartEngineOnce());
    g_server = new qvtest::HttpsServer();
    ASSERT_TRUE(g_server->ok()) << g_server->error();
    // The test pages' host is the one whose frames get ClientBridge.
    comp::CefManager::Instance().SetBridgeHosts({"127.0.0.1:" + std::to_string(g_server->port())});
    // The engine's network process comes with its context, on first use, not with the start: a started engine has
    // no process of its own yet.
    PumpFor(300ms);
    EXPECT_EQ(EngineChildren(), 0);
    // Trusted for 127.0.0.1 only; certificate checks stay on for everything else. Given before the context exists,
    // it holds once the context is made (every load of the suite goes through it).
    ASSERT_TRUE(comp::CefManager::Instance().TrustCertificateForHosts(
        g_server->cert_path(), {"127.0.0.1:" + std::to_string(g_server->port())}));
    ASSERT_NE(comp::CefManager::Instance().GetWebContext(), nullptr);
    g_server->AddRoute("/a.html", {200, "text/html", Page("A"), {}});
    g_server->AddRoute("/b.html", {200, "text/html", Page("B"), {}});
    g_server->AddRoute("/c.html", {200, "text/html", Page("C"), {}});
    g_server->AddRoute("/missing.html", {404, "text/html", Page("Missing"), {}});
    g_server->AddRoute("/blocked.html", {200, "text/html", Page("Blocked"), {}});
    g_server->AddRoute("/target.html", {200, "text/html", Page("Target"), {}});
    g_server->AddRoute("/unseen.html", {200, "text/html", Page("Unseen"), {}});
    g_server->AddRoute("/file.bin", {200, "application/octet-stream", "0123456789",
                                     {{"Content-Disposition", "attachment; filename=\"../file.bin\""}}});
    g_server->AddRoute("/auth.html", {401, "text/html", Page("Denied"), {{"WWW-Authenticate", "Basic realm=\"qv\""}}});
    g_server->AddRoute("/popup.html", {200, "text/html",
                                       Page("Popup", "<a id='blank' href='/target.html' target='_blank'>x</a>"), {}});
  }
  static void TearDownTestSuite() {
    delete g_server;
    g_server = nullptr;
    comp::CefManager::Instance().Shutdown();
    PumpFor(200ms);  // lets the engine's last sources finish with the context gone
  }

  // A control placed in its own test window and initialised, as a window's control factory would.
  std::unique_ptr<comp::CefNativeControl> MakeControl(qvtest::TestWindowHost& host, ui::Rect rect = {0, 0, 640, 480}) {
    auto control = std::make_unique<comp::CefNativeControl>();
    control->SetWindow(&host, nullptr, false);
    control->SetPos(rect);
    control->Init();
    return control;
  }

  // Loads and waits for the load-end event of that address.
  static bool LoadAndWait(comp::CefNativeControl& control, const std::string& url, int* status = nullptr) {
    bool ended = false;
    control.AttachLoadEnd([&](int code) {
      if (status) *status = code;
      ended = true;
    });
    control.LoadURL(url);
    const bool ok = static_cast<bool>(PumpUntil([&] { return ended && control.GetURL() == url; }));
    control.AttachLoadEnd(nullptr);
    return ok;
  }
};

// Right-clicks the page and returns the stock actions of the menu the engine would show (the menu itself is not
// shown); an empty list when no menu came.
std::vector<WebKitContextMenuAction> RightClickMenuActions(comp::CefNativeControl& control) {
  std::vector<WebKitContextMenuAction> actions;
  bool seen = false;
  struct Seen {
    std::vector<WebKitContextMenuAction>* actions;
    bool* seen;
  } out{&actions, &seen};
  gulong id = g_signal_connect(
      control.GetBrowser(), "context-menu",
      G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer data) {
        auto* o = static_cast<Seen*>(data);
        for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
          o->actions->push_back(webkit_context_menu_item_get_stock_action(WEBKIT_CONTEXT_MENU_ITEM(l->data)));
        }
        *o->seen = true;
        return TRUE;
      }),
      &out);
  gint x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(control.GetBrowserWindow()), &x, &y);
  std::string cmd = "xdotool mousemove " + std::to_string(x + 100) + " " + std::to_string(y + 100) + " click 3";
  bool clicked = g_spawn_command_line_sync(cmd.c_str(), nullptr, nullptr, nullptr, nullptr);
  if (clicked) PumpUntil([&] { return seen; });
  g_signal_handler_disconnect(control.GetBrowser(), id);
  return actions;
}

// Waits for the developer tools' window; null (and a failure) when it does not come. While the tools open, the
// engine makes a few blocks that only point at one another and are never freed (in unsymbolized engine frames run
// from this wait): lsan.supp names this function for them, so that it is the only wait whose leaks are not reported.
__attribute__((noinline)) GtkWindow* WaitForDevToolsWindow() {
  GtkWindow* tools = nullptr;
  EXPECT_TRUE(PumpUntil([&] { return (tools = qvtest::FindToplevel(comp::DevToolsWindow::kTitle)) != nullptr; },
                        qvtest::kPumpTimeout, "the developer tools' window"));
  return tools;
}

bool HasInspectElement(const std::vector<WebKitContextMenuAction>& actions) {
  return std::find(actions.begin(), actions.end(), WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT) != actions.end();
}

// Kills (SIGKILL) the engine's web processes among this process's descendants, as a crash would end them; the
// number killed. The sandbox puts them one or two levels down, under bubblewrap.
int KillWebProcesses() {
  std::map<pid_t, std::vector<pid_t>> children;
  std::map<pid_t, std::string> names;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return 0;
  while (const char* entry = g_dir_read_name(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry));
    if (pid <= 0) continue;
    gchar* stat_raw = nullptr;
    if (!g_file_get_contents(("/proc/" + std::string(entry) + "/stat").c_str(), &stat_raw, nullptr, nullptr)) continue;
    const std::string stat = base::GCharPtr(stat_raw).get();
    // "pid (name) state ppid ...": the name may hold spaces and parentheses.
    const auto open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) continue;
    names[pid] = stat.substr(open + 1, close - open - 1);
    children[static_cast<pid_t>(std::atoi(stat.c_str() + close + 4))].push_back(pid);
  }
  g_dir_close(proc);
  int killed = 0;
  std::vector<pid_t> pending{getpid()};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (pid_t child : children[pid]) {
      // The kernel keeps 15 characters of a name: "WebKitWebProces".
      if (names[child].starts_with("WebKitWebProces") && kill(child, SIGKILL) == 0) ++killed;
      else pending.push_back(child);
    }
  }
  return killed;
}

TEST_F(BrowserControlTest, LoadsQueuedBeforeCreationRunInOrderAndTheBrowserIsCounted) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    int count_before = comp::CefManager::Instance().browser_count();
    auto control = MakeControl(host);
    std::vector<std::string> main_urls;
    std::vector<int> statuses;
    control->AttachMainUrlChange([&](const std::string&, const std::string& url) { main_urls.push_back(url); });
    control->AttachLoadEnd([&](int status) { statuses.push_back(status); });

    // Creation completes in a later step: both loads wait for it.
    EXPECT_EQ(control->GetBrowser(), nullptr);
    control->LoadURL(g_server->Url("/a.html"));
    control->LoadURL(g_server->Url("/b.html"));
    ASSERT_TRUE(PumpUntil([&] { return !statuses.empty() && control->GetURL() == g_server->Url("/b.html"); }));
    EXPECT_EQ(comp::CefManager::Instance().browser_count(), count_before + 1);
    ASSERT_FALSE(main_urls.empty());
    EXPECT_EQ(main_urls.back(), g_server->Url("/b.html"));
    EXPECT_EQ(statuses.back(), 200);
    EXPECT_EQ(RunJs(control->GetBrowser(), "document.title"), "B");

    qvtest::FinalizeWatch finalized;
    finalized.Watch(G_OBJECT(control->GetBrowser()), "the page's view");
    control.reset();
    // The close is reported in a posted step, which lowers the count again; then nothing holds the view.
    EXPECT_TRUE(PumpUntil([&] { return comp::CefManager::Instance().browser_count() == count_before; }));
    EXPECT_TRUE(finalized.AllFinalized());
  });
}

TEST_F(BrowserControlTest, MainUrlChangeIgnoresFragmentsAndStartsFromEmpty) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    std::vector<std::pair<std::string, std::string>> main_changes;
    std::vector<std::string> url_changes;
    control->AttachMainUrlChange([&](const std::string& o, const std::string& n) { main_changes.emplace_back(o, n); });
    control->AttachUrlChange([&](const std::string& url) { url_changes.push_back(url); });

    std::string a = g_server->Url("/a.html");
    ASSERT_TRUE(LoadAndWait(*control, a));
    ASSERT_EQ(main_changes.size(), 1u);
    EXPECT_EQ(main_changes[0], std::make_pair(std::string(), a));

    RunJs(control->GetBrowser(), "location.hash = '1'; 0");
    ASSERT_TRUE(PumpUntil([&] { return control->GetURL() == a + "#1"; }));
    RunJs(control->GetBrowser(), "location.hash = '2'; 0");
    ASSERT_TRUE(PumpUntil([&] { return control->GetURL() == a + "#2"; }));
    EXPECT_EQ(main_changes.size(), 1u);  // same document
    EXPECT_EQ(url_changes.back(), a + "#2");

    std::string b = g_server->Url("/b.html");
    ASSERT_TRUE(LoadAndWait(*control, b));
    ASSERT_EQ(main_changes.size(), 2u);
    EXPECT_EQ(main_changes[1], std::make_pair(a + "#2", b));
  });
}

TEST_F(BrowserControlTest, PopupsNeverOpenWindowsAndGoThroughLinkClick) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    std::vector<std::string> clicks;
    std::vector<std::string> initiators;
    bool open_it = false;
    control->AttachLinkClick([&](const comp::NavigationRequest& popup) {
      clicks.push_back(popup.url);
      initiators.push_back(popup.initiator);
      return open_it;
    });
    std::string page = g_server->Url("/popup.html");
    ASSERT_TRUE(LoadAndWait(*control, page));
    int windows = qvtest::VisibleToplevelCount();
    WebKitWebView* view = control->GetBrowser();

    // An empty target: nothing is asked, nothing opens, the page stays.
    EXPECT_EQ(RunJs(view, "String(window.open(''))"), "null");
    EXPECT_TRUE(clicks.empty());

    // Answered false: the page stays and nothing is loaded.
    EXPECT_EQ(RunJs(view, "String(window.open('/unseen.html'))"), "null");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], g_server->Url("/unseen.html"));
    RunJs(view, "document.getElementById('blank').click(); 0");  // a target=_blank link
    ASSERT_TRUE(PumpUntil([&] { return clicks.size() == 2; }));
    EXPECT_EQ(clicks[1], g_server->Url("/target.html"));
    // Both name the page that asked.
    EXPECT_EQ(initiators, std::vector<std::string>(2, page));
    PumpFor(300ms);
    EXPECT_EQ(control->GetURL(), page);
    EXPECT_EQ(g_server->RequestCount("/unseen.html"), 0);
    EXPECT_EQ(g_server->RequestCount("/target.html"), 0);

    // Answered true: the target replaces the page in this browser, as a navigation the asking page started.
    open_it = true;
    bool ended = false;
    control->AttachLoadEnd([&](int) { ended = true; });
    std::vector<std::string> navigation_initiators;
    control->AttachBeforeNavigate([&](const comp::NavigationRequest& request) {
      if (request.url == g_server->Url("/target.html")) navigation_initiators.push_back(request.initiator);
      return false;
    });
    RunJs(view, "window.open('/target.html'); 0");
    ASSERT_TRUE(PumpUntil([&] { return ended && control->GetURL() == g_server->Url("/target.html"); }));
    EXPECT_EQ(RunJs(view, "document.title"), "Target");
    EXPECT_EQ(navigation_initiators, std::vector<std::string>{page});
    EXPECT_EQ(qvtest::VisibleToplevelCount(), windows);
    EXPECT_EQ(control->GetBrowser(), view);
  });
}

TEST_F(BrowserControlTest, BeforeNavigateCancelsAndLoadEndCarriesTheStatus) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    std::vector<std::string> asked;
    control->AttachBeforeNavigate([&](const comp::NavigationRequest& request) {
      asked.push_back(request.url);
      return request.url.find("blocked") != std::string::npos;
    });
    int status = 0;
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/missing.html"), &status));
    EXPECT_EQ(status, 404);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back(), g_server->Url("/missing.html"));

    // Cancelled in a link and in a sub-frame alike; the page stays.
    RunJs(control->GetBrowser(),
          "const f = document.createElement('iframe'); f.src = '/blocked.html?frame'; document.body.appendChild(f);"
          "location.href = '/blocked.html'; 0");
    ASSERT_TRUE(PumpUntil([&] { return asked.size() >= 3; }));
    PumpFor(300ms);
    EXPECT_EQ(g_server->RequestCount("/blocked.html"), 0);
    EXPECT_EQ(control->GetURL(), g_server->Url("/missing.html"));

    // An address beyond the length limit is refused before any handler sees it, as a navigation and as a pop-up;
    // one just inside it goes through.
    int popups = 0;
    control->AttachLinkClick([&](const comp::NavigationRequest&) {
      ++popups;
      return false;
    });
    const std::size_t asked_before = asked.size();
    RunJs(control->GetBrowser(),
          "const long = '/long.html?' + 'a'.repeat(3 * 1024 * 1024); window.open(long); location.href = long; 0");
    PumpFor(500ms);
    EXPECT_EQ(asked.size(), asked_before);
    EXPECT_EQ(popups, 0);
    EXPECT_EQ(g_server->RequestCount("/long.html"), 0);
    EXPECT_EQ(control->GetURL(), g_server->Url("/missing.html"));
    RunJs(control->GetBrowser(), "window.open('/long.html?' + 'a'.repeat(1024 * 1024)); 0");
    EXPECT_TRUE(PumpUntil([&] { return popups == 1; }));
  });
}

TEST_F(BrowserControlTest, HiddenBrowserShrinksAndTheNextPositionRestoresIt) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host, {10, 20, 410, 320});
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    GtkWidget* widget = control->GetBrowserWindow();
    auto allocation = [&] {
      GtkAllocation a{};
      gtk_widget_get_allocation(widget, &a);
      return ui::Rect{a.x, a.y, a.x + a.width, a.y + a.height};
    };
    EXPECT_TRUE(PumpUntil([&] { return allocation() == ui::Rect{10, 20, 410, 320}; })) << allocation().width();

    control->SetVisible(false);
    EXPECT_TRUE(PumpUntil([&] { return allocation().width() <= 1 && allocation().height() <= 1; }));
    EXPECT_TRUE(gtk_widget_get_visible(widget));  // shrunk, not hidden

    control->SetPos({30, 40, 330, 240});  // still hidden
    EXPECT_TRUE(PumpUntil([&] { return allocation() == ui::Rect{30, 40, 330, 240}; }));
    control->SetVisible(false);
    EXPECT_TRUE(PumpUntil([&] { return allocation().width() <= 1 && allocation().height() <= 1; }));
    control->SetVisible(true);
    EXPECT_TRUE(gtk_widget_get_visible(widget));
    EXPECT_TRUE(PumpUntil([&] { return allocation() == ui::Rect{30, 40, 330, 240}; }));
  });
}

TEST_F(BrowserControlTest, DevToolsOpenInTheirOwnWindowAndCloseTwice) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    const int with_browser = comp::CefManager::Instance().browser_count() + 1;
    auto control = MakeControl(host);
    std::vector<bool> visibility;
    control->AttachDevToolsVisibilityChange([&](bool visible) { visibility.push_back(visible); });
    // Asked before the browser exists: the tools open once it does.
    EXPECT_TRUE(control->AttachDevTools());
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));

    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      if (round == 1) {
        EXPECT_TRUE(control->AttachDevTools());
      }
      GtkWindow* tools = WaitForDevToolsWindow();
      ASSERT_NE(tools, nullptr);
      int width = 0, height = 0;
      gtk_window_get_default_size(tools, &width, &height);
      EXPECT_EQ(width, 900);
      EXPECT_EQ(height, 700);
      EXPECT_TRUE(control->IsAttachedDevTools());
      // The tools count as a live browser while their window is there.
      EXPECT_EQ(comp::CefManager::Instance().browser_count(), with_browser + 1);
      EXPECT_TRUE(control->AttachDevTools());  // already open: nothing more opens
      control->DetachDevTools();
      EXPECT_FALSE(control->IsAttachedDevTools());
      EXPECT_TRUE(PumpUntil([&] { return qvtest::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
      EXPECT_EQ(comp::CefManager::Instance().browser_count(), with_browser);
    }
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, true, false}));

    // The window's own close box: the control still thinks the tools are attached; Detach only clears that.
    control->AttachDevTools();
    GtkWindow* tools = WaitForDevToolsWindow();
    ASSERT_NE(tools, nullptr);
    gtk_window_close(tools);
    ASSERT_TRUE(PumpUntil([&] { return qvtest::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
    EXPECT_TRUE(control->IsAttachedDevTools());
    control->DetachDevTools();
    EXPECT_FALSE(control->IsAttachedDevTools());
    EXPECT_EQ(visibility.back(), false);
    EXPECT_EQ(visibility.size(), 6u);

    // Tools still open when the control goes: they go with it and stop counting.
    control->AttachDevTools();
    ASSERT_NE(WaitForDevToolsWindow(), nullptr);
    qvtest::FinalizeWatch finalized;
    finalized.Watch(G_OBJECT(control->GetBrowser()), "the page's view");
    finalized.Watch(G_OBJECT(webkit_web_inspector_get_web_view(webkit_web_view_get_inspector(control->GetBrowser()))),
                    "the developer tools' view");
    control.reset();
    EXPECT_EQ(qvtest::FindToplevel(comp::DevToolsWindow::kTitle), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return comp::CefManager::Instance().browser_count() == with_browser - 1; }));
    EXPECT_TRUE(finalized.AllFinalized());
  });
}

TEST_F(BrowserControlTest, InspectorIsReachableOnlyWhileTheDevToolsAreOpen) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host, {0, 0, 400, 300});
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));

    // A page's own menu: the engine's default, without the way into the inspector; developer extras are off.
    std::vector<WebKitContextMenuAction> actions = RightClickMenuActions(*control);
    ASSERT_FALSE(actions.empty());
    EXPECT_FALSE(HasInspectElement(actions));
    EXPECT_FALSE(webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(control->GetBrowser())));

    auto open_tools = [&] {
      control->AttachDevTools();
      GtkWindow* tools = WaitForDevToolsWindow();
      if (!tools) return tools;
      // Out of the way of the clicks on the page.
      gtk_window_move(tools, 1000, 300);
      PumpUntil([&] {
        gint x = 0, y = 0;
        gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(tools)), &x, &y);
        return x >= 1000;
      });
      return tools;
    };
    ASSERT_NE(open_tools(), nullptr);
    EXPECT_TRUE(HasInspectElement(RightClickMenuActions(*control)));

    // Closed by the control, and closed by the tools' own close box: the entry goes with them.
    control->DetachDevTools();
    ASSERT_TRUE(PumpUntil([&] { return qvtest::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
    actions = RightClickMenuActions(*control);
    ASSERT_FALSE(actions.empty());
    EXPECT_FALSE(HasInspectElement(actions));

    GtkWindow* tools = open_tools();
    ASSERT_NE(tools, nullptr);
    EXPECT_TRUE(HasInspectElement(RightClickMenuActions(*control)));
    gtk_window_close(tools);
    ASSERT_TRUE(PumpUntil([&] { return qvtest::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
    EXPECT_FALSE(HasInspectElement(RightClickMenuActions(*control)));
    g_spawn_command_line_sync("xdotool key Escape", nullptr, nullptr, nullptr, nullptr);
  });
}

TEST_F(BrowserControlTest, AuthenticationRequestsAreCancelledWithoutADialog) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    int error = 0;
    std::string failed_url;
    control->AttachLoadError([&](int code, const std::string&, const std::string& url) {
      error = code;
      failed_url = url;
    });
    // The engine's own dialog would hold the load until someone answers it; cancelled, the load ends at once.
    control->LoadURL(g_server->Url("/auth.html"));
    ASSERT_TRUE(PumpUntil([&] { return error != 0; }));
    EXPECT_EQ(error, WEBKIT_NETWORK_ERROR_CANCELLED);
    EXPECT_EQ(failed_url, g_server->Url("/auth.html"));
    EXPECT_EQ(g_server->RequestCount("/auth.html"), 1);  // never retried with credentials
    // Nor is a dialog placed inside the view.
    bool dialog = false;
    gtk_container_forall(
        GTK_CONTAINER(control->GetBrowser()),
        [](GtkWidget* child, gpointer found) {
          if (std::strstr(G_OBJECT_TYPE_NAME(child), "Dialog")) *static_cast<bool*>(found) = true;
        },
        &dialog);
    EXPECT_FALSE(dialog);
  });
}

TEST_F(BrowserControlTest, AnOriginStoresUpTo20MiB) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    // The engine's per-origin limit, set from the share of the volume, is the one that refuses. Bigger first: a
    // refused write stores nothing, and a deleted entry is counted off only later.
    RunJs(control->GetBrowser(), R"JS(
      window.stored = undefined;
      (async () => { const out = [];
        for (const mb of [21, 19]) {
          try { await (await caches.open('c' + mb)).put('/blob', new Response(new Uint8Array(mb * 1024 * 1024)));
                out.push(mb + ':stored'); }
          catch (e) { out.push(mb + ':' + e.name); } }
        window.stored = out.join(' '); })();
    )JS");
    std::string stored;
    ASSERT_TRUE(PumpUntil(
        [&] { return (stored = RunJs(control->GetBrowser(), "String(window.stored)")) != "undefined"; }, 60s));
    EXPECT_EQ(stored, "21:QuotaExceededError 19:stored");
    RunJs(control->GetBrowser(), "caches.delete('c19')");
  });
}

TEST_F(BrowserControlTest, ScriptDialogsShowNoWindow) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    int windows = qvtest::VisibleToplevelCount();
    EXPECT_EQ(RunJs(control->GetBrowser(), "alert('a'); [confirm('c'), String(prompt('p', 'x'))].join('|')"),
              "false|null");
    EXPECT_EQ(qvtest::VisibleToplevelCount(), windows);
  });
}

TEST_F(BrowserControlTest, PageCallsReachFunctionsRegisteredOnTheControl) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    EXPECT_FALSE(control->RegisterCppFunc("Echo", [](const std::string&, comp::NativeCompletion) {}));  // no browser
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    ASSERT_TRUE(control->RegisterCppFunc("Echo", [](const std::string& params, comp::NativeCompletion done) {
      done(false, "{\"echo\":" + params + "}");
    }));
    WebKitWebView* view = control->GetBrowser();
    auto call = [&](const std::string& name) {
      RunJs(view, "ClientBridge.call('" + name +
                      "', {a: 1}, (e, r) => { document.title = JSON.stringify([e, r]); }); 0");
      std::string title;
      PumpUntil([&] { return (title = RunJs(view, "document.title")) != "A"; }, 10s);
      RunJs(view, "document.title = 'A'; 0");
      return title;
    };
    EXPECT_EQ(call("Echo"), R"([false,{"echo":{"a":1}}])");
    control->UnRegisterCppFunc("Echo");
    EXPECT_EQ(call("Echo"), R"([true,{"message":"Function does not exist."}])");
  });
}

TEST_F(BrowserControlTest, ReleasedWebProcessEndsByRequestAndRefreshBringsThePageBackWithItsFunctions) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    control->ReleaseWebProcess();  // no browser yet: nothing happens
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    ASSERT_TRUE(control->RegisterCppFunc("Echo", [](const std::string& params, comp::NativeCompletion done) {
      done(false, params);
    }));
    WebKitWebView* view = control->GetBrowser();
    std::vector<WebKitWebProcessTerminationReason> reasons;
    base::SignalConnection watch(
        view, g_signal_connect(view, "web-process-terminated",
                               G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer p) {
                                 static_cast<std::vector<WebKitWebProcessTerminationReason>*>(p)->push_back(reason);
                               }),
                               &reasons));
    RunJs(view, "document.title = 'changed'; 0");

    control->ReleaseWebProcess();
    ASSERT_TRUE(PumpUntil([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons, std::vector{WEBKIT_WEB_PROCESS_TERMINATED_BY_API});
    control->ReleaseWebProcess();  // already gone: no second end
    PumpFor(200ms);
    EXPECT_EQ(reasons.size(), 1u);

    // The reload starts a new web process: the page as served, its bridge and the control's function.
    bool ended = false;
    control->AttachLoadEnd([&](int) { ended = true; });
    control->Refresh();
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    control->AttachLoadEnd(nullptr);
    EXPECT_EQ(control->GetBrowser(), view);
    EXPECT_EQ(RunJs(view, "document.title"), "A");
    RunJs(view, "ClientBridge.call('Echo', {b: 2}, (e, r) => { document.title = JSON.stringify([e, r]); }); 0");
    std::string title;
    PumpUntil([&] { return (title = RunJs(view, "document.title")) != "A"; }, 10s);
    EXPECT_EQ(title, R"([false,{"b":2}])");
    EXPECT_EQ(reasons.size(), 1u);
  });
}

TEST_F(BrowserControlTest, ErrorPageTriesAgainAtOnceWhenTheNetworkComesBackButACrashedPageWaitsForThePlayer) {
  // A server of its own, so that its port can refuse first and answer later.
  qvtest::HttpsServer server;
  ASSERT_TRUE(server.ok()) << server.error();
  webkit_web_context_allow_tls_certificate_for_host(comp::CefManager::Instance().GetWebContext(), server.certificate(),
                                                    "127.0.0.1");
  server.AddRoute("/late.html", {200, "text/html", Page("Late"), {}});
  server.StopListening();
  const std::string url = server.Url("/late.html");
  GNetworkMonitor* monitor = g_network_monitor_get_default();

  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    int loads_ended = 0;
    control->AttachLoadEnd([&](int) { ++loads_ended; });
    control->LoadURL(url);
    WebKitWebView* view = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (view = control->GetBrowser()) != nullptr; }));
    // The error page on screen, and no load under way (a timed retry may have come and failed meanwhile).
    auto error_page_shown = [&](const char* kind) {
      return control->GetAttribute("page_error") == std::string("\"") + kind + "\"" &&
             !webkit_web_view_is_loading(view);
    };
    ASSERT_TRUE(PumpUntil([&] { return error_page_shown("unreachable"); }));
    EXPECT_EQ(server.RequestCount("/late.html"), 0);

    // The server answers again and the desktop says so: the page loads at once. No main-loop turn passes between
    // the signal and the check, so it is the signal's load and not the timed retry's.
    ASSERT_TRUE(server.Listen()) << server.error();
    g_signal_emit_by_name(monitor, "network-changed", TRUE);
    EXPECT_TRUE(webkit_web_view_is_loading(view));
    ASSERT_TRUE(PumpUntil([&] { return !control->page_error() && RunJs(view, "document.title") == "Late"; }));
    EXPECT_EQ(server.RequestCount("/late.html"), 1);

    // The web process dies twice in a row: one reload, then the crash page, which waits for the player.
    int ended = loads_ended;
    ASSERT_GT(KillWebProcesses(), 0);
    ASSERT_TRUE(PumpUntil([&] { return loads_ended > ended && RunJs(view, "document.title") == "Late"; }));
    ASSERT_GT(KillWebProcesses(), 0);
    ASSERT_TRUE(PumpUntil([&] { return error_page_shown("crashed"); }));
    const int requests = server.RequestCount("/late.html");
    g_signal_emit_by_name(monitor, "network-changed", TRUE);
    EXPECT_FALSE(webkit_web_view_is_loading(view));
    PumpFor(500ms);
    EXPECT_TRUE(error_page_shown("crashed"));
    EXPECT_EQ(server.RequestCount("/late.html"), requests);
    control->AttachLoadEnd(nullptr);
  });
}

TEST_F(BrowserControlTest, APageIsReadyOnceItsDocumentIsParsedOrAtTheTimeOutThoughItsLoadNeverEnds) {
  g_server->AddRoute("/never", {200, "text/html", "", {}, true});
  g_server->AddRoute("/stalled-image.html", {200, "text/html", Page("I", "<img src='/never'><p>shown</p>"), {}});
  // The parser waits for the script, so the document is never parsed: only the time-out shows the page.
  g_server->AddRoute("/stalled-script.html",
                     {200, "text/html", Page("S", "<p>top</p><script src='/never'></script>"), {}});
  struct Case {
    const char* path;
    std::chrono::milliseconds timeout;
    std::vector<std::string> events;  // in order, within 15 s
  };
  const Case cases[] = {
      {"/a.html", std::chrono::seconds(30), {"ready", "end"}},
      // Well before the 30 s time-out.
      {"/stalled-image.html", std::chrono::seconds(30), {"ready"}},
      {"/stalled-script.html", std::chrono::milliseconds(1500), {"ready"}},
  };
  qvtest::RunOnUiThread([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.path);
      qvtest::TestWindowHost host;
      auto control = MakeControl(host);
      control->SetLoadTimeout(c.timeout);
      std::vector<std::string> events;
      control->AttachPageReady([&] { events.push_back("ready"); });
      control->AttachLoadEnd([&](int) { events.push_back("end"); });
      control->LoadURL(g_server->Url(c.path));
      EXPECT_TRUE(PumpUntil([&] { return events.size() >= c.events.size(); }));
      PumpFor(300ms);  // nothing more comes
      EXPECT_EQ(events, c.events);
      EXPECT_FALSE(control->page_error()) << "the page as it is, not the error page";
      control->AttachPageReady(nullptr);
      control->AttachLoadEnd(nullptr);
    }
  });
}

TEST_F(BrowserControlTest, DownloadsRunOnlyWhenTheBeforeDownloadEventContinuesThem) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    bool canceled = false;
    bool complete = false;
    control->AttachDownloadUpdated([&](comp::Browser*, const comp::DownloadItem& item, auto) {
      canceled = canceled || item.is_canceled();
      complete = complete || item.is_complete();
    });

    // Nothing attached to before-download: the engine does not continue it.
    RunJs(control->GetBrowser(), "location.href = '/file.bin'; 0");
    ASSERT_TRUE(PumpUntil([&] { return canceled; }));
    EXPECT_FALSE(complete);

    qvtest::TempDir dir("qv-download");
    std::string folder = dir.Path() + "/";
    std::string suggested;
    control->AttachBeforeDownload([&](comp::Browser*, const comp::DownloadItem&, const std::string& name,
                                      std::shared_ptr<comp::BeforeDownloadCallback> callback) {
      suggested = name;
      callback->Continue(folder);
    });
    canceled = false;
    RunJs(control->GetBrowser(), "location.href = '/file.bin'; 0");
    ASSERT_TRUE(PumpUntil([&] { return complete || canceled; }));
    EXPECT_TRUE(complete);
    // The server's name is cut to its last part: the file lands inside the chosen folder.
    gchar* contents = nullptr;
    ASSERT_TRUE(g_file_get_contents((folder + "file.bin").c_str(), &contents, nullptr, nullptr)) << suggested;
    base::GCharPtr owned(contents);
    EXPECT_STREQ(contents, "0123456789");
    EXPECT_EQ(control->GetURL(), g_server->Url("/a.html"));
  });
}

TEST_F(BrowserControlTest, FileDialogEventAnswersThePage) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    qvtest::TempDir dir("qv-upload");
    const std::string file = dir.Write("chosen.txt", "x");
    comp::FileDialogParams seen;
    control->AttachFileDialog([&](const comp::FileDialogParams& params, std::shared_ptr<comp::FileDialogCallback> cb) {
      seen = params;
      cb->Continue(0, {file});
      return true;
    });
    int windows = qvtest::VisibleToplevelCount();
    RunJs(control->GetBrowser(),
          "const i = document.createElement('input'); i.type = 'file'; i.accept = 'text/plain'; i.multiple = true;"
          "i.onchange = () => { document.title = i.files[0].name; }; document.body.appendChild(i); i.click(); 0");
    EXPECT_TRUE(PumpUntil([&] { return RunJs(control->GetBrowser(), "document.title") == "chosen.txt"; }));
    EXPECT_EQ(seen.mode, comp::FileDialogMode::kOpenMultiple);
    EXPECT_EQ(seen.accept_filters, std::vector<std::string>{"text/plain"});
    EXPECT_EQ(qvtest::VisibleToplevelCount(), windows);
  });
}

TEST_F(BrowserControlTest, ContextMenuCanBeReplacedAndItsCommandsReachTheControl) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host, {0, 0, 400, 300});
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    comp::ContextMenuParams seen;
    base::GObjectPtr<GAction> command;
    control->AttachBeforeContextMenu([&](const comp::ContextMenuParams& params, WebKitContextMenu* model) {
      seen = params;
      webkit_context_menu_remove_all(model);
      comp::BrowserHandler::AppendContextMenuCommand(model, "Only", 42);
      command = base::GObjectPtr<GAction>::Retain(
          webkit_context_menu_item_get_gaction(webkit_context_menu_last(model)));
    });
    std::vector<int> commands;
    control->AttachContextMenuCommand([&](const comp::ContextMenuParams& params, int id, int) {
      commands.push_back(id);
      EXPECT_TRUE(params.IsPageOrFrame());
      return true;
    });

    // A real right click on the page.
    gint x = 0, y = 0;
    gdk_window_get_origin(gtk_widget_get_window(control->GetBrowserWindow()), &x, &y);
    std::string cmd = "xdotool mousemove " + std::to_string(x + 200) + " " + std::to_string(y + 150) + " click 3";
    ASSERT_TRUE(g_spawn_command_line_sync(cmd.c_str(), nullptr, nullptr, nullptr, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return command.get() != nullptr; }));
    EXPECT_TRUE(seen.IsPageOrFrame());
    g_action_activate(command.get(), nullptr);  // what choosing the item does
    EXPECT_EQ(commands, std::vector<int>{42});
    g_spawn_command_line_sync("xdotool key Escape", nullptr, nullptr, nullptr, nullptr);
  });
}

TEST_F(BrowserControlTest, DestroyedWhileCreatingDeliversNoEvents) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    int count_before = comp::CefManager::Instance().browser_count();
    int events = 0;
    auto control = MakeControl(host);
    control->AttachAfterCreated([&](comp::Browser*) { ++events; });
    control->AttachLoadStart([&] { ++events; });
    control->AttachLoadEnd([&](int) { ++events; });
    control->AttachUrlChange([&](const std::string&) { ++events; });
    control->AttachBeforeClose([&](comp::Browser*) { ++events; });
    control->LoadURL(g_server->Url("/c.html"));
    control->AttachDevTools();
    control.reset();
    PumpFor(1000ms);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(g_server->RequestCount("/c.html"), 0);
    EXPECT_EQ(comp::CefManager::Instance().browser_count(), count_before);
    EXPECT_EQ(qvtest::FindToplevel(comp::DevToolsWindow::kTitle), nullptr);
  });
}

TEST_F(BrowserControlTest, HostWindowDestroyedFirstStillClosesTheBrowser) {
  qvtest::RunOnUiThread([&] {
    int count_before = comp::CefManager::Instance().browser_count();
    auto host = std::make_unique<qvtest::TestWindowHost>();
    auto control = MakeControl(*host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    host->DestroyNativeWindow();  // takes the browser widget with it
    EXPECT_TRUE(PumpUntil([&] { return comp::CefManager::Instance().browser_count() == count_before; }));
    EXPECT_EQ(control->GetBrowser(), nullptr);
    control->LoadURL(g_server->Url("/b.html"));  // no browser any more: waits, does not crash
    control.reset();
    host.reset();
  });
}

TEST_F(BrowserControlTest, PagesThatWereFullScreenCloseWithoutTakingTheProgramDown) {
  // The engine crashed the UI process on closing any view whose page had been full screen, in it or long after.
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    const int count_before = comp::CefManager::Instance().browser_count();
    for (int round = 0; round < 6; ++round) {
      auto control = MakeControl(host);
      std::vector<bool> changes;
      // As the game window answers: it makes its window full screen itself.
      control->AttachFullscreenChange([&](bool fullscreen) {
        changes.push_back(fullscreen);
        return true;
      });
      ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
      RunJs(control->GetBrowser(), "document.documentElement.requestFullscreen(); 1");
      ASSERT_TRUE(PumpUntil([&] { return RunJs(control->GetBrowser(), "!!document.fullscreenElement") == "true"; }));
      EXPECT_EQ(changes, std::vector<bool>{true});
      if (round % 3 == 1) control->ExitPageFullscreen();  // closed while the exit is under way
      if (round % 3 == 2) {
        control->ExitPageFullscreen();
        ASSERT_TRUE(PumpUntil([&] { return changes.size() == 2; }));
        EXPECT_FALSE(changes.back());
      }
      control.reset();
      PumpFor(300ms);
    }
    EXPECT_TRUE(PumpUntil([&] { return comp::CefManager::Instance().browser_count() == count_before; }));
  });
}

TEST_F(BrowserControlTest, ZoomShrinksTheCssViewportForEveryPage) {
  qvtest::RunOnUiThread([&] {
    qvtest::TestWindowHost host;
    auto control = MakeControl(host);
    control->SetZoomPercent(200);  // before the browser exists
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    EXPECT_EQ(RunJs(control->GetBrowser(), "innerWidth"), "320");
    control->SetZoomPercent(50);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/b.html")));
    EXPECT_EQ(RunJs(control->GetBrowser(), "innerWidth"), "1280");
  });
}

}  // namespace
