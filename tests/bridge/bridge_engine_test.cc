// Both ends of the bridge in the real engine: the extension in a sandboxed web process, pages over HTTPS from
// 127.0.0.1, the native end in this process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "base/thread_manager.h"
#include "bridge/cef_js_bridge.h"
#include "bridge/web_view_transport.h"
#include "tests/bridge/web_view_harness.h"
#include "tests/support/https_server.h"
#include "tests/support/ui_loop.h"

namespace comp {
namespace {

// Runs page scripts and the native bridge against each other in a live web view. One HTTPS server
// serves the whole suite, while each test gets its own view, bridge and host; scripts go in
// through Js(), and page calls come back as JSON text of [error, value]. This page offers a main
// frame, a sub-frame from the same host and an opaque data: frame. Its script stands before the
// frames so that the listener exists when the data: frame posts its single message, and the
// promise keeps that message until a test awaits it.
constexpr char kPage[] = R"(<!doctype html><html><body>
<script>window.foreign = new Promise(r => addEventListener('message', e => r(e.data)));</script>
<input id="text"><button id="button">b</button>
<iframe id="sub" src="/sub.html"></iframe>
<iframe id="foreign" src="data:text/html,<script>parent.postMessage(typeof ClientBridge, '*')</script>"></iframe>
</body></html>)";
constexpr char kSubPage[] = "<!doctype html><html><body>sub</body></html>";

// Only the server is shared between tests. GoogleTest builds a new fixture object per test, so
// registrations, call ids and focus state start fresh each time.
class BridgeEngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gtk_init(nullptr, nullptr);
    server_ = new qvtest::HttpsServer();
    // A fatal failure here leaves only this function, so the routes below are not added.
    ASSERT_TRUE(server_->ok()) << server_->error();
    server_->AddRoute("/page.html", {200, "text/html; charset=utf-8", kPage, {}});
    server_->AddRoute("/sub.html", {200, "text/html; charset=utf-8", kSubPage, {}});
    // Cross-origin isolation moves the view into a new browsing context group, with a new page id.
    server_->AddRoute("/isolated.html", {200, "text/html; charset=utf-8", kSubPage,
                                         {{"Cross-Origin-Opener-Policy", "same-origin"},
                                          {"Cross-Origin-Embedder-Policy", "require-corp"}}});
  }
  // The derived fixture inherits this pair, so it runs once for each of the two suites on the same
  // static pointer. The server must be deleted here because the next suite assigns a new one.
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    // BridgeHosts() is called here and not in a constructor, so a derived fixture's override takes
    // effect. It also needs the server running, since it reads the port.
    harness_ = std::make_unique<qvtest::WebViewHarness>(QV_TEST_EXTENSION_DIR, server_->certificate(), BridgeHosts());
    // Built on the harness's view, so it comes after the harness, and before the first load.
    host_ = std::make_unique<BridgeHost>(harness_->view(), bridge_);
    ASSERT_TRUE(harness_->LoadAndWait(server_->Url("/page.html")));
  }
  void TearDown() override {
    EXPECT_FALSE(harness_->web_process_terminated());
    // The host goes before the harness whose view it was built on, and before the check that the
    // view is freed.
    host_.reset();
    EXPECT_TRUE(harness_->CloseAndCheckViewFreed());
    harness_.reset();
  }

  // The hosts whose frames get ClientBridge.
  virtual std::vector<std::string> BridgeHosts() const { return {"127.0.0.1:" + std::to_string(server_->port())}; }
  BrowserId browser() const { return host_->browser_id(); }
  std::string Js(const std::string& body) { return harness_->CallAsync(body); }
  // Registers for this test's view only. It reads the id from host_, so it works only after
  // SetUp().
  bool Register(const std::string& name, NativeFunction fn) {
    return bridge_->RegisterCppFunc(name, std::move(fn), browser());
  }
  // A page call from the main frame (or the sub-frame): resolves to [error, value].
  static std::string CallFrom(const std::string& where, const std::string& name, const std::string& args) {
    // args carries its own trailing comma: "'hello', " gives call('F', 'hello', callback), while
    // "" gives call('F', callback) with no parameters at all.
    return "const w = " + where + "; return new Promise(r => w.ClientBridge.call('" + name + "', " + args +
           "(e, v) => r([e, v])));";
  }

  static qvtest::HttpsServer* server_;
  std::shared_ptr<CefJSBridge> bridge_ = CefJSBridge::Create();
  std::unique_ptr<qvtest::WebViewHarness> harness_;
  std::unique_ptr<BridgeHost> host_;
};

qvtest::HttpsServer* BridgeEngineTest::server_ = nullptr;

TEST_F(BridgeEngineTest, RegisteredFunctionAnswersThePageAndItsFrames) {
  std::vector<std::string> params;
  ASSERT_TRUE(Register("ShowMessageBox", [&](const std::string& p, NativeCompletion done) {
    params.push_back(p);
    done(false, R"({"message":"Success."})");
  }));
  qvtest::RunOnUiThread([&] {
    EXPECT_EQ(Js(CallFrom("window", "ShowMessageBox", "'hello', ")),
              R"([false,{"message":"Success."}])");
    // Called without parameters, through the sub-frame's own ClientBridge.
    EXPECT_EQ(Js(CallFrom("document.getElementById('sub').contentWindow", "ShowMessageBox", "")),
              R"([false,{"message":"Success."}])");
  });
  // Parameters arrive as JSON text: the string 'hello' keeps its double quotes, and the omitted
  // argument becomes an empty object.
  EXPECT_EQ(params, (std::vector<std::string>{"\"hello\"", "{}"}));
}

TEST_F(BridgeEngineTest, RegistrationOutlivesAMoveToAnotherBrowsingContextGroup) {
  ASSERT_TRUE(Register("Echo", [](const std::string& p, NativeCompletion done) { done(false, p); }));
  const guint64 page_before = webkit_web_view_get_page_id(harness_->view());
  ASSERT_TRUE(harness_->LoadAndWait(server_->Url("/isolated.html")));
  // Guards the premise: with an unchanged page id the test would say nothing about a move between
  // groups.
  EXPECT_NE(webkit_web_view_get_page_id(harness_->view()), page_before);
  qvtest::RunOnUiThread([&] {
    EXPECT_EQ(Js("return self.crossOriginIsolated;"), "true");
    // Echo was registered once, before the move, under the browser id and not the page id, so it
    // must still answer.
    EXPECT_EQ(Js(CallFrom("window", "Echo", "'x', ")), R"([false,"x"])");
  });
}

TEST_F(BridgeEngineTest, UnknownFunctionAnswersThatItDoesNotExist) {
  qvtest::RunOnUiThread([&] {
    EXPECT_EQ(Js(CallFrom("window", "NoSuchFunction", "{}, ")),
              R"([true,{"message":"Function does not exist."}])");
    // A call without a callback throws in the page at once. Js() gives its result as JSON, hence
    // the inner quotes.
    EXPECT_EQ(Js("try { ClientBridge.call('f', {}); } catch (e) { return e.message; }"), "\"Invalid arguments.\"");
    // The second registration of a name throws, even though the function differs.
    EXPECT_EQ(Js("ClientBridge.register('g', () => 1); try { ClientBridge.register('g', () => 2); }"
                 "catch (e) { return e.message; }"),
              "\"Failed to register function.\"");
  });
}

TEST_F(BridgeEngineTest, ReplyAfterAReloadIsDropped) {
  NativeCompletion held;
  int runs = 0;
  ASSERT_TRUE(Register("Slow", [&](const std::string&, NativeCompletion done) {
    ++runs;
    // Moving the completion out keeps the call open after the native function has returned.
    held = std::move(done);
  }));
  ASSERT_TRUE(Register("Echo", [](const std::string& p, NativeCompletion done) { done(false, p); }));
  qvtest::RunOnUiThread([&] {
    Js("window.answered = false; ClientBridge.call('Slow', () => { window.answered = true; });");
    // Slow must have run before the reload, because held is used right after it.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return static_cast<bool>(held); }, std::chrono::seconds(20)));
    ASSERT_TRUE(harness_->ReloadAndWait());
    held(false, R"({"late":true})");
    // The reply went to a page that no longer waits for it; the new page works normally.
    EXPECT_EQ(Js(CallFrom("window", "Echo", "[1, 2], ")), R"([false,[1,2]])");
    // The old window had answered = false, so undefined shows a new window in which the old
    // callback did not run. The Echo round trip before it gives the late reply time to arrive.
    EXPECT_EQ(Js("return window.answered === undefined;"), "true");
  });
  // The reload does not deliver the call a second time.
  EXPECT_EQ(runs, 1);
}

TEST_F(BridgeEngineTest, ReplyForARemovedFrameIsDropped) {
  NativeCompletion held;
  ASSERT_TRUE(Register("Slow", [&](const std::string&, NativeCompletion done) { held = std::move(done); }));
  ASSERT_TRUE(Register("Echo", [](const std::string& p, NativeCompletion done) { done(false, p); }));
  qvtest::RunOnUiThread([&] {
    // The callback would still reach the parent page if the removed frame's call stayed pending.
    Js("const sub = document.getElementById('sub'); const top = window;"
       "sub.contentWindow.ClientBridge.call('Slow', () => { top.hit = true; }); sub.remove();");
    // The script removes the frame right after calling, yet the call itself still reaches the
    // native end.
    ASSERT_TRUE(qvtest::PumpUntil([&] { return static_cast<bool>(held); }, std::chrono::seconds(20)));
    held(false, "{}");
    EXPECT_EQ(Js(CallFrom("window", "Echo", "1, ")), "[false,1]");
    EXPECT_EQ(Js("return window.hit === undefined;"), "true");
  });
}

TEST_F(BridgeEngineTest, OnlyFramesOfTheAllowedHostsGetTheBridge) {
  // The main frame and its same-host frame have it; a frame from elsewhere (here an opaque data: document) has not.
  EXPECT_EQ(Js("return typeof ClientBridge;"), R"("object")");
  EXPECT_EQ(Js("return typeof document.getElementById('sub').contentWindow.ClientBridge;"), R"("object")");
  // The parent cannot look into an opaque frame, so that frame reports its own typeof by message.
  EXPECT_EQ(Js("return await window.foreign;"), R"("undefined")");
}

// The same page when the server's host is not on the list: no frame gets the bridge, and nothing breaks.
class BridgeEngineForeignHostTest : public BridgeEngineTest {
 protected:
  // Two near misses: the right address without a port, which stands for the scheme's default port,
  // and the right port on another address.
  std::vector<std::string> BridgeHosts() const override { return {"127.0.0.1", "127.0.0.2:" + std::to_string(server_->port())}; }
};

TEST_F(BridgeEngineForeignHostTest, PagesOfOtherHostsGetNoBridge) {
  EXPECT_EQ(Js("return typeof ClientBridge;"), R"("undefined")");
  EXPECT_EQ(Js("return typeof document.getElementById('sub').contentWindow.ClientBridge;"), R"("undefined")");
  // A second document in the same view must be refused as well.
  ASSERT_TRUE(harness_->ReloadAndWait());
  EXPECT_EQ(Js("return typeof ClientBridge;"), R"("undefined")");
}

TEST_F(BridgeEngineTest, MalformedMessagesFromTheWebProcessAreSurvived) {
  int runs = 0;
  // Counts runs, so that a malformed message reaching Echo would show even if its reply were lost.
  ASSERT_TRUE(Register("Echo", [&](const std::string& p, NativeCompletion done) {
    ++runs;
    done(false, p);
  }));
  qvtest::RunOnUiThread([&] {
    // Each is dropped without a reply; the native function never runs.
    Js(R"JS(
      QvTest.send('CallCppFunction', '', '');
      QvTest.send('CallCppFunction', '(ss)', "('Echo', '{}')");
      QvTest.send('CallCppFunction', '(ssx)', "('Echo', '{}', 0)");
      QvTest.send('CallCppFunction', 's', "'Echo'");
      QvTest.send('ExecuteCppCallback', '(ii)', '(0, 0)');
      QvTest.send('FocusedNodeChanged', '(s)', "('yes')");
      QvTest.send('ExecuteJsCallback', '(ibs)', "(0, false, '{}')");
      QvTest.send('NoSuchMessage', '(ssi)', "('Echo', '{}', 0)");
      QvTest.send('', '(ssi)', "('Echo', '{}', 0)");
    )JS");
    // A well-formed call after the bad ones shows that the bridge still works in both directions.
    EXPECT_EQ(Js(CallFrom("window", "Echo", "{n: 1}, ")), R"([false,{"n":1}])");
  });
  EXPECT_EQ(runs, 1);
}

TEST_F(BridgeEngineTest, NativeCallsPageFunctionsAndGetsTheirResults) {
  std::vector<std::string> results;
  qvtest::RunOnUiThread([&] {
    Js("ClientBridge.register('sum', p => ({sum: p.a + p.b}));"
       "ClientBridge.register('nothing', p => 5);");
    // Called before sum, so that an answer to it would be expected first and would spoil the exact
    // comparison below. This overload names no browser and relies on the attached view.
    ASSERT_TRUE(bridge_->CallJSFunction("nothing", "{}", kMainFrameId, [&](const std::string& r) {
      results.push_back("nothing: " + r);
    }));
    ASSERT_TRUE(bridge_->CallJSFunction("sum", R"({"a":2,"b":3})", kMainFrameId,
                                        [&](const std::string& r) { results.push_back(r); }));
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !results.empty(); }, std::chrono::seconds(20)));
  });
  EXPECT_EQ(results, std::vector<std::string>{R"({"sum":5})"});
  EXPECT_EQ(bridge_->pending_native_call_count(), 1u);  // the primitive result was never answered
}

TEST_F(BridgeEngineTest, FocusOnAnEditableElementIsReported) {
  qvtest::RunOnUiThread([&] {
    Js("document.getElementById('text').focus();");
    // Focus is reported by a message from the web process, so the flag is polled and not read at
    // once.
    EXPECT_TRUE(qvtest::PumpUntil([&] { return bridge_->editable_focus(browser()); }, std::chrono::seconds(20)));
    // A button takes focus but is not editable, so the flag must fall back to false.
    Js("document.getElementById('button').focus();");
    EXPECT_TRUE(qvtest::PumpUntil([&] { return !bridge_->editable_focus(browser()); }, std::chrono::seconds(20)));
  });
}

}  // namespace
}  // namespace comp
