// The native end with a recording transport and a real UI task loop.
#include "bridge/cef_js_bridge.h"

#include <gtest/gtest.h>

#include "base/thread_manager.h"
#include "bridge/protocol.h"
#include "tests/bridge/fake_messages.h"
#include "tests/support/ui_loop.h"

namespace comp {
namespace {

using qvtest::RecordedMessage;

// Plays the page's part by handing messages straight to the bridge and reading its outgoing
// messages from a list, with no web process involved. Each outgoing message is stored as printed
// text, so a test compares target, name and arguments as strings. Native functions and result
// callbacks run in tasks posted to the UI loop, so tests send inside RunOnUiThread and check the
// outcome after it returns. Refusals are sent during the message itself and need no loop.
class RecordingTransport : public BridgeTransport {
 public:
  bool SendToPage(BrowserId browser, const char* name, GVariant* params) override {
    // Recording comes before the reachable check because Record takes over the floating params and
    // frees them; returning earlier would leak them.
    RecordedMessage m = qvtest::Record(browser, name, params);
    if (!reachable) return false;
    sent.push_back(std::move(m));
    return true;
  }
  bool reachable = true;
  std::vector<RecordedMessage> sent;
};

// Tests use kBrowser + 1 as the other browser, to show that state is kept apart by id.
constexpr BrowserId kBrowser = 7;

class CefJSBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override { bridge_->SetTransport(transport_); }

  bool Send(const char* name, GVariant* params, BrowserId browser = kBrowser) {
    // Takes ownership of a floating variant and releases it on return. The bridge only borrows the
    // pointer, so whatever a posted task needs must be held by the bridge itself.
    base::GVariantPtr owned(params ? g_variant_ref_sink(params) : nullptr);
    return bridge_->HandleMessage(browser, name, owned.get());
  }
  // Sends a well-formed call; id is the number the page would have chosen, and it comes back as
  // the first argument of the reply.
  bool PageCall(const char* name, const char* params, std::int32_t id, BrowserId browser = kBrowser) {
    return Send(bridge_protocol::kCallCppFunction,
                g_variant_new(bridge_protocol::kCallCppFunctionType, name, params, id), browser);
  }

  // Held by the fixture too, so the recorded messages can still be read after a test has destroyed
  // the bridge.
  std::shared_ptr<RecordingTransport> transport_ = std::make_shared<RecordingTransport>();
  std::shared_ptr<CefJSBridge> bridge_ = CefJSBridge::Create();
};

TEST_F(CefJSBridgeTest, RegisteredFunctionRunsLaterOnTheUiThreadAndAnswers) {
  std::vector<std::string> received;
  ASSERT_TRUE(bridge_->RegisterCppFunc("ShowMessageBox", [&](const std::string& params, NativeCompletion done) {
    received.push_back(params);
    done(false, R"({"message":"Success."})");
    done(true, "{}");  // a second completion is ignored
  }, kBrowser));
  qvtest::RunOnUiThread([&] {
    // True means that the message was well formed and taken, not that the function has run.
    EXPECT_TRUE(PageCall("ShowMessageBox", "\"hello\"", 5));
    EXPECT_TRUE(received.empty());  // not inside the message handler
  });
  EXPECT_EQ(received, std::vector<std::string>{"\"hello\""});
  // One message for two completions: the first one wins.
  ASSERT_EQ(transport_->sent.size(), 1u);
  EXPECT_EQ(transport_->sent[0].target, kBrowser);
  EXPECT_EQ(transport_->sent[0].name, "ExecuteJsCallback");
  // The call id 5, then the error flag, then the result as JSON text.
  EXPECT_EQ(transport_->sent[0].params, R"((5, false, '{"message":"Success."}'))");
}

TEST_F(CefJSBridgeTest, MessagesOverTheSizeCapAreAnsweredOrDroppedUnread) {
  // A web process that does not keep to the cap: the call is answered with the refusal, its function never runs.
  int runs = 0;
  ASSERT_TRUE(bridge_->RegisterCppFunc("Echo", [&](const std::string&, NativeCompletion done) {
    ++runs;
    done(false, "{}");
  }, kBrowser));
  // The cap covers name and parameters together: four characters of "Echo" plus kMaxMessageBytes -
  // 4 make exactly kMaxMessageBytes, which is still accepted.
  const std::string at_cap(bridge_protocol::kMaxMessageBytes - 4, 'a');  // with the name "Echo": exactly the cap
  const std::string over(10 * 1024 * 1024, 'a');
  qvtest::RunOnUiThread([&] {
    EXPECT_TRUE(PageCall("Echo", at_cap.c_str(), 1));
    EXPECT_TRUE(PageCall("Echo", over.c_str(), 2));
    // An oversized result is dropped without a reply, unlike an oversized call, whose page is
    // waiting for an answer.
    EXPECT_FALSE(Send(bridge_protocol::kExecuteCppCallback,
                      g_variant_new(bridge_protocol::kExecuteCppCallbackType, over.c_str(), 0)));
  });
  EXPECT_EQ(runs, 1);
  ASSERT_EQ(transport_->sent.size(), 2u);
  // The refusal of call 2 comes first although call 1 was made earlier: refusals go out at once,
  // while Echo answers from its posted task.
  EXPECT_EQ(transport_->sent[0].params, R"((2, true, '{"message":"Message too long."}'))");
  EXPECT_EQ(transport_->sent[1].params, "(1, false, '{}')");
}

TEST_F(CefJSBridgeTest, UnknownFunctionIsAnsweredAtOnce) {
  // Functions are looked up by browser and name together, so this one is invisible to kBrowser.
  bridge_->RegisterCppFunc("f", [](const std::string&, NativeCompletion) {}, kBrowser + 1);  // another browser's
  EXPECT_TRUE(PageCall("f", "{}", 3));
  ASSERT_EQ(transport_->sent.size(), 1u);
  EXPECT_EQ(transport_->sent[0].params, R"((3, true, '{"message":"Function does not exist."}'))");
}

TEST_F(CefJSBridgeTest, RegistrationKeepsTheFirstFunctionUnlessReplaced) {
  std::string used;
  // Each function writes its own name into used, which tells which registration was run.
  auto named = [&used](std::string n) {
    return [&used, n](const std::string&, NativeCompletion done) { used = n; done(false, "{}"); };
  };
  EXPECT_TRUE(bridge_->RegisterCppFunc("f", named("first"), kBrowser));
  EXPECT_FALSE(bridge_->RegisterCppFunc("f", named("second"), kBrowser));
  // An empty name and a null function are both refused.
  EXPECT_FALSE(bridge_->RegisterCppFunc("", named("empty"), kBrowser));
  EXPECT_FALSE(bridge_->RegisterCppFunc("g", nullptr, kBrowser));
  // The refused second registration must have left the first function in place.
  qvtest::RunOnUiThread([&] { PageCall("f", "{}", 0); });
  EXPECT_EQ(used, "first");
  EXPECT_TRUE(bridge_->RegisterCppFunc("f", named("third"), kBrowser, /*replace=*/true));
  qvtest::RunOnUiThread([&] { PageCall("f", "{}", 1); });
  EXPECT_EQ(used, "third");
  bridge_->UnRegisterCppFunc("f", kBrowser);
  EXPECT_FALSE(bridge_->HasCppFunc("f", kBrowser));
}

TEST_F(CefJSBridgeTest, LateCompletionsAndTasksOfAGoneBridgeDoNothing) {
  NativeCompletion kept;
  int runs = 0;
  // Stores the completion, so that it can be called after the bridge is gone.
  bridge_->RegisterCppFunc("keep", [&](const std::string&, NativeCompletion done) { kept = std::move(done); },
                           kBrowser);
  bridge_->RegisterCppFunc("count", [&](const std::string&, NativeCompletion) { ++runs; }, kBrowser);
  // The posted task has run by the time this returns, so kept is set.
  qvtest::RunOnUiThread([&] { PageCall("keep", "{}", 0); });
  ASSERT_TRUE(kept);
  qvtest::RunOnUiThread([&] {
    PageCall("count", "{}", 1);
    bridge_.reset();  // the control goes before its task runs
  });
  // The task was already queued when the bridge went, and it must notice that and skip the
  // function.
  EXPECT_EQ(runs, 0);
  // The transport is still alive here, so an empty list means that the completion itself did
  // nothing.
  kept(false, "{}");
  EXPECT_TRUE(transport_->sent.empty());
}

TEST_F(CefJSBridgeTest, MalformedMessagesAreDroppedWithoutReply) {
  int runs = 0;
  bridge_->RegisterCppFunc("f", [&](const std::string&, NativeCompletion done) { ++runs; done(false, "{}"); },
                           kBrowser);
  struct Case {
    const char* name;
    // A floating variant that Send() takes over, so each case can be sent only once.
    GVariant* params;
  };
  // The argument type must match as a whole: a missing id, a 64-bit id, an extra field or a bare
  // string is refused. Names are compared with case, and a correct type does not help an unknown,
  // empty or null name.
  const Case cases[] = {
      {"CallCppFunction", nullptr},
      {"CallCppFunction", g_variant_new("(ss)", "f", "{}")},
      {"CallCppFunction", g_variant_new("(ssx)", "f", "{}", gint64{0})},
      {"CallCppFunction", g_variant_new("(ssis)", "f", "{}", 0, "")},
      {"CallCppFunction", g_variant_new("s", "f")},
      {"ExecuteCppCallback", g_variant_new("(is)", 0, "{}")},
      {"FocusedNodeChanged", g_variant_new("(i)", 1)},
      {"callcppfunction", g_variant_new("(ssi)", "f", "{}", 0)},
      {"ExecuteJsCallback", g_variant_new("(ibs)", 0, FALSE, "{}")},  // goes the other way
      {"", g_variant_new("(ssi)", "f", "{}", 0)},
      {nullptr, g_variant_new("(ssi)", "f", "{}", 0)},
  };
  qvtest::RunOnUiThread([&] {
    for (const Case& c : cases) EXPECT_FALSE(Send(c.name, c.params)) << (c.name ? c.name : "(null)");
  });
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(transport_->sent.empty());
  // The integer 1 in the focus message must not pass for true.
  EXPECT_FALSE(bridge_->editable_focus(kBrowser));
}

TEST_F(CefJSBridgeTest, NativeToPageCallRoundTrip) {
  std::vector<std::string> results;
  auto collect = [&](const std::string& r) { results.push_back(r); };
  // Ids count up from 0 in the order of the calls: this one gets 0 and the next gets 1. The main
  // frame goes out as -1.
  ASSERT_TRUE(bridge_->CallJSFunction("who", R"({"x":1})", kBrowser, kMainFrameId, collect));
  ASSERT_TRUE(bridge_->CallJSFunction("who", "{}", kBrowser, 42, collect));
  ASSERT_EQ(transport_->sent.size(), 2u);
  EXPECT_EQ(transport_->sent[0].name, "CallJsFunction");
  EXPECT_EQ(transport_->sent[0].params, R"(('who', '{"x":1}', 0, int64 -1))");
  EXPECT_EQ(transport_->sent[1].params, "('who', '{}', 1, int64 42)");
  EXPECT_EQ(bridge_->pending_native_call_count(), 2u);

  // Answers a native call as a page would; from is the browser the answer claims to come from.
  auto reply = [&](const char* text, std::int32_t id, BrowserId from) {
    return Send(bridge_protocol::kExecuteCppCallback,
                g_variant_new(bridge_protocol::kExecuteCppCallbackType, text, id), from);
  };
  qvtest::RunOnUiThread([&] {
    // The return value reports only the form of the message, so it is true even for answers that
    // are then ignored.
    EXPECT_TRUE(reply(R"({"a":1})", 1, kBrowser + 1));  // well-formed, but not the browser asked: ignored
    EXPECT_TRUE(reply(R"({"a":2})", 1, kBrowser));
    EXPECT_TRUE(reply(R"({"a":3})", 1, kBrowser));  // no longer pending
    EXPECT_TRUE(reply("{}", 9, kBrowser));          // never issued
    EXPECT_TRUE(results.empty());                   // callbacks run in posted tasks
  });
  // Only the first answer from the right browser counts: 1 came from the wrong one, and 3 came
  // after the call was settled.
  EXPECT_EQ(results, std::vector<std::string>{R"({"a":2})"});
  // Call 0 was never answered and stays pending.
  EXPECT_EQ(bridge_->pending_native_call_count(), 1u);
}

TEST_F(CefJSBridgeTest, NativeToPageCallThatCannotBeSentKeepsNothing) {
  transport_->reachable = false;
  EXPECT_FALSE(bridge_->CallJSFunction("f", "{}", kBrowser, kMainFrameId, [](const std::string&) {}));
  // A failed send must not leave its callback behind, since no answer could ever remove it.
  EXPECT_EQ(bridge_->pending_native_call_count(), 0u);
  EXPECT_FALSE(bridge_->CallJSFunction("f", "{}", kMainFrameId, [](const std::string&) {}));  // no view attached
  transport_->reachable = true;
  ASSERT_TRUE(bridge_->CallJSFunction("f", "{}", kBrowser, kMainFrameId, [](const std::string&) {}));
  // The next call gets id 0, as if the failed one had not been made.
  EXPECT_EQ(transport_->sent.back().params, "('f', '{}', 0, int64 -1)");  // the failed call used no id
}

TEST_F(CefJSBridgeTest, PendingCallsGoWithTheirPageAndEverythingWithTheirBrowser) {
  int results = 0;
  auto count = [&](const std::string&) { ++results; };
  // A page that never answers: its calls go when its document or process goes, not before, and only its own.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(bridge_->CallJSFunction("f", "{}", kBrowser, kMainFrameId, count));
  // Ids come from one counter for all browsers: the loop used 0 to 2, so this call gets 3.
  ASSERT_TRUE(bridge_->CallJSFunction("f", "{}", kBrowser + 1, kMainFrameId, count));
  // Drops calls 0 to 2 without running their callbacks.
  bridge_->DropPendingNativeCalls(kBrowser);
  EXPECT_EQ(bridge_->pending_native_call_count(), 1u);
  qvtest::RunOnUiThread([&] {
    // A late answer to a dropped call is ignored; the other browser's call is still answered.
    EXPECT_TRUE(Send(bridge_protocol::kExecuteCppCallback, g_variant_new(bridge_protocol::kExecuteCppCallbackType, "{}", 0)));
    EXPECT_TRUE(Send(bridge_protocol::kExecuteCppCallback, g_variant_new(bridge_protocol::kExecuteCppCallbackType, "{}", 3),
                     kBrowser + 1));
  });
  // Only call 3 was still pending, so only its callback ran.
  EXPECT_EQ(results, 1);

  ASSERT_TRUE(bridge_->RegisterCppFunc("ShowMessageBox", [](const std::string&, NativeCompletion) {}, kBrowser));
  ASSERT_TRUE(bridge_->RegisterCppFunc("ShowMessageBox", [](const std::string&, NativeCompletion) {}, kBrowser + 1));
  ASSERT_TRUE(bridge_->CallJSFunction("f", "{}", kBrowser, kMainFrameId, count));
  // Goes further than dropping calls: the browser's registered functions are removed too.
  bridge_->ForgetBrowser(kBrowser);
  // Call 3 was answered above, so the only call left to drop was the one just made.
  EXPECT_EQ(bridge_->pending_native_call_count(), 0u);
  EXPECT_FALSE(bridge_->HasCppFunc("ShowMessageBox", kBrowser));
  EXPECT_TRUE(bridge_->HasCppFunc("ShowMessageBox", kBrowser + 1));
}

TEST_F(CefJSBridgeTest, FocusIsRecordedPerBrowser) {
  std::vector<std::pair<BrowserId, bool>> changes;
  bridge_->SetFocusedNodeChangedCallback([&](BrowserId b, bool e) { changes.emplace_back(b, e); });
  auto focus = [&](bool editable, BrowserId b) {
    return Send(bridge_protocol::kFocusedNodeChanged, g_variant_new("(b)", editable), b);
  };
  EXPECT_TRUE(focus(true, kBrowser));
  // Repeating the same state is accepted but does not run the callback again.
  EXPECT_TRUE(focus(true, kBrowser));
  EXPECT_TRUE(bridge_->editable_focus(kBrowser));
  EXPECT_FALSE(bridge_->editable_focus(kBrowser + 1));
  EXPECT_TRUE(focus(false, kBrowser));
  // Three reports give two changes: true, a repeated true, then false.
  EXPECT_EQ(changes, (std::vector<std::pair<BrowserId, bool>>{{kBrowser, true}, {kBrowser, false}}));
}

}  // namespace
}  // namespace comp
