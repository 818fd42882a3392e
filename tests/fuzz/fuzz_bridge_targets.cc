// Fuzzed entry points for both ends of the page bridge: a web process (or a page) sends any sequence of messages
// with any name and any serialized arguments, interleaved with frames going away and new contexts appearing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "base/leak_check.h"
#include "base/thread_manager.h"
#include "bridge/cef_js_bridge.h"
#include "bridge/page_bridge.h"
#include "bridge/protocol.h"
#include "tests/fuzz/fuzz_targets.h"
#include "tests/support/ui_loop.h"

namespace fuzz {
namespace {

namespace proto = comp::bridge_protocol;

#define FUZZ_CHECK(condition)                                                             \
  do {                                                                                    \
    if (!(condition)) {                                                                   \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)

// Reads the fuzzer's bytes as a stream of small decisions.
class Input {
 public:
  explicit Input(std::string_view bytes) : bytes_(bytes) {}
  bool empty() const { return bytes_.empty(); }
  unsigned Byte() {
    if (bytes_.empty()) return 0;
    const auto b = static_cast<unsigned char>(bytes_[0]);
    bytes_.remove_prefix(1);
    return b;
  }
  std::string_view Take(std::size_t n) {
    n = std::min(n, bytes_.size());
    std::string_view part = bytes_.substr(0, n);
    bytes_.remove_prefix(n);
    return part;
  }

 private:
  std::string_view bytes_;
};

// One message as a web process could send it: a name and a tuple deserialized from untrusted bytes. The type is
// mostly the right one for some message, so that the argument checks pass often enough to reach the handlers.
struct Message {
  std::string name;
  base::GVariantPtr params;
};

Message NextMessage(Input& in) {
  static const char* const kNames[] = {proto::kCallCppFunction, proto::kExecuteCppCallback,
                                       proto::kFocusedNodeChanged, proto::kExecuteJsCallback,
                                       proto::kCallJsFunction,     "callcppfunction"};
  static const char* const kTypes[] = {proto::kCallCppFunctionType,    proto::kExecuteCppCallbackType,
                                       proto::kFocusedNodeChangedType, proto::kExecuteJsCallbackType,
                                       proto::kCallJsFunctionType,     "()",
                                       "(sis)",                        "v",
                                       "(ssiii)",                      "(msi)"};
  Message m;
  m.name = kNames[in.Byte() % std::size(kNames)];
  const char* type = kTypes[in.Byte() % std::size(kTypes)];
  const std::size_t size = in.Byte() | (in.Byte() << 8);
  std::string_view data = in.Take(size);
  // Untrusted serialized data: GLib checks it and reads malformed data as default values.
  GBytes* bytes = g_bytes_new(data.data(), data.size());
  GVariant* v = g_variant_new_from_bytes(G_VARIANT_TYPE(type), bytes, FALSE);
  g_bytes_unref(bytes);
  m.params.reset(g_variant_ref_sink(v));
  return m;
}

// Counts what the native end sends; every reply must be well formed.
class CountingTransport : public comp::BridgeTransport {
 public:
  bool SendToPage(comp::BrowserId browser, const char* name, GVariant* params) override {
    base::GVariantPtr owned(g_variant_ref_sink(params));
    if (std::strcmp(name, proto::kExecuteJsCallback) == 0) {
      FUZZ_CHECK(proto::HasType(owned.get(), proto::kExecuteJsCallbackType));
      ++replies;
    }
    return browser != kGoneBrowser;
  }
  static constexpr comp::BrowserId kGoneBrowser = 3;
  int replies = 0;
};

}  // namespace

void FuzzNativeBridge(std::string_view bytes) {
  auto transport = std::make_shared<CountingTransport>();
  int expected_replies = 0;
  {
    std::shared_ptr<comp::CefJSBridge> bridge = comp::CefJSBridge::Create();
    bridge->SetTransport(transport);
    std::vector<comp::NativeCompletion> later;
    qvtest::RunOnUiThread([&] {
      // A function that answers at once (twice: the second answer must be ignored) and one that answers later.
      for (comp::BrowserId browser : {1, 2, 3}) {
        bridge->RegisterCppFunc("ShowMessageBox", [](const std::string& params, comp::NativeCompletion done) {
          done(params.empty(), "{}");
          done(true, "{}");
        }, browser);
        bridge->RegisterCppFunc("Later", [&later](const std::string&, comp::NativeCompletion done) {
          later.push_back(std::move(done));
        }, browser);
      }
      for (comp::BrowserId browser : {1, 2}) {
        bridge->CallJSFunction("f", "{}", browser, comp::kMainFrameId, [](const std::string&) {});
      }
      Input in(bytes);
      while (!in.empty()) {
        const comp::BrowserId browser = 1 + in.Byte() % 4;
        Message m = NextMessage(in);
        const bool known = m.name == proto::kCallCppFunction || m.name == proto::kExecuteCppCallback ||
                           m.name == proto::kFocusedNodeChanged;
        const bool taken = bridge->HandleMessage(browser, m.name.c_str(), m.params.get());
        const char* type = m.name == proto::kCallCppFunction      ? proto::kCallCppFunctionType
                           : m.name == proto::kExecuteCppCallback ? proto::kExecuteCppCallbackType
                                                                  : proto::kFocusedNodeChangedType;
        FUZZ_CHECK(taken == (known && proto::HasType(m.params.get(), type)));
        if (taken && m.name == proto::kCallCppFunction) ++expected_replies;
      }
    });
    // Answers given after the page's calls were handled still reach it; the bridge going first drops them.
    for (auto& done : later) done(false, "{\"late\":true}");
  }
  // Every page call settles with exactly one reply.
  FUZZ_CHECK(transport->replies == expected_replies);
}

void FuzzPageBridge(std::string_view bytes) {
  class Recording : public comp::PageTransport {
   public:
    void SendToNative(comp::PageId, const char* name, GVariant* params) override {
      base::GVariantPtr owned(g_variant_ref_sink(params));
      if (std::strcmp(name, proto::kExecuteCppCallback) == 0) {
        FUZZ_CHECK(proto::HasType(owned.get(), proto::kExecuteCppCallbackType));
      }
    }
  } transport;
  static JSCVirtualMachine* vm = [] {
    // The interpreter only: the engine's compiler threads keep blocks LeakSanitizer reports, and pages' scripts
    // here are too short to be compiled anyway.
    g_setenv("JSC_useJIT", "false", FALSE);
    return jsc_virtual_machine_new();
  }();
  // The engine keeps two small blocks of every global object's set-up for the life of the process (atom strings
  // of JSGlobalObject::init), where LeakSanitizer cannot see them. Nothing of ours is allocated in between.
  auto new_context = [] {
    base::EngineOwnedAllocations engine_owned;
    return base::GObjectPtr<JSCContext>::Adopt(jsc_context_new_with_virtual_machine(vm));
  };
  // A page that registered functions and made calls; its callbacks throw, call again, or navigate away.
  static const char kPage[] = R"(
    var log = [];
    ClientBridge.register('f', p => ({echo: p}));
    ClientBridge.register('g', p => 7);
    ClientBridge.register('t', p => { throw new Error('x'); });
    ClientBridge.call('a', {}, (e, r) => log.push(r));
    ClientBridge.call('b', 1, (e, r) => { throw r; });
    ClientBridge.call('c', (e, r) => ClientBridge.call('d', r, () => 0));
  )";
  std::shared_ptr<comp::PageBridge> bridge = comp::PageBridge::Create(&transport);
  std::vector<base::GObjectPtr<JSCContext>> contexts;
  auto open = [&](comp::PageId page, comp::FrameId frame, bool main) {
    contexts.push_back(new_context());
    bridge->OnWindowObjectCleared(page, frame, main, contexts.back().get());
    auto r = base::GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(contexts.back().get(), kPage, -1));
    jsc_context_clear_exception(contexts.back().get());
  };
  open(1, 10, true);
  open(1, 11, false);
  open(2, 20, true);
  Input in(bytes);
  while (!in.empty()) {
    const unsigned op = in.Byte();
    const comp::PageId page = 1 + in.Byte() % 3;
    switch (op % 8) {
      case 0:
        bridge->OnFrameGone(10 * page + in.Byte() % 2);
        break;
      case 1:
        open(page, 10 * page + in.Byte() % 2, in.Byte() % 2 == 0);
        break;
      case 2:
        bridge->OnPageGone(page);
        break;
      default: {
        Message m = NextMessage(in);
        const bool known = m.name == proto::kExecuteJsCallback || m.name == proto::kCallJsFunction;
        const char* type =
            m.name == proto::kExecuteJsCallback ? proto::kExecuteJsCallbackType : proto::kCallJsFunctionType;
        const bool taken = bridge->HandleMessage(page, m.name.c_str(), m.params.get());
        FUZZ_CHECK(taken == (known && proto::HasType(m.params.get(), type)));
      }
    }
    // Each page made three calls and each callback makes at most one more.
    FUZZ_CHECK(bridge->pending_call_count() <= 6 * contexts.size());
  }
}

}  // namespace fuzz
