// The page end against a real JavaScriptCore context, with the native end replaced by a recorder.
#include "bridge/page_bridge.h"

#include <gtest/gtest.h>

#include <climits>

#include "bridge/protocol.h"
#include "tests/bridge/fake_messages.h"

namespace comp {
namespace {

using qvtest::RecordedMessage;

// Messages are recorded as they are sent, in order, so a test can compare the name, the target
// page and the printed parameters after the script has run. Tests that count messages rely on
// nothing else writing to sent.
class RecordingTransport : public PageTransport {
 public:
  void SendToNative(PageId page, const char* name, GVariant* params) override {
    sent.push_back(qvtest::Record(page, name, params));
  }
  std::vector<RecordedMessage> sent;
};

constexpr PageId kPage = 1;
constexpr FrameId kMainFrame = 10;
constexpr FrameId kSubFrame = 11;

class PageBridgeTest : public ::testing::Test {
 protected:
  // Announcing main_ as the main frame of page 1 is what puts ClientBridge into it, so no script
  // may run earlier. A test may call this again to start over: the bridge and the context are
  // replaced, but transport_ keeps what it recorded.
  void SetUp() override {
    bridge_ = PageBridge::Create(&transport_);
    main_ = NewContext();
    bridge_->OnWindowObjectCleared(kPage, kMainFrame, true, main_.get());
  }

  // jsc_context_new hands over a full reference, hence Adopt. Each context made this way has a
  // virtual machine of its own, so frames here share no script objects.
  static base::GObjectPtr<JSCContext> NewContext() { return base::GObjectPtr<JSCContext>::Adopt(jsc_context_new()); }

  // Runs script; returns its result as text, or "throws: <message>".
  static std::string Eval(JSCContext* context, const std::string& script) {
    auto value = base::GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context, script.c_str(), -1));
    // A script error is not in the returned value but stays set on the context. It has to be
    // cleared, or the next Eval on this context would report it again. The message belongs to the
    // exception, so it is copied into text first.
    if (JSCException* exception = jsc_context_get_exception(context)) {
      std::string text = std::string("throws: ") + jsc_exception_get_message(exception);
      jsc_context_clear_exception(context);
      return text;
    }
    base::GCharPtr text(jsc_value_to_string(value.get()));
    return text.get();
  }
  std::string Eval(const std::string& script) { return Eval(main_.get(), script); }

  // Plays the native end's answer to a page call; id is the number the call was sent with. The
  // expected true means only that the message was well formed: replies with an unknown id or from
  // the wrong page return true as well and are then ignored.
  void Reply(std::int32_t id, bool error, const char* json, PageId page = kPage) {
    EXPECT_TRUE(bridge_->HandleMessage(page, bridge_protocol::kExecuteJsCallback,
                                       g_variant_new(bridge_protocol::kExecuteJsCallbackType, id, error, json)));
  }
  // Plays a native call to a registered page function. A frame of -1 addresses the main frame,
  // other values a frame id, and id comes back in the ExecuteCppCallback answer. g_variant_new
  // reads variadic arguments by the widths in its format, so the frame is cast to exactly 64 bits.
  void CallJs(const char* name, const char* params, std::int32_t id, std::int64_t frame, PageId page = kPage) {
    EXPECT_TRUE(bridge_->HandleMessage(page, bridge_protocol::kCallJsFunction,
                                       g_variant_new(bridge_protocol::kCallJsFunctionType, name, params, id,
                                                     static_cast<gint64>(frame))));
  }

  // Declared before bridge_ and so destroyed after it, because the bridge is given only a plain
  // pointer to the transport.
  RecordingTransport transport_;
  std::shared_ptr<PageBridge> bridge_;
  base::GObjectPtr<JSCContext> main_;
};

TEST_F(PageBridgeTest, CallChecksItsArgumentsAndSendsTheParameterText) {
  struct Case {
    const char* script;
    const char* outcome;  // the exception, or the sent arguments
  };
  // The rows follow one rule: a function in second place is the callback, and the parameters
  // become '{}'; otherwise the second argument is the value and the third must be a function. The
  // value must have a JSON text, so undefined and a cycle are refused while null is sent as
  // 'null'.
  const Case cases[] = {
      {"ClientBridge.call()", "throws: Invalid arguments."},
      {"ClientBridge.call('f')", "throws: Invalid arguments."},
      {"ClientBridge.call('f', {a: 1})", "throws: Invalid arguments."},  // value without callback
      {"ClientBridge.call('f', undefined, cb)", "throws: Invalid arguments."},
      {"ClientBridge.call('f', () => 1, cb)", "sent ('f', '{}', 0)"},  // a function value is the callback
      {"ClientBridge.call('f', {}, 'not a function')", "throws: Invalid arguments."},
      {"ClientBridge.call(7, cb)", "throws: Invalid arguments."},
      {"ClientBridge.call('f', {self: (o => (o.o = o))({})}, cb)", "throws: Invalid arguments."},  // a cycle
      {"ClientBridge.call('f', cb)", "sent ('f', '{}', 0)"},
      {"ClientBridge.call('f', cb, 'ignored')", "sent ('f', '{}', 0)"},
      {"ClientBridge.call('ShowMessageBox', 'hello', cb)", "sent ('ShowMessageBox', '\"hello\"', 0)"},
      {"ClientBridge.call('f', {a: [1, 'x'], b: null}, cb)", "sent ('f', '{\"a\":[1,\"x\"],\"b\":null}', 0)"},
      {"ClientBridge.call('f', null, cb)", "sent ('f', 'null', 0)"},
      {"ClientBridge.call('\u4f60\u597d', 3, cb)", "sent ('\u4f60\u597d', '3', 0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // A fresh process each time, so every accepted call carries id 0.
    SetUp();
    Eval("var cb = () => {};");
    std::string result = Eval(c.script);
    // rfind with position 0 is a prefix test. An empty outcome means the call was accepted, and
    // the text to compare is then built from the recorded message.
    std::string outcome = result.rfind("throws:", 0) == 0 ? result : "";
    if (outcome.empty()) {
      ASSERT_EQ(transport_.sent.size(), 1u);
      EXPECT_EQ(transport_.sent[0].name, "CallCppFunction");
      EXPECT_EQ(transport_.sent[0].target, kPage);
      outcome = "sent " + transport_.sent[0].params;
      EXPECT_EQ(result, "undefined");
    } else {
      EXPECT_TRUE(transport_.sent.empty());
    }
    EXPECT_EQ(outcome, c.outcome);
    // SetUp renews the bridge but not the recorder, so without this the next accepted call would
    // find two messages.
    transport_.sent.clear();
  }
}

TEST_F(PageBridgeTest, CallsOverTheSizeCapAreRefusedBeforeSending) {
  // The cap counts the function name and the parameter text: "f" plus a JSON string of n characters takes n + 3.
  const std::size_t cap = bridge_protocol::kMaxMessageBytes;
  Eval("var cb = () => {};");
  // Exactly at the cap: 1 for the name, cap - 3 letters and 2 quotes make cap, which is still
  // accepted.
  EXPECT_EQ(Eval("ClientBridge.call('f', 'a'.repeat(" + std::to_string(cap - 3) + "), cb)"), "undefined");
  ASSERT_EQ(transport_.sent.size(), 1u);
  // The first script is one over, 1 + (cap - 2) + 2 = cap + 1. The last is over through its name,
  // since the default '{}' adds 2 to cap. The explicit std::string gives all three elements one
  // type, which the braced list needs to be deduced.
  for (const std::string& script : {"ClientBridge.call('f', 'a'.repeat(" + std::to_string(cap - 2) + "), cb)",
                                    std::string("ClientBridge.call('f', 'a'.repeat(10 * 1024 * 1024), cb)"),
                                    "ClientBridge.call('g'.repeat(" + std::to_string(cap) + "), cb)"}) {
    EXPECT_EQ(Eval(script), "throws: Message too long.");
  }
  EXPECT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(bridge_->pending_call_count(), 1u);  // refused calls hold nothing
  // A page function's result over the cap is not sent either.
  Eval("ClientBridge.register('big', () => ({t: 'a'.repeat(" + std::to_string(cap) + ")}));");
  // The text's letters alone fill the cap, so the object around them pushes the result over it.
  // The native caller gets no answer at all, and the count stays at the one accepted call.
  CallJs("big", "{}", 3, -1);
  EXPECT_EQ(transport_.sent.size(), 1u);
}

TEST_F(PageBridgeTest, RegisterChecksItsArguments) {
  EXPECT_EQ(Eval("ClientBridge.register()"), "throws: Invalid arguments.");
  EXPECT_EQ(Eval("ClientBridge.register('f')"), "throws: Invalid arguments.");
  EXPECT_EQ(Eval("ClientBridge.register(1, () => {})"), "throws: Invalid arguments.");
  EXPECT_EQ(Eval("ClientBridge.register('f', {})"), "throws: Invalid arguments.");
  EXPECT_EQ(Eval("ClientBridge.register('f', () => {})"), "undefined");
  // A name can be registered once per frame. The second attempt fails with a message of its own,
  // distinct from the one for bad arguments, and leaves the count at 1.
  EXPECT_EQ(Eval("ClientBridge.register('f', () => {})"), "throws: Failed to register function.");
  EXPECT_EQ(bridge_->page_function_count(), 1u);
}

// The wrapper calls original as a bare function, in strict mode without a receiver, so call must
// work without ClientBridge as its this value.
TEST_F(PageBridgeTest, PageScriptMayWrapTheMembersButNotReplaceTheObject) {
  // A logging wrapper in strict mode, as page libraries write them: it takes the place of call and still reaches
  // the native end through the original.
  EXPECT_EQ(Eval("'use strict'; var log = []; const original = ClientBridge.call;"
                 "ClientBridge.call = function (name, ...rest) { log.push(name); return original(name, ...rest); };"
                 "ClientBridge.call('f', () => {}); log.join()"),
            "f");
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0].params, "('f', '{}', 0)");
  // The expected text is what typeof answers for a missing member, so the deletion took effect.
  EXPECT_EQ(Eval("delete ClientBridge.register; typeof ClientBridge.register"), "undefined");
  // The outcome of the assignment itself is not checked. The next line reads call back, which
  // would be missing had the empty object taken the place of the bridge.
  Eval("ClientBridge = {};");
  EXPECT_EQ(Eval("typeof ClientBridge.call"), "function");
}

// One counter serves the whole bridge, not one per page or frame: three calls from three contexts
// get 0, 1 and 2. The target still names the page each call came from.
TEST_F(PageBridgeTest, IdsStartAtZeroAndGrowAcrossFramesAndPages) {
  auto sub = NewContext();
  auto other_page = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kSubFrame, false, sub.get());
  bridge_->OnWindowObjectCleared(2, 20, true, other_page.get());
  Eval("ClientBridge.call('a', () => {})");
  Eval(sub.get(), "ClientBridge.call('b', () => {})");
  Eval(other_page.get(), "ClientBridge.call('c', () => {})");
  ASSERT_EQ(transport_.sent.size(), 3u);
  EXPECT_EQ(transport_.sent[0].params, "('a', '{}', 0)");
  EXPECT_EQ(transport_.sent[1].params, "('b', '{}', 1)");
  EXPECT_EQ(transport_.sent[2].params, "('c', '{}', 2)");
  EXPECT_EQ(transport_.sent[2].target, 2u);
  EXPECT_EQ(bridge_->pending_call_count(), 3u);
}

// The replies come in reverse order, and got lists them as they arrive, so call 1 stands first.
// The callback receives the error flag and then the parsed JSON value. The second reply to id 0
// finds nothing, because the first one removed the pending call.
TEST_F(PageBridgeTest, ReplyReachesTheCallbackOnce) {
  Eval("var got = []; ClientBridge.call('f', (err, v) => got.push([err, v]));");
  Eval("ClientBridge.call('g', 1, (err, v) => got.push([err, v]));");
  Reply(1, true, R"({"message":"Function does not exist."})");
  Reply(0, false, R"({"message":"Success."})");
  Reply(0, false, R"({"message":"again"})");  // no longer pending
  EXPECT_EQ(Eval("JSON.stringify(got)"),
            R"([[true,{"message":"Function does not exist."}],[false,{"message":"Success."}]])");
  EXPECT_EQ(bridge_->pending_call_count(), 0u);
}

// Text that does not parse is passed on unchanged as a string instead of being dropped, so the
// callback still runs. The typeof prefix in got tells such a string from a parsed value.
TEST_F(PageBridgeTest, ResultsThatAreNotJsonArriveAsText) {
  Eval("var got; ClientBridge.call('f', (err, v) => { got = typeof v + ':' + v; });");
  Reply(0, false, "not json {");
  EXPECT_EQ(Eval("got"), "string:not json {");
}

TEST_F(PageBridgeTest, RepliesForUnknownReleasedOrForeignCallsAreIgnored) {
  Eval("var calls = 0; ClientBridge.call('f', () => calls++);");
  Reply(5, false, "{}");      // never issued
  // The id matches a pending call but the page does not. The call must stay pending, or one page's
  // reply could complete another page's call.
  Reply(0, false, "{}", 99);  // issued by another page
  EXPECT_EQ(bridge_->pending_call_count(), 1u);

  // A reload: the frame gets a new window object and the old context is released with its calls.
  auto reloaded = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kMainFrame, true, reloaded.get());
  EXPECT_EQ(bridge_->pending_call_count(), 0u);
  Reply(0, false, "{}");
  // Evaluated in the old context, which the fixture still holds, to show that the late reply did
  // not run the released callback.
  EXPECT_EQ(Eval("calls"), "0");
}

// Script can keep the call function after its window object has been replaced. Such a call returns
// undefined like an accepted one instead of throwing, but nothing is sent.
TEST_F(PageBridgeTest, BridgeOfAReleasedContextSendsNothing) {
  Eval("var stale = ClientBridge.call;");
  auto reloaded = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kMainFrame, true, reloaded.get());
  EXPECT_EQ(Eval("stale('f', () => {})"), "undefined");
  EXPECT_TRUE(transport_.sent.empty());
}

// The first callback's error must not keep later replies from being delivered: the second call
// gets id 1, and its callback raises n to 1.
TEST_F(PageBridgeTest, ACallbackThatThrowsDoesNotStopTheBridge) {
  Eval("var n = 0; ClientBridge.call('f', () => { throw new Error('boom'); });");
  Reply(0, false, "{}");
  Eval("ClientBridge.call('f', () => { n++; });");
  Reply(1, false, "{}");
  EXPECT_EQ(Eval("n"), "1");
}

// Ids stay non-negative: after 2147483647 comes 0, not the negative number a plain 32-bit wrap
// would give.
TEST_F(PageBridgeTest, PendingIdIsNotReusedAfterWrapAround) {
  bridge_->set_next_page_call_id_for_testing(INT32_MAX);
  Eval("ClientBridge.call('a', () => {})");
  Eval("ClientBridge.call('b', () => {})");
  ASSERT_EQ(transport_.sent.size(), 2u);
  EXPECT_EQ(transport_.sent[0].params, "('a', '{}', 2147483647)");
  EXPECT_EQ(transport_.sent[1].params, "('b', '{}', 0)");

  // Winding the counter back stands in for a full round of ids. With 0 still pending the call is
  // refused, since reusing the id would leave two callbacks waiting for one reply.
  bridge_->set_next_page_call_id_for_testing(0);  // 0 is still pending
  EXPECT_EQ(Eval("ClientBridge.call('c', () => {})"), "throws: Failed to call function c.");
  EXPECT_EQ(transport_.sent.size(), 2u);
  Reply(0, false, "{}");
  // Once the reply has freed id 0, the same call succeeds with exactly that id, which shows that
  // the refused attempt left the counter where it was.
  EXPECT_EQ(Eval("ClientBridge.call('c', () => {})"), "undefined");  // the id was not advanced
  EXPECT_EQ(transport_.sent.back().params, "('c', '{}', 0)");
}

// Both frames may use the name 'who' without a clash, since a function is found by its name
// together with its frame.
TEST_F(PageBridgeTest, PageFunctionsAreKeyedByNameAndFrame) {
  auto sub = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kSubFrame, false, sub.get());
  Eval("ClientBridge.register('who', p => ({frame: 'main', got: p}))");
  Eval(sub.get(), "ClientBridge.register('who', p => ({frame: 'sub', got: p}))");
  EXPECT_EQ(bridge_->page_function_count(), 2u);

  CallJs("who", R"({"x":1})", 4, -1);
  CallJs("who", "[2]", 5, static_cast<std::int64_t>(kSubFrame));
  // Frame 11 belongs to page 1, so a message for page 2 naming it is well formed but reaches no
  // function. That is why only two answers follow, each with its result text first and the
  // caller's id second.
  CallJs("who", "{}", 6, static_cast<std::int64_t>(kSubFrame), 2);  // the frame is not in that page
  ASSERT_EQ(transport_.sent.size(), 2u);
  EXPECT_EQ(transport_.sent[0].name, "ExecuteCppCallback");
  EXPECT_EQ(transport_.sent[0].params, R"(('{"frame":"main","got":{"x":1}}', 4))");
  EXPECT_EQ(transport_.sent[1].params, R"(('{"frame":"sub","got":[2]}', 5))");
}

TEST_F(PageBridgeTest, OnlyObjectResultsAreAnswered) {
  Eval("ClientBridge.register('num', () => 42); ClientBridge.register('none', () => {});"
       "ClientBridge.register('nul', () => null); ClientBridge.register('arr', () => [1]);"
       "ClientBridge.register('throws', () => { throw 1; }); ClientBridge.register('fn', () => () => 1);");
  // A number, undefined, null, a thrown value, a function and an unregistered name all end without
  // an answer, though CallJs still expects each message to be accepted. An array counts as an
  // object and is answered below.
  for (const char* name : {"num", "none", "nul", "throws", "fn", "missing"}) CallJs(name, "{}", 1, -1);
  EXPECT_TRUE(transport_.sent.empty());
  CallJs("arr", "{}", 2, -1);
  ASSERT_EQ(transport_.sent.size(), 1u);
  EXPECT_EQ(transport_.sent[0].params, "('[1]', 2)");
}

// A new window object in a frame drops only that frame's functions. The name is then free again in
// the new context, while the sub-frame's function of the same name remains.
TEST_F(PageBridgeTest, ReleasedFramesLoseTheirFunctionsAndMayRegisterAgain) {
  auto sub = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kSubFrame, false, sub.get());
  Eval("ClientBridge.register('f', () => ({}))");
  Eval(sub.get(), "ClientBridge.register('f', () => ({}))");

  auto reloaded = NewContext();
  bridge_->OnWindowObjectCleared(kPage, kMainFrame, true, reloaded.get());
  EXPECT_EQ(bridge_->page_function_count(), 1u);  // the sub-frame keeps its own
  // Frame -1 means the main frame alone; the sub-frame's f does not stand in for the one that is
  // gone.
  CallJs("f", "{}", 1, -1);
  EXPECT_TRUE(transport_.sent.empty());
  EXPECT_EQ(Eval(reloaded.get(), "ClientBridge.register('f', () => ({}))"), "undefined");

  // The count goes from 2 (the new main frame and the sub-frame) to 1 when the sub-frame goes,
  // then to 0 with the page.
  bridge_->OnFrameGone(kSubFrame);
  EXPECT_EQ(bridge_->page_function_count(), 1u);
  bridge_->OnPageGone(kPage);
  EXPECT_EQ(bridge_->page_function_count(), 0u);
}

TEST_F(PageBridgeTest, MalformedMessagesAreDropped) {
  Eval("var calls = 0; ClientBridge.call('f', () => calls++); ClientBridge.register('g', () => ({}));");
  struct Case {
    const char* name;
    GVariant* params;
  };
  // The rows with parameters for known names differ from the expected type in one way each: a
  // missing field, a 64-bit id, an extra string, a 32-bit frame, a plain string instead of a
  // tuple. Names must match exactly, letter case included.
  const Case cases[] = {
      {"ExecuteJsCallback", nullptr},
      {"ExecuteJsCallback", g_variant_new("(ib)", 0, TRUE)},
      {"ExecuteJsCallback", g_variant_new("(xbs)", gint64{0}, TRUE, "{}")},
      {"ExecuteJsCallback", g_variant_new("(ibss)", 0, TRUE, "{}", "")},
      {"CallJsFunction", g_variant_new("(ssii)", "g", "{}", 0, -1)},
      {"CallJsFunction", g_variant_new_string("g")},
      {"executejscallback", g_variant_new("(ibs)", 0, TRUE, "{}")},
      {"Unknown", g_variant_new("(ibs)", 0, TRUE, "{}")},
      {nullptr, g_variant_new("(ibs)", 0, TRUE, "{}")},
  };
  for (const Case& c : cases) {
    // g_variant_new returns a floating reference; sinking it makes params the owner, which frees
    // the value at the end of each round.
    base::GVariantPtr params(c.params ? g_variant_ref_sink(c.params) : nullptr);
    EXPECT_FALSE(bridge_->HandleMessage(kPage, c.name, params.get())) << (c.name ? c.name : "(null)");
  }
  // Several rows carry id 0, the id of the pending call, and others name the registered g. Had one
  // been acted on, calls would have risen or an answer would have been sent.
  EXPECT_EQ(Eval("calls"), "0");
  EXPECT_EQ(bridge_->pending_call_count(), 1u);
  EXPECT_EQ(transport_.sent.size(), 1u);  // only the call itself
}

// Each page starts as not editable, so the first false sends nothing. The five values for page 1
// yield just true and false. Page 2 has its own state, so its true is sent although page 1 has
// already reported one.
TEST_F(PageBridgeTest, FocusChangesAreSentOnlyWhenTheyChange) {
  for (bool editable : {false, true, true, false, false}) bridge_->OnFocusedNodeChanged(kPage, editable);
  bridge_->OnFocusedNodeChanged(2, true);
  ASSERT_EQ(transport_.sent.size(), 3u);
  EXPECT_EQ(transport_.sent[0].params, "(true,)");
  EXPECT_EQ(transport_.sent[1].params, "(false,)");
  EXPECT_EQ(transport_.sent[2].target, 2u);
  EXPECT_EQ(transport_.sent[2].name, "FocusedNodeChanged");
}

// The function kept by script outlives the bridge it belongs to, with a call still pending. It
// must notice that the bridge is gone and return undefined.
TEST_F(PageBridgeTest, ContextsOutliveTheBridgeSafely) {
  Eval("var keep = ClientBridge.call; ClientBridge.call('f', () => {});");
  bridge_.reset();
  EXPECT_EQ(Eval("keep('f', () => {})"), "undefined");
}

}  // namespace
}  // namespace comp
