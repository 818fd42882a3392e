// The browser control with the real engine, in a real window under Xvfb, against a local HTTPS server.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/cef_manager.h"
#include "browser/cef_native_control.h"
#include "browser/devtools_window.h"
#include "tests/browser/browser_harness.h"
#include "tests/support/https_server.h"

namespace {

using qv_test::RunFor;
using qv_test::RunJs;
using qv_test::RunUntil;

qv_test::HttpsServer* g_server = nullptr;

std::string Page(const std::string& title, const std::string& body = "") {
  return "<!doctype html><html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

class BrowserControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(qv_test::StartEngineOnce());
    g_server = new qv_test::HttpsServer();
    ASSERT_TRUE(g_server->ok()) << g_server->error();
    // The test pages' host is the one whose frames get ClientBridge.
    comp::CefManager::Instance().SetBridgeHosts({"127.0.0.1:" + std::to_string(g_server->port())});
    // Trusted for 127.0.0.1 only; certificate checks stay on for everything else.
    webkit_web_context_allow_tls_certificate_for_host(comp::CefManager::Instance().GetWebContext(),
                                                      g_server->certificate(), "127.0.0.1");
    g_server->AddRoute("/a.html", {200, "text/html", Page("A"), {}});
    g_server->AddRoute("/b.html", {200, "text/html", Page("B"), {}});
    g_server->AddRoute("/c.html", {200, "text/html", Page("C"), {}});
    g_server->AddRoute("/missing.html", {404, "text/html", Page("Missing"), {}});
    g_server->AddRoute("/blocked.html", {200, "text/html", Page("Blocked"), {}});
    g_server->AddRoute("/target.html", {200, "text/html", Page("Target"), {}});
    g_server->AddRoute("/unseen.html", {200, "text/html", Page("Unseen"), {}});
    g_server->AddRoute("/file.bin", {200, "application/octet-stream", "0123456789",
                                     {{"Content-Disposition", "attachment; filename=\"../file.bin\""}}});
    g_server->AddRoute("/popup.html", {200, "text/html",
                                       Page("Popup", "<a id='blank' href='/target.html' target='_blank'>x</a>"), {}});
  }
  static void TearDownTestSuite() {
    delete g_server;
    g_server = nullptr;
    comp::CefManager::Instance().Shutdown();
    RunFor(200);  // lets the engine's last sources finish with the context gone
  }

  // A control placed in its own test window and initialised, as a window's control factory would.
  std::unique_ptr<comp::CefNativeControl> MakeControl(qv_test::TestWindowHost& host, ui::Rect rect = {0, 0, 640, 480}) {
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
    bool ok = RunUntil([&] { return ended && control.GetURL() == url; });
    control.AttachLoadEnd(nullptr);
    return ok;
  }
};

TEST_F(BrowserControlTest, LoadsQueuedBeforeCreationRunInOrderAndTheBrowserIsCounted) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
    ASSERT_TRUE(RunUntil([&] { return !statuses.empty() && control->GetURL() == g_server->Url("/b.html"); }));
    EXPECT_EQ(comp::CefManager::Instance().browser_count(), count_before + 1);
    ASSERT_FALSE(main_urls.empty());
    EXPECT_EQ(main_urls.back(), g_server->Url("/b.html"));
    EXPECT_EQ(statuses.back(), 200);
    EXPECT_EQ(RunJs(control->GetBrowser(), "document.title"), "B");

    gpointer view = control->GetBrowser();
    g_object_add_weak_pointer(G_OBJECT(view), &view);
    control.reset();
    // The close is reported in a posted step, which lowers the count again; then nothing holds the view.
    EXPECT_TRUE(RunUntil([&] { return comp::CefManager::Instance().browser_count() == count_before; }));
    EXPECT_TRUE(RunUntil([&] { return view == nullptr; }));
    if (view) g_object_remove_weak_pointer(G_OBJECT(view), &view);
  });
}

TEST_F(BrowserControlTest, MainUrlChangeIgnoresFragmentsAndStartsFromEmpty) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
    ASSERT_TRUE(RunUntil([&] { return control->GetURL() == a + "#1"; }));
    RunJs(control->GetBrowser(), "location.hash = '2'; 0");
    ASSERT_TRUE(RunUntil([&] { return control->GetURL() == a + "#2"; }));
    EXPECT_EQ(main_changes.size(), 1u);  // same document
    EXPECT_EQ(url_changes.back(), a + "#2");

    std::string b = g_server->Url("/b.html");
    ASSERT_TRUE(LoadAndWait(*control, b));
    ASSERT_EQ(main_changes.size(), 2u);
    EXPECT_EQ(main_changes[1], std::make_pair(a + "#2", b));
  });
}

TEST_F(BrowserControlTest, PopupsNeverOpenWindowsAndGoThroughLinkClick) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
    auto control = MakeControl(host);
    std::vector<std::string> clicks;
    bool open_it = false;
    control->AttachLinkClick([&](const std::string& url) {
      clicks.push_back(url);
      return open_it;
    });
    std::string page = g_server->Url("/popup.html");
    ASSERT_TRUE(LoadAndWait(*control, page));
    int windows = qv_test::VisibleToplevelCount();
    WebKitWebView* view = control->GetBrowser();

    // An empty target: nothing is asked, nothing opens, the page stays.
    EXPECT_EQ(RunJs(view, "String(window.open(''))"), "null");
    EXPECT_TRUE(clicks.empty());

    // Answered false: the page stays and nothing is loaded.
    EXPECT_EQ(RunJs(view, "String(window.open('/unseen.html'))"), "null");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], g_server->Url("/unseen.html"));
    RunJs(view, "document.getElementById('blank').click(); 0");  // a target=_blank link
    ASSERT_TRUE(RunUntil([&] { return clicks.size() == 2; }));
    EXPECT_EQ(clicks[1], g_server->Url("/target.html"));
    RunFor(300);
    EXPECT_EQ(control->GetURL(), page);
    EXPECT_EQ(g_server->RequestCount("/unseen.html"), 0);
    EXPECT_EQ(g_server->RequestCount("/target.html"), 0);

    // Answered true: the target replaces the page in this browser.
    open_it = true;
    bool ended = false;
    control->AttachLoadEnd([&](int) { ended = true; });
    RunJs(view, "window.open('/target.html'); 0");
    ASSERT_TRUE(RunUntil([&] { return ended && control->GetURL() == g_server->Url("/target.html"); }));
    EXPECT_EQ(RunJs(view, "document.title"), "Target");
    EXPECT_EQ(qv_test::VisibleToplevelCount(), windows);
    EXPECT_EQ(control->GetBrowser(), view);
  });
}

TEST_F(BrowserControlTest, BeforeNavigateCancelsAndLoadEndCarriesTheStatus) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
    auto control = MakeControl(host);
    std::vector<std::string> asked;
    control->AttachBeforeNavigate([&](comp::Browser*, const comp::FrameInfo&, const comp::NavigationRequest& request,
                                      bool) {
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
    ASSERT_TRUE(RunUntil([&] { return asked.size() >= 3; }));
    RunFor(300);
    EXPECT_EQ(g_server->RequestCount("/blocked.html"), 0);
    EXPECT_EQ(control->GetURL(), g_server->Url("/missing.html"));
  });
}

TEST_F(BrowserControlTest, HiddenBrowserShrinksAndTheNextPositionRestoresIt) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
    auto control = MakeControl(host, {10, 20, 410, 320});
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    GtkWidget* widget = control->GetBrowserWindow();
    auto allocation = [&] {
      GtkAllocation a{};
      gtk_widget_get_allocation(widget, &a);
      return ui::Rect{a.x, a.y, a.x + a.width, a.y + a.height};
    };
    EXPECT_TRUE(RunUntil([&] { return allocation() == ui::Rect{10, 20, 410, 320}; })) << allocation().width();

    control->SetVisible(false);
    EXPECT_TRUE(RunUntil([&] { return allocation().width() <= 1 && allocation().height() <= 1; }));
    EXPECT_TRUE(gtk_widget_get_visible(widget));  // shrunk, not hidden

    control->SetPos({30, 40, 330, 240});  // still hidden
    EXPECT_TRUE(RunUntil([&] { return allocation() == ui::Rect{30, 40, 330, 240}; }));
    control->SetVisible(false);
    EXPECT_TRUE(RunUntil([&] { return allocation().width() <= 1 && allocation().height() <= 1; }));
    control->SetVisible(true);
    EXPECT_TRUE(gtk_widget_get_visible(widget));
    EXPECT_TRUE(RunUntil([&] { return allocation() == ui::Rect{30, 40, 330, 240}; }));
  });
}

TEST_F(BrowserControlTest, DevToolsOpenInTheirOwnWindowAndCloseTwice) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
      GtkWindow* tools = nullptr;
      ASSERT_TRUE(RunUntil([&] { return (tools = qv_test::FindToplevel(comp::DevToolsWindow::kTitle)) != nullptr; }));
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
      EXPECT_TRUE(RunUntil([&] { return qv_test::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
      EXPECT_EQ(comp::CefManager::Instance().browser_count(), with_browser);
    }
    EXPECT_EQ(visibility, (std::vector<bool>{true, false, true, false}));

    // The window's own close box: the control still thinks the tools are attached; Detach only clears that.
    control->AttachDevTools();
    GtkWindow* tools = nullptr;
    ASSERT_TRUE(RunUntil([&] { return (tools = qv_test::FindToplevel(comp::DevToolsWindow::kTitle)) != nullptr; }));
    gtk_window_close(tools);
    ASSERT_TRUE(RunUntil([&] { return qv_test::FindToplevel(comp::DevToolsWindow::kTitle) == nullptr; }));
    EXPECT_TRUE(control->IsAttachedDevTools());
    control->DetachDevTools();
    EXPECT_FALSE(control->IsAttachedDevTools());
    EXPECT_EQ(visibility.back(), false);
    EXPECT_EQ(visibility.size(), 6u);

    // Tools still open when the control goes: they go with it and stop counting.
    control->AttachDevTools();
    ASSERT_TRUE(RunUntil([&] { return qv_test::FindToplevel(comp::DevToolsWindow::kTitle) != nullptr; }));
    gpointer tools_view = webkit_web_inspector_get_web_view(webkit_web_view_get_inspector(control->GetBrowser()));
    ASSERT_NE(tools_view, nullptr);
    g_object_add_weak_pointer(G_OBJECT(tools_view), &tools_view);
    control.reset();
    EXPECT_EQ(qv_test::FindToplevel(comp::DevToolsWindow::kTitle), nullptr);
    EXPECT_TRUE(RunUntil([&] { return comp::CefManager::Instance().browser_count() == with_browser - 1; }));
    EXPECT_TRUE(RunUntil([&] { return tools_view == nullptr; }));  // the tools' own view is freed too
    if (tools_view) g_object_remove_weak_pointer(G_OBJECT(tools_view), &tools_view);
  });
}

TEST_F(BrowserControlTest, ScriptDialogsShowNoWindow) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    int windows = qv_test::VisibleToplevelCount();
    EXPECT_EQ(RunJs(control->GetBrowser(), "alert('a'); [confirm('c'), String(prompt('p', 'x'))].join('|')"),
              "false|null");
    EXPECT_EQ(qv_test::VisibleToplevelCount(), windows);
  });
}

TEST_F(BrowserControlTest, PageCallsReachFunctionsRegisteredOnTheControl) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
      RunUntil([&] { return (title = RunJs(view, "document.title")) != "A"; }, 10000);
      RunJs(view, "document.title = 'A'; 0");
      return title;
    };
    EXPECT_EQ(call("Echo"), R"([false,{"echo":{"a":1}}])");
    control->UnRegisterCppFunc("Echo");
    EXPECT_EQ(call("Echo"), R"([true,{"message":"Function does not exist."}])");
  });
}

TEST_F(BrowserControlTest, DownloadsRunOnlyWhenTheBeforeDownloadEventContinuesThem) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
    ASSERT_TRUE(RunUntil([&] { return canceled; }));
    EXPECT_FALSE(complete);

    base::GCharPtr dir(g_dir_make_tmp("qv-download-XXXXXX", nullptr));
    std::string folder = std::string(dir.get()) + "/";
    std::string suggested;
    control->AttachBeforeDownload([&](comp::Browser*, const comp::DownloadItem&, const std::string& name,
                                      std::shared_ptr<comp::BeforeDownloadCallback> callback) {
      suggested = name;
      callback->Continue(folder);
    });
    canceled = false;
    RunJs(control->GetBrowser(), "location.href = '/file.bin'; 0");
    ASSERT_TRUE(RunUntil([&] { return complete || canceled; }));
    EXPECT_TRUE(complete);
    // The server's name is cut to its last part: the file lands inside the chosen folder.
    gchar* contents = nullptr;
    ASSERT_TRUE(g_file_get_contents((folder + "file.bin").c_str(), &contents, nullptr, nullptr)) << suggested;
    base::GCharPtr owned(contents);
    EXPECT_STREQ(contents, "0123456789");
    g_remove((folder + "file.bin").c_str());
    g_rmdir(dir.get());
    EXPECT_EQ(control->GetURL(), g_server->Url("/a.html"));
  });
}

TEST_F(BrowserControlTest, FileDialogEventAnswersThePage) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
    auto control = MakeControl(host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    base::GCharPtr dir(g_dir_make_tmp("qv-upload-XXXXXX", nullptr));
    std::string file = std::string(dir.get()) + "/chosen.txt";
    ASSERT_TRUE(g_file_set_contents(file.c_str(), "x", 1, nullptr));
    comp::FileDialogParams seen;
    control->AttachFileDialog([&](const comp::FileDialogParams& params, std::shared_ptr<comp::FileDialogCallback> cb) {
      seen = params;
      cb->Continue(0, {file});
      return true;
    });
    int windows = qv_test::VisibleToplevelCount();
    RunJs(control->GetBrowser(),
          "const i = document.createElement('input'); i.type = 'file'; i.accept = 'text/plain'; i.multiple = true;"
          "i.onchange = () => { document.title = i.files[0].name; }; document.body.appendChild(i); i.click(); 0");
    EXPECT_TRUE(RunUntil([&] { return RunJs(control->GetBrowser(), "document.title") == "chosen.txt"; }));
    EXPECT_EQ(seen.mode, comp::FileDialogMode::kOpenMultiple);
    EXPECT_EQ(seen.accept_filters, std::vector<std::string>{"text/plain"});
    EXPECT_EQ(qv_test::VisibleToplevelCount(), windows);
    g_remove(file.c_str());
    g_rmdir(dir.get());
  });
}

TEST_F(BrowserControlTest, ContextMenuCanBeReplacedAndItsCommandsReachTheControl) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
    ASSERT_TRUE(RunUntil([&] { return command.get() != nullptr; }));
    EXPECT_TRUE(seen.IsPageOrFrame());
    g_action_activate(command.get(), nullptr);  // what choosing the item does
    EXPECT_EQ(commands, std::vector<int>{42});
    g_spawn_command_line_sync("xdotool key Escape", nullptr, nullptr, nullptr, nullptr);
  });
}

TEST_F(BrowserControlTest, DestroyedWhileCreatingDeliversNoEvents) {
  qv_test::RunOnUiThread([&] {
    qv_test::TestWindowHost host;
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
    RunFor(1000);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(g_server->RequestCount("/c.html"), 0);
    EXPECT_EQ(comp::CefManager::Instance().browser_count(), count_before);
    EXPECT_EQ(qv_test::FindToplevel(comp::DevToolsWindow::kTitle), nullptr);
  });
}

TEST_F(BrowserControlTest, HostWindowDestroyedFirstStillClosesTheBrowser) {
  qv_test::RunOnUiThread([&] {
    int count_before = comp::CefManager::Instance().browser_count();
    auto host = std::make_unique<qv_test::TestWindowHost>();
    auto control = MakeControl(*host);
    ASSERT_TRUE(LoadAndWait(*control, g_server->Url("/a.html")));
    host->DestroyNativeWindow();  // takes the browser widget with it
    EXPECT_TRUE(RunUntil([&] { return comp::CefManager::Instance().browser_count() == count_before; }));
    EXPECT_EQ(control->GetBrowser(), nullptr);
    control->LoadURL(g_server->Url("/b.html"));  // no browser any more: waits, does not crash
    control.reset();
    host.reset();
  });
}

}  // namespace
