// The start, login and game windows' rules without a display or an engine: the shipped skins built headlessly,
// a browser view the test drives ("the load ends", "the page navigates to ...?m=game"), windows that record what
// the rules did, and a real UI loop for the messages between the windows.
#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/thread_manager.h"
#include "browser/browser_view.h"
#include "forms/rules/game_rules.h"
#include "forms/rules/login_rules.h"
#include "forms/rules/routing_policy.h"
#include "forms/rules/start_rules.h"
#include "forms/rules/window_constants.h"
#include "forms/rules/zoom_memory.h"
#include "skin/controls/label.h"
#include "skin/core/element_registry.h"
#include "skin/core/global_manager.h"
#include "skin/core/headless_host.h"
#include "tests/support/temp_dir.h"
#include "tests/support/ui_loop.h"

namespace forms {
namespace {

// Stands in for the browser control: the skin's "CefControl" element, recording every call.
class FakeBrowser : public ui::Control, public comp::BrowserView {
 public:
  std::string GetType() const override { return "CefControl"; }
  ui::Control* GetViewControl() override { return this; }

  void LoadURL(const std::string& url) override { loads.push_back(url); }
  void GoBack() override { ++backs; }
  void GoForward() override { ++forwards; }
  void Refresh() override { ++refreshes; }
  void SetAudioMuted(bool value) override { muted = value; }
  void ReleaseWebProcess() override { ++releases; }
  void SetHomeAddress(const std::string& url) override { home = url; }
  void KeepAddressOffDisk(const std::string& url) override { off_disk = url; }
  void AllowBridgeFor(const std::string& address) override { bridge_for.push_back(address); }
  void SetPointerLockAllowed(bool allowed) override { pointer_lock_allowed = allowed; }
  void SetZoomPercent(int percent) override { zoom = percent; }
  void ReleasePointerLockOrFullscreen() override { escapes.push_back("lock-or-fullscreen"); }
  void ExitPageFullscreen() override { escapes.push_back("fullscreen"); }
  bool AttachDevTools(ui::Control*) override { return devtools = true; }
  void DetachDevTools() override { devtools = false; }
  bool IsAttachedDevTools() const override { return devtools; }
  bool RegisterCppFunc(const std::string& name, comp::NativeFunction function, bool replace) override {
    if (functions.count(name) && !replace) return false;
    functions[name] = std::move(function);
    return true;
  }
  void AttachLoadEnd(comp::OnLoadEndEvent cb) override { load_end = std::move(cb); }
  void AttachPageReady(comp::OnPageReadyEvent cb) override { page_ready = std::move(cb); }
  void AttachSubFrameLoadEnd(comp::OnSubFrameLoadEndEvent cb) override { sub_frame_load_end = std::move(cb); }
  void AttachBeforeNavigate(comp::OnBeforeNavigateEvent cb) override { before_navigate = std::move(cb); }
  void AttachLinkClick(comp::OnLinkClickEvent cb) override { link_click = std::move(cb); }
  void AttachFullscreenChange(comp::OnFullscreenChangeEvent cb) override { fullscreen_change = std::move(cb); }
  void AttachZoomWheel(comp::OnZoomWheelEvent cb) override { zoom_wheel = std::move(cb); }

  // What the engine would raise.
  void EndLoad(int status = 200) {
    ASSERT_TRUE(load_end);
    load_end(status);
  }
  // The login page, where every navigation and pop-up starts unless the test names another document.
  static constexpr char kLoginPage[] = "https://platform.test/game/s/wdAccess/?name=tavq";

  void EndSubFrameLoad() {
    ASSERT_TRUE(sub_frame_load_end);
    sub_frame_load_end();
  }
  // True: the navigation is cancelled.
  bool Navigate(const std::string& url, bool user_gesture = false, const std::string& initiator = kLoginPage) {
    comp::NavigationRequest request;
    request.url = url;
    request.user_gesture = user_gesture;
    request.initiator = initiator;
    return before_navigate && before_navigate(request);
  }
  // True: the pop-up's address is loaded in place.
  bool Popup(const std::string& url, bool user_gesture = true, const std::string& initiator = kLoginPage) {
    comp::NavigationRequest popup;
    popup.url = url;
    popup.user_gesture = user_gesture;
    popup.initiator = initiator;
    return link_click && link_click(popup);
  }
  // The page calls a native function; the reply, or nothing when no function has that name.
  std::optional<std::pair<bool, std::string>> CallNative(const std::string& name, const std::string& params) {
    auto it = functions.find(name);
    if (it == functions.end()) return std::nullopt;
    std::optional<std::pair<bool, std::string>> reply;
    it->second(params, [&reply](bool error, const std::string& result) { reply = {error, result}; });
    return reply;
  }

  std::vector<std::string> loads;
  int backs = 0, forwards = 0, refreshes = 0, releases = 0;
  std::optional<bool> muted;
  std::string home;
  std::string off_disk;
  std::vector<std::string> bridge_for;
  bool pointer_lock_allowed = false;
  int zoom = 100;
  std::vector<std::string> escapes;  // what the page was asked to leave
  bool devtools = false;
  std::map<std::string, comp::NativeFunction> functions;
  comp::OnLoadEndEvent load_end;
  comp::OnPageReadyEvent page_ready;
  comp::OnSubFrameLoadEndEvent sub_frame_load_end;
  comp::OnBeforeNavigateEvent before_navigate;
  comp::OnLinkClickEvent link_click;
  comp::OnFullscreenChangeEvent fullscreen_change;
  comp::OnZoomWheelEvent zoom_wheel;
};

// A window of the skin `file`, built headlessly; records what the rules asked of the native window.
class FakeWindow : public FormWindow {
 public:
  FakeWindow(const std::string& file, ui::Rect pos, bool visible) : pos(pos), visible(visible) {
    EXPECT_TRUE(host.LoadSkin(file, "cef")) << file;
    host.Layout({pos.width(), pos.height()});
  }

  void Show(bool show, bool activate) override {
    visible = show;
    active = show && activate;
  }
  bool IsVisible() const override { return visible; }
  ui::Rect GetPos() const override { return pos; }
  void SetPos(const ui::Rect& rect) override { pos = rect; }
  void Close(int result) override { closed = result; }
  void Maximize() override { maximized = true; }
  bool IsMaximized() const override { return maximized; }
  void SetFullscreen(bool value) override { fullscreen_requests.push_back(value); }
  void CenterWindow() override { centered = true; }
  void SetTitle(const std::string& text) override { title = text; }
  ui::Control* GetRoot() const override { return host.root(); }
  ui::Control* FindControl(const std::string& name) const override { return host.FindControl(name); }
  void SetFocusControl(ui::Control* control) override { host.SetFocusControl(control); }
  std::function<void()> ShowToast(const std::string& text, int slot, std::function<void()> closed_later) override {
    EXPECT_TRUE(visible) << "a toast over a hidden window";
    toasts.push_back(text);
    toast_slots.push_back(slot);
    toast_open.push_back(true);
    toast_closed.push_back(std::move(closed_later));
    return [this, index = toasts.size() - 1]() { toast_open[index] = false; };
  }
  std::size_t open_toasts() const { return std::count(toast_open.begin(), toast_open.end(), true); }

  FakeBrowser* browser() const { return dynamic_cast<FakeBrowser*>(host.FindControl("cef_control")); }
  // A click on a control of the skin, as the input router delivers it.
  void Click(const std::string& name) {
    ui::Control* control = host.FindControl(name);
    ASSERT_NE(control, nullptr) << name;
    ui::EventArgs args;
    args.type = ui::EventType::kClick;
    control->HandleEvent(args);
  }

  ui::HeadlessHost host;
  ui::Rect pos;
  bool visible;
  bool active = false;
  bool maximized = false;
  std::vector<bool> fullscreen_requests;
  bool centered = false;
  std::optional<int> closed;
  std::string title;
  std::vector<std::string> toasts;
  std::vector<int> toast_slots;
  std::vector<bool> toast_open;
  std::vector<std::function<void()>> toast_closed;
};

class FakeServices : public AppServices {
 public:
  void Quit() override { ++quits; }
  void QuitWhenBrowsersClosed() override { ++quit_requests; }
  void SetBridgeHosts(const std::vector<std::string>& hosts) override { bridge_hosts = hosts; }
  void TrustCertificateForHosts(const std::string& pem_file, const std::vector<std::string>& hosts) override {
    trusted = {pem_file, hosts};
  }
  void OpenInSystemBrowser(const std::string& url) override { opened.push_back(url); }
  void WriteLogLine(const std::string& line) override { log.push_back(line); }
  bool DataKeptInMemory() const override { return data_in_memory; }
  ZoomMemory* GameZoomMemory() override { return zoom_memory.get(); }

  std::unique_ptr<ZoomMemory> zoom_memory;
  int quits = 0;
  int quit_requests = 0;
  std::vector<std::string> bridge_hosts;
  bool data_in_memory = false;
  std::optional<std::pair<std::string, std::vector<std::string>>> trusted;
  std::vector<std::string> opened;
  std::vector<std::string> log;
};

struct LoginForm {
  LoginForm(AppServices& services, StartWindowHandle start, const PlayerIdentity& identity, const std::string& address,
            const HostSettings& hosts)
      : window("cef.xml", {0, 0, 440, 340}, true),
        rules(window, services, std::move(start), identity, address, hosts) {}
  FakeWindow window;
  LoginRules rules;
};

struct GameForm {
  GameForm(AppServices& services, StartWindowHandle start, const std::string& address)
      : window("game.xml", {0, 0, 1280, 760}, false), rules(window, services, std::move(start), address) {}
  FakeWindow window;
  GameRules rules;
};

// The start window's rules with a fake of the engine's windows: the windows it makes are built headlessly, and their
// rules' Init runs as the GTK window's creation runs it.
class Client : public EngineWindows {
 public:
  Client()
      : start_window("basic.xml", {100, 50, 1060, 650}, false),
        start(start_window, fake_services, [this]() -> EngineWindows* {
          ++engine_loads;
          return engine_available ? this : nullptr;
        }) {}

  AppServices& services() override { return fake_services; }
  LoginRules* MakeLoginWindow(FormWindow& owner, const PlayerIdentity& identity, const std::string& address,
                              const HostSettings& hosts, StartWindowHandle handle) override {
    EXPECT_EQ(&owner, &start_window);
    bridge_hosts_at_login = fake_services.bridge_hosts;
    logins.push_back(std::make_unique<LoginForm>(fake_services, std::move(handle), identity, address, hosts));
    logins.back()->rules.Init();
    return &logins.back()->rules;
  }
  GameRules* MakeGameWindow(const std::string& address, StartWindowHandle handle) override {
    if (fail_game_windows) return nullptr;
    games.push_back(std::make_unique<GameForm>(fake_services, std::move(handle), address));
    games.back()->rules.Init();
    return &games.back()->rules;
  }
  void Shutdown() override {}

  // Start-up as the program does it: the skin is built, then the window shows and draws its first frame.
  void StartUp(HostSettings hosts = {"platform.test", "pay.test", "game.test", ""}) {
    start.Init({"u1", "f1", "t1"}, hosts);
    start_window.Show(true, true);
    start.CreateLoginWindow();
    start.OnMove();
  }
  LoginForm& login() { return *logins.at(0); }
  bool engine_available = true;
  int engine_loads = 0;
  std::vector<std::string> bridge_hosts_at_login;
  FakeBrowser& login_browser() { return *login().window.browser(); }
  // The login page has loaded, and the page navigates to a game address.
  GameForm& OpenGame(const std::string& address, bool user_gesture = false) {
    login_browser().EndLoad();
    const std::size_t before = games.size();
    EXPECT_TRUE(login_browser().Navigate(address, user_gesture));
    Settle();
    EXPECT_EQ(games.size(), before + 1) << address;
    return *games.back();
  }

  // Runs the messages the windows posted to each other.
  static void Settle() { qvtest::PumpPending(); }

  // The program's services and the engine's are one fake.
  FakeServices fake_services;
  FakeWindow start_window;
  StartRules start;
  std::vector<std::unique_ptr<LoginForm>> logins;
  std::vector<std::unique_ptr<GameForm>> games;
  bool fail_game_windows = false;
};

class WindowRulesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* dist = std::getenv("QV_DIST_DIR");
    ASSERT_NE(dist, nullptr) << "QV_DIST_DIR names the program folder with the shipped skins";
    ui::GlobalManager::Startup(std::string(dist) + "/resources/", "themes/default", "lang/zh_CN");
    ui::RegisterElement<FakeBrowser>("CefControl");
  }
  static void TearDownTestSuite() {
    ui::ElementRegistry::Unregister("CefControl");
    ui::GlobalManager::Shutdown();
  }

  // Runs `body` on a UI thread, so that the windows' posted messages have a loop to run in.
  static void OnUiThread(const std::function<void()>& body) { qvtest::RunOnUiThread(body); }
};

TEST_F(WindowRulesTest, StartUpNamesTheWindowOffersTheBridgeAndMakesOneHiddenLoginWindow) {
  OnUiThread([] {
    Client client;
    client.StartUp({"platform.test", "pay.test", "game.test:8443", "/etc/trust.pem"});
    EXPECT_EQ(client.start_window.title, "Quellvarn");
    EXPECT_EQ(client.fake_services.bridge_hosts,
              (std::vector<std::string>{"platform.test", "pay.test", "game.test:8443"}));
    EXPECT_EQ(client.bridge_hosts_at_login, client.fake_services.bridge_hosts)
        << "the login page's first load is offered it";
    EXPECT_EQ(client.engine_loads, 1);
    ASSERT_TRUE(client.fake_services.trusted);
    EXPECT_EQ(client.fake_services.trusted->first, "/etc/trust.pem");

    // The first frame and the fallback after it: one login window.
    client.start.CreateLoginWindow();
    ASSERT_EQ(client.logins.size(), 1u);
    FakeBrowser& browser = client.login_browser();
    const std::string page = "https://platform.test/game/s/wdAccess/?name=tavq&uid=u1&suid=f1&token=t1";
    EXPECT_EQ(browser.loads, std::vector<std::string>{page});
    EXPECT_EQ(browser.home, page);
    EXPECT_EQ(browser.off_disk, page) << "the address carries the token";
    EXPECT_FALSE(client.login().window.visible);
    EXPECT_EQ(browser.CallNative("ShowMessageBox", "x"), std::nullopt);

    // Any load end, an error status included, shows it and offers "ShowMessageBox".
    browser.EndLoad(500);
    EXPECT_TRUE(client.login().window.visible);
    EXPECT_TRUE(client.login().window.active);
    EXPECT_NE(browser.CallNative("ShowMessageBox", "x"), std::nullopt);
  });
}

TEST_F(WindowRulesTest, WithoutAnEngineNoLoginWindowIsMadeAndTheProgramEnds) {
  OnUiThread([] {
    Client client;
    client.engine_available = false;
    client.StartUp({"platform.test", "pay.test", "game.test", "/etc/trust.pem"});
    client.start.CreateLoginWindow();
    EXPECT_TRUE(client.logins.empty());
    EXPECT_EQ(client.engine_loads, 1) << "asked once: the player has been told already";
    EXPECT_EQ(client.fake_services.quits, 1);
    EXPECT_TRUE(client.fake_services.bridge_hosts.empty());
    EXPECT_FALSE(client.fake_services.trusted);
  });
}

TEST_F(WindowRulesTest, WithoutACertificateNothingIsTrusted) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    EXPECT_FALSE(client.fake_services.trusted);
  });
}

TEST_F(WindowRulesTest, TheLoginWindowFollowsTheVisibleStartWindowAndShowsOnceLoaded) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeWindow& login = client.login().window;
    // Docked at (+479, +218), keeping its size, but hidden until its page has loaded.
    EXPECT_EQ(login.pos, (ui::Rect{579, 268, 579 + 440, 268 + 340}));
    EXPECT_FALSE(login.visible);

    client.login_browser().EndLoad();
    client.start_window.pos = {300, 200, 1260, 800};
    client.start.OnMove();
    EXPECT_EQ(login.pos, (ui::Rect{779, 418, 779 + 440, 418 + 340}));
    EXPECT_TRUE(login.visible);
    EXPECT_FALSE(login.active) << "docking shows the login window without activating it";

    // A hidden start window (the game view) moves without its login window.
    client.start_window.visible = false;
    login.visible = false;
    client.start_window.pos = {0, 0, 960, 600};
    client.start.OnMove();
    EXPECT_EQ(login.pos.left, 779);
    EXPECT_FALSE(login.visible);
  });
}

TEST_F(WindowRulesTest, TheLoginWindowShowsWhenItsPageCanBeShownThoughItsLoadNeverEnds) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeBrowser& browser = client.login_browser();
    ASSERT_TRUE(browser.page_ready);
    browser.page_ready();
    EXPECT_TRUE(client.login().window.visible);
    EXPECT_TRUE(client.login().window.active);
    EXPECT_TRUE(client.login().rules.page_loaded());
    auto reply = browser.CallNative("ShowMessageBox", "\"x\"");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->first);
  });
}

TEST_F(WindowRulesTest, AGameAddressOpensAMaximizedGameWindowAndHidesTheLoginView) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    const std::string address = "https://game.test/wd/play?m=game&sid=3|Alpha|Beta";
    GameForm& game = client.OpenGame(address);

    ASSERT_EQ(client.games.size(), 1u);
    EXPECT_EQ(game.window.browser()->loads, std::vector<std::string>{address}) << "loaded with its title suffix";
    EXPECT_EQ(game.window.browser()->home, address);
    EXPECT_TRUE(game.window.browser()->pointer_lock_allowed);
    EXPECT_FALSE(client.login_browser().pointer_lock_allowed);
    EXPECT_EQ(game.window.title, "Alpha-Beta");
    EXPECT_EQ(dynamic_cast<ui::Label*>(game.window.FindControl("label_title"))->GetText(), "Alpha-Beta");
    EXPECT_TRUE(game.window.visible);
    EXPECT_TRUE(game.window.maximized);
    EXPECT_FALSE(client.start_window.visible);
    EXPECT_FALSE(client.login().window.visible);
    EXPECT_EQ(game.window.browser()->bridge_for, std::vector<std::string>{address}) << "for the game's own pages";
    EXPECT_TRUE(client.login_browser().bridge_for.empty());
    EXPECT_EQ(client.start.game_window(), &game.rules);

    // Every game address opens one more window; the start window points at the newest.
    GameForm& second = client.OpenGame("https://game.test/wd/play?m=game&sid=4");
    EXPECT_EQ(client.games.size(), 2u);
    EXPECT_EQ(client.start.game_window(), &second.rules);
    EXPECT_EQ(second.window.title, "Quellvarn");
  });
}

TEST_F(WindowRulesTest, TheLoginPageIsRoutedAndItsPopupsGoToTheSystemBrowser) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeBrowser& browser = client.login_browser();
    struct Case {
      const char* url;
      bool cancelled;
    };
    for (const Case& c : {Case{"https://platform.test/kefu/chat", true}, Case{"https://pay.test/order", true},
                          Case{"https://game.test/news", true}, Case{"https://game.test/wd/help", false},
                          Case{"https://elsewhere.test/page", false}}) {
      EXPECT_EQ(browser.Navigate(c.url), c.cancelled) << c.url;
    }
    Client::Settle();
    EXPECT_TRUE(client.games.empty()) << "only a game address opens a game window";

    // A pop-up the player asked for opens in the desktop's browser and loads in place; a page that asks again and
    // again gets a few.
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(browser.Popup("https://elsewhere.test/ad"));
    EXPECT_EQ(client.fake_services.opened.size(), PopupLimiter::kMaxOpens);

    // Something that is not a web address never reaches a game window.
    client.start.OnOpenGame("javascript:alert(1)?m=game", true);
    EXPECT_TRUE(client.games.empty());
    EXPECT_TRUE(client.start_window.visible);
  });
}

// What a frame of another site, or a page on its own, may no longer do with the login view.
TEST_F(WindowRulesTest, ForeignFramesAndPagesWithoutTheGestureOpenNothing) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    client.login_browser().EndLoad();
    FakeBrowser& browser = client.login_browser();
    const std::string foreign = "https://ads.test/frame";

    // A foreign frame's game address, and its pop-ups, go nowhere; its gesture takes a pop-up to the desktop only.
    EXPECT_TRUE(browser.Navigate("https://ads.test/?m=game|A|B", false, foreign));
    EXPECT_TRUE(browser.Navigate("https://ads.test/?m=game|A|B", true, ""));
    EXPECT_FALSE(browser.Popup("https://lookalike.test/login", false, foreign));
    EXPECT_FALSE(browser.Popup("https://lookalike.test/login", true, foreign));
    EXPECT_EQ(client.fake_services.opened, std::vector<std::string>{"https://lookalike.test/login"});
    // The login page's own pop-ups still load in place; without the player's gesture they stay inside.
    EXPECT_TRUE(browser.Popup("https://platform.test/news/", false));
    EXPECT_EQ(client.fake_services.opened.size(), 1u);
    Client::Settle();
    EXPECT_TRUE(client.games.empty());
    EXPECT_TRUE(client.start_window.visible);
  });
}

TEST_F(WindowRulesTest, GameWindowsAreBoundedAndAJustClosedGameStaysClosed) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    for (std::size_t i = 0; i < kMaxGameWindows; ++i)
      client.OpenGame("https://game.test/wd/play?m=game&n=" + std::to_string(i));
    // One more is refused, and the log says why (without the address).
    EXPECT_TRUE(client.login_browser().Navigate("https://game.test/wd/play?m=game&n=more", true));
    Client::Settle();
    EXPECT_EQ(client.games.size(), kMaxGameWindows);
    EXPECT_EQ(client.start.open_game_windows(), kMaxGameWindows);
    ASSERT_EQ(client.fake_services.log.size(), 1u);
    EXPECT_EQ(client.fake_services.log[0].find("n=more"), std::string::npos) << client.fake_services.log[0];

    // The player closes one: the page cannot bring it back on its own at once, the player can.
    client.games[0]->window.Click("btn_close");
    Client::Settle();
    EXPECT_EQ(client.start.open_game_windows(), kMaxGameWindows - 1);
    EXPECT_TRUE(client.login_browser().Navigate("https://game.test/wd/play?m=game&n=0", false));
    Client::Settle();
    EXPECT_EQ(client.games.size(), kMaxGameWindows);
    EXPECT_EQ(client.fake_services.log.size(), 2u);
    client.OpenGame("https://game.test/wd/play?m=game&n=0", true);
    EXPECT_EQ(client.start.open_game_windows(), kMaxGameWindows);
  });
}

TEST_F(WindowRulesTest, TheGameCloseButtonBringsBackTheReloadedLoginView) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    game.window.Click("btn_close");
    EXPECT_FALSE(game.window.visible);
    EXPECT_EQ(game.window.closed, 1);

    Client::Settle();
    EXPECT_TRUE(client.start_window.visible);
    EXPECT_TRUE(client.start_window.active);
    EXPECT_EQ(client.login_browser().refreshes, 1);
    EXPECT_TRUE(client.login().window.visible) << "going back docks and shows it";
    EXPECT_EQ(client.login().window.pos.left, 579);

    // The close that follows asks for the quit (which waits for the login page's browser) and goes back once only.
    EXPECT_TRUE(game.rules.OnClose());
    Client::Settle();
    EXPECT_EQ(client.fake_services.quit_requests, 1);
    EXPECT_EQ(client.fake_services.quits, 0);
    EXPECT_EQ(client.login_browser().refreshes, 1);
  });
}

TEST_F(WindowRulesTest, ClosingTheGameAnyOtherWayAlsoBringsBackTheLoginView) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& first = client.OpenGame("https://game.test/wd/play?m=game&sid=1");
    GameForm& second = client.OpenGame("https://game.test/wd/play?m=game&sid=2");
    EXPECT_TRUE(first.rules.OnClose());
    Client::Settle();
    EXPECT_TRUE(client.start_window.visible);
    EXPECT_EQ(client.login_browser().refreshes, 1);
    EXPECT_EQ(client.fake_services.quit_requests, 1);
    EXPECT_TRUE(second.window.visible) << "the other game window stays open";
  });
}

TEST_F(WindowRulesTest, ASubFrameLoadEndShowsTheWaitingLoginWindowButNothingShowsItOverAGame) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeBrowser& browser = client.login_browser();
    // The main document waits on an image that never comes; a frame of it has loaded.
    browser.EndSubFrameLoad();
    EXPECT_TRUE(client.login().window.visible);
    EXPECT_TRUE(client.login().window.active);
    EXPECT_NE(browser.CallNative("ShowMessageBox", "x"), std::nullopt);

    // While the game view hides it, no load end of its page (a frame, or the page itself within its grace) shows it.
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    browser.EndSubFrameLoad();
    browser.EndLoad();
    EXPECT_FALSE(client.login().window.visible);
    game.window.Click("btn_close");
    Client::Settle();
    browser.EndLoad();
    EXPECT_TRUE(client.login().window.visible);
  });
}

TEST_F(WindowRulesTest, MovingTheStartWindowBeforeTheFirstLoadShowsTheDockedLoginWindow) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeWindow& login = client.login().window;
    client.start.OnMove();  // the window system's report of the first appearance, in place
    EXPECT_FALSE(login.visible);
    client.start_window.pos = {130, 70, 1090, 670};
    client.start.OnMove();
    EXPECT_TRUE(login.visible);
    EXPECT_FALSE(login.active);
    EXPECT_EQ(login.pos.left, 130 + 479);
    client.login_browser().EndLoad();
    EXPECT_TRUE(login.active) << "its load end still activates it";
  });
}

TEST_F(WindowRulesTest, AGameWindowThatCannotBeMadeLeavesTheLoginView) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    client.fail_game_windows = true;
    client.login_browser().EndLoad();
    EXPECT_TRUE(client.login_browser().Navigate("https://game.test/wd/play?m=game"));
    Client::Settle();
    EXPECT_TRUE(client.games.empty());
    EXPECT_TRUE(client.start_window.visible);
    EXPECT_TRUE(client.login().window.visible);
    EXPECT_EQ(client.start.game_window(), nullptr);
    // The next address that can be opened is.
    client.fail_game_windows = false;
    client.OpenGame("https://game.test/wd/play?m=game");
    EXPECT_EQ(client.games.size(), 1u);
    EXPECT_FALSE(client.login().window.visible);
  });
}

TEST_F(WindowRulesTest, DataKeptInMemoryIsToldInAToastOnceTheLoginWindowShows) {
  OnUiThread([] {
    Client client;
    client.fake_services.data_in_memory = true;
    client.StartUp();
    client.login_browser().EndLoad();
    const std::string text = ui::GlobalManager::GetLanguageString(kDataInMemoryTextId);
    EXPECT_FALSE(text.empty()) << "the shipped language table has it";
    EXPECT_EQ(client.login().window.toasts, std::vector<std::string>{text});
    client.login_browser().EndLoad();
    EXPECT_EQ(client.login().window.toasts.size(), 1u) << "once";
  });
}

TEST_F(WindowRulesTest, TheHiddenLoginPageIsLetGoWhileAGameRunsButNotAfterTheReturn) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    client.start_window.host.PaintAll();
    const ui::Image& art = client.start_window.GetRoot()->GetBkImage();
    ASSERT_NE(art.data(), nullptr) << "the start window's art is drawn";
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    client.start.ReleaseLoginPage();
    EXPECT_EQ(client.login_browser().releases, 1);
    EXPECT_EQ(art.data(), nullptr) << "the hidden start window lets its art go too";

    // Back in the login view, the let-go page is loaded again; until that load ends the docked window stays hidden
    // (its view would be empty), then it shows.
    game.window.Click("btn_close");
    Client::Settle();
    EXPECT_EQ(client.login_browser().refreshes, 1);
    client.start.OnMove();
    EXPECT_FALSE(client.login().window.visible);
    client.login_browser().EndLoad(200);
    EXPECT_TRUE(client.login().window.visible);
    EXPECT_EQ(client.login().window.pos.left, 579);

    client.start_window.host.PaintAll();
    client.start.ReleaseLoginPage();
    EXPECT_EQ(client.login_browser().releases, 1);
    EXPECT_NE(art.data(), nullptr) << "drawn again, and kept while the start window shows";
  });
}

TEST_F(WindowRulesTest, TheGameIsMutedWhileInactiveAndActivationGivesThePageTheKeyboard) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    FakeBrowser* browser = game.window.browser();
    game.rules.OnActivate(false);
    EXPECT_EQ(browser->muted, true);
    game.rules.OnActivate(true);
    EXPECT_EQ(browser->muted, false);
    EXPECT_EQ(game.window.host.GetFocusControl(), browser);

    // The login window takes the keyboard too, and leaves the sound alone.
    client.login().rules.OnActivate(true);
    EXPECT_EQ(client.login().window.host.GetFocusControl(), &client.login_browser());
    client.login().rules.OnActivate(false);
    EXPECT_EQ(client.login_browser().muted, std::nullopt);
  });
}

TEST_F(WindowRulesTest, TheGameWindowsStripsAndButtonsFollowItsSizeState) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    FakeWindow& w = game.window;
    EXPECT_TRUE(w.centered);
    EXPECT_FALSE(w.FindControl("maxbtn")->IsVisible()) << "it opens maximized";
    EXPECT_TRUE(w.FindControl("restorebtn")->IsVisible());

    game.rules.OnSizeStateChanged(true);
    EXPECT_EQ(w.FindControl("size_left")->GetFixedWidth(), 1);
    EXPECT_EQ(w.FindControl("size_right")->GetFixedWidth(), 1);
    EXPECT_EQ(w.FindControl("size_bottom")->GetFixedHeight(), 1);

    game.rules.OnSizeStateChanged(false);
    EXPECT_EQ(w.FindControl("size_left")->GetFixedWidth(), 2);
    EXPECT_EQ(w.FindControl("size_bottom")->GetFixedHeight(), 2);
    EXPECT_TRUE(w.FindControl("maxbtn")->IsVisible());
    EXPECT_FALSE(w.FindControl("restorebtn")->IsVisible());
  });
}

TEST_F(WindowRulesTest, FullScreenTakesOnePathForThePageAndF11AndEndsMaximized) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    FakeWindow& w = game.window;
    FakeBrowser& page = *w.browser();
    ASSERT_TRUE(page.fullscreen_change);

    // The page asks: the window, not the engine, goes full screen, and shows the game alone.
    EXPECT_TRUE(page.fullscreen_change(true)) << "the engine must leave the window to its owner";
    EXPECT_EQ(w.fullscreen_requests, std::vector<bool>{true});
    w.maximized = false;  // the window manager takes a full-screen window out of maximized
    game.rules.OnSizeStateChanged(false);
    game.rules.OnFullscreenChanged(true);
    EXPECT_FALSE(w.FindControl("label_title")->GetParent()->IsVisible());
    EXPECT_EQ(w.FindControl("size_left")->GetFixedWidth(), 0);
    EXPECT_EQ(w.FindControl("size_bottom")->GetFixedHeight(), 0);

    // Escape goes to the page's pointer lock or full screen before the page sees it; other keys are the page's.
    EXPECT_TRUE(game.rules.OnKeyBeforePage(GDK_KEY_Escape, 0));
    EXPECT_EQ(page.escapes, std::vector<std::string>{"lock-or-fullscreen"});
    EXPECT_FALSE(game.rules.OnKeyBeforePage(GDK_KEY_a, 0));
    EXPECT_FALSE(game.rules.OnKeyBeforePage(GDK_KEY_Escape, GDK_CONTROL_MASK));

    // The page leaves: so does the window, and the frame and the maximized state come back.
    page.fullscreen_change(false);
    EXPECT_EQ(w.fullscreen_requests, (std::vector<bool>{true, false}));
    game.rules.OnFullscreenChanged(false);
    EXPECT_TRUE(w.maximized);
    EXPECT_TRUE(w.FindControl("label_title")->GetParent()->IsVisible());
    game.rules.OnSizeStateChanged(true);
    EXPECT_EQ(w.FindControl("size_left")->GetFixedWidth(), 1);
    EXPECT_TRUE(w.FindControl("restorebtn")->IsVisible());
    EXPECT_FALSE(game.rules.OnKeyBeforePage(GDK_KEY_Escape, 0)) << "Escape out of full screen is the page's";

    // F11 toggles; a page's full screen inside it ends in the player's full screen, not out of it.
    w.fullscreen_requests.clear();
    EXPECT_TRUE(game.rules.OnShortcutKey(GDK_KEY_F11, 0));
    game.rules.OnFullscreenChanged(true);
    page.fullscreen_change(true);
    page.fullscreen_change(false);
    EXPECT_EQ(w.fullscreen_requests, (std::vector<bool>{true, true}));
    EXPECT_TRUE(game.rules.OnShortcutKey(GDK_KEY_F11, 0));
    EXPECT_EQ(w.fullscreen_requests.back(), false);
    game.rules.OnFullscreenChanged(false);

    // The window manager ends full screen while the page is full screen: the page hears it ends.
    page.escapes.clear();
    page.fullscreen_change(true);
    game.rules.OnFullscreenChanged(true);
    game.rules.OnFullscreenChanged(false);
    EXPECT_EQ(page.escapes, std::vector<std::string>{"fullscreen"});
    EXPECT_FALSE(game.rules.OnShortcutKey(GDK_KEY_F11, GDK_CONTROL_MASK));
  });
}

TEST_F(WindowRulesTest, ZoomKeysStepThePageAndTheLevelIsBackForTheSameGameHost) {
  OnUiThread([] {
    const qvtest::TempDir dir("qv-zoom-rules");
    const std::string file = dir.Path("zoom.ini");
    {
      Client client;
      client.fake_services.zoom_memory = std::make_unique<ZoomMemory>(file);
      client.StartUp();
      GameForm& game = client.OpenGame("https://game.test:8443/wd/play?m=game");
      FakeBrowser& page = *game.window.browser();
      EXPECT_EQ(page.zoom, 100);
      struct Case {
        unsigned keyval, modifiers;
        bool taken;
        int zoom;
      } cases[] = {
          {GDK_KEY_plus, GDK_CONTROL_MASK | GDK_SHIFT_MASK, true, 110},
          {GDK_KEY_equal, GDK_CONTROL_MASK, true, 125},
          {GDK_KEY_KP_Add, GDK_CONTROL_MASK | GDK_MOD2_MASK, true, 150},  // Num Lock on
          {GDK_KEY_minus, GDK_CONTROL_MASK, true, 125},
          {GDK_KEY_0, GDK_CONTROL_MASK, true, 100},
          {GDK_KEY_KP_Subtract, GDK_CONTROL_MASK, true, 90},
          {GDK_KEY_plus, 0, false, 90},  // typing
          {GDK_KEY_plus, GDK_CONTROL_MASK | GDK_MOD1_MASK, false, 90},
          {GDK_KEY_1, GDK_CONTROL_MASK, false, 90},
      };
      for (const Case& c : cases) {
        EXPECT_EQ(game.rules.OnShortcutKey(c.keyval, c.modifiers), c.taken) << c.keyval;
        EXPECT_EQ(page.zoom, c.zoom) << c.keyval;
      }
      page.zoom_wheel(1);
      page.zoom_wheel(1);
      page.zoom_wheel(1);
      EXPECT_EQ(page.zoom, 125);
    }
    // After a restart the same game host opens at its level; another host at 100 %.
    Client client;
    client.fake_services.zoom_memory = std::make_unique<ZoomMemory>(file);
    client.StartUp();
    EXPECT_EQ(client.OpenGame("https://GAME.test:8443/wd/other?m=game").window.browser()->zoom, 125);
    EXPECT_EQ(client.OpenGame("https://game.test/wd/play?m=game").window.browser()->zoom, 100);
  });
}

TEST_F(WindowRulesTest, TheLoginToolbarDrivesTheBrowser) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    LoginForm& login = client.login();
    FakeBrowser& browser = client.login_browser();
    login.window.Click("btn_back");
    login.window.Click("btn_forward");
    login.window.Click("btn_forward");
    login.window.Click("btn_refresh");
    EXPECT_EQ(browser.backs, 1);
    EXPECT_EQ(browser.forwards, 2);
    EXPECT_EQ(browser.refreshes, 1);
    login.window.Click("btn_dev_tool");
    EXPECT_TRUE(browser.devtools);
    login.window.Click("btn_dev_tool");
    EXPECT_FALSE(browser.devtools);
    login.window.Click("label_toolbar");  // any other control: nothing
    EXPECT_EQ(browser.backs + browser.forwards + browser.refreshes, 4);
  });
}

TEST_F(WindowRulesTest, ShowMessageBoxShowsAToastOverItsWindowAndAnswersAtOnce) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    FakeBrowser* browser = game.window.browser();
    EXPECT_EQ(browser->CallNative("ShowMessageBox", "early"), std::nullopt) << "offered from the first load end";
    browser->EndLoad(404);
    const auto reply = browser->CallNative("ShowMessageBox", "Hallo \xE4\xBD\xA0");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(reply->first);
    EXPECT_EQ(reply->second, R"({ "message": "Success." })");
    EXPECT_EQ(game.window.toasts, std::vector<std::string>{"Hallo \xE4\xBD\xA0"});
    EXPECT_TRUE(client.login().window.toasts.empty());
  });
}

TEST_F(WindowRulesTest, EveryCallItsOwnToastAndNoneOfAHiddenWindow) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    FakeBrowser& login_browser = client.login_browser();
    login_browser.EndLoad();
    login_browser.CallNative("ShowMessageBox", "one");
    login_browser.CallNative("ShowMessageBox", "one");
    EXPECT_EQ(client.login().window.toasts, (std::vector<std::string>{"one", "one"}));
    EXPECT_EQ(client.login().window.toast_slots, (std::vector<int>{0, 1}));

    // The game opens: the login window's toasts go with it, and its hidden page's calls show none over the game.
    GameForm& game = client.OpenGame("https://game.test/wd/play?m=game");
    EXPECT_EQ(client.login().window.open_toasts(), 0u);
    const auto reply = login_browser.CallNative("ShowMessageBox", "hidden");
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->second, R"({ "message": "Success." })");
    EXPECT_EQ(client.login().window.toasts.size(), 2u);
    EXPECT_TRUE(game.window.toasts.empty());
  });
}

TEST_F(WindowRulesTest, QuitFollowsTheWindowThatCloses) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    // The start window's "btn_close" closes both windows; its close ends the loop at once.
    client.start_window.Click("btn_close");
    EXPECT_EQ(client.login().window.closed, 1);
    EXPECT_FALSE(client.login().window.visible);
    EXPECT_EQ(client.start_window.closed, 1);
    EXPECT_TRUE(client.start.OnClose());
    EXPECT_EQ(client.fake_services.quits, 1);

    // The login window's close hides its page and waits for the browsers.
    EXPECT_TRUE(client.login().rules.OnClose());
    EXPECT_FALSE(client.login_browser().IsVisible());
    EXPECT_EQ(client.fake_services.quit_requests, 1);
  });
}

TEST_F(WindowRulesTest, LateEventsOfGoneWindowsAreDropped) {
  OnUiThread([] {
    auto client = std::make_unique<Client>();
    client->StartUp();
    client->OpenGame("https://game.test/wd/play?m=game&sid=1");
    client->OpenGame("https://game.test/wd/play?m=game&sid=2");
    client->games.pop_back();
    EXPECT_EQ(client->start.game_window(), nullptr) << "the start window forgets a game window that has gone";

    // Messages to a start window that has gone are dropped, the game address with them.
    auto login = std::move(client->logins.back());
    auto game = std::move(client->games.back());
    client.reset();
    EXPECT_TRUE(login->window.browser()->Navigate("https://game.test/wd/play?m=game&sid=3"));
    game->window.Click("btn_close");
    Client::Settle();

    // A page that calls "ShowMessageBox" after its window has gone still gets its answer, and no toast.
    const comp::NativeFunction show = login->window.browser()->functions.at("ShowMessageBox");
    login.reset();
    std::optional<std::string> reply;
    show("late", [&reply](bool, const std::string& result) { reply = result; });
    EXPECT_EQ(reply, R"({ "message": "Success." })");
  });
}

TEST_F(WindowRulesTest, AWindowWhoseControlsHaveGoneHasNoBrowser) {
  OnUiThread([] {
    Client client;
    client.StartUp();
    client.OpenGame("https://game.test/wd/play?m=game");
    // The kit takes a window's controls down with its native window and deletes the object a moment later; in
    // between, the start window finds no login page to reload or let go.
    client.login().window.host.SetRoot(nullptr);
    EXPECT_EQ(client.login().rules.browser(), nullptr);
    client.start.ReleaseLoginPage();
    client.start.OnBackToLogin();
    EXPECT_TRUE(client.start_window.visible);
    client.login().rules.OnActivate(true);
    EXPECT_TRUE(client.login().rules.OnClose());
  });
}

}  // namespace
}  // namespace forms
