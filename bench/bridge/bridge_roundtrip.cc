// Round trip page -> native function -> page callback through the bridge, against the engine's own script message
// handler with reply, in the same page and run. The page is served cross-origin isolated, so performance.now() has
// microsecond resolution. Run under a display: tests/support/with-x build/bench/bridge/bench_bridge_roundtrip
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/thread_manager.h"
#include "bridge/cef_js_bridge.h"
#include "bridge/web_view_transport.h"
#include "tests/bridge/web_view_harness.h"
#include "tests/support/https_server.h"
#include "tests/support/ui_loop.h"

namespace {

// The page awaits every answer before its next call, so the times are for one call in flight, not
// for throughput. Each side first makes 300 warm-up calls whose samples go into throwaway arrays,
// then the two take turns in blocks. `ours` and `theirs` write their send time through the shared
// `into_sent`, which `run` must point at the right array before its first call. An answer that
// doesn't carry the same `i` back throws and ends the run, so both native handlers have to echo
// their argument.
constexpr char kPage[] = R"(<!doctype html><html><body><script>
function stats(samples) {
  const sorted = samples.slice().sort((a, b) => a - b);
  const mean = samples.reduce((a, b) => a + b, 0) / samples.length;
  return {mean, p50: sorted[Math.floor(sorted.length * 0.5)], p99: sorted[Math.floor(sorted.length * 0.99)]};
}
// The page end's own share: how long the call itself takes before it returns (arguments to JSON, message built and
// handed to the engine), kept per side.
const sent = {ours: [], theirs: []};
let into_sent = null;
const ours = i => new Promise(r => {
  const t = performance.now();
  ClientBridge.call('Echo', {i}, (e, v) => r(v));
  into_sent.push(performance.now() - t);
});
const theirs = i => {
  const t = performance.now();
  const p = window.webkit.messageHandlers.echo.postMessage({i});
  into_sent.push(performance.now() - t);
  return p;
};
async function run(call, count, into, into_sent_now) {
  into_sent = into_sent_now;
  for (let i = 0; i < count; i++) {
    const t0 = performance.now();
    const v = await call(i);
    into.push(performance.now() - t0);
    if (!v || v.i !== i) throw new Error('wrong answer at ' + i);
  }
}
async function bench(total, block) {
  await run(ours, 300, [], []);
  await run(theirs, 300, [], []);
  const a = [], b = [];
  // Alternating blocks, so drift of the machine hits both alike.
  for (let done = 0; done < total; done += block) {
    await run(ours, block, a, sent.ours);
    await run(theirs, block, b, sent.theirs);
  }
  return {isolated: self.crossOriginIsolated, ours: stats(a), theirs: stats(b), n: a.length,
          ours_sent: stats(sent.ours), theirs_sent: stats(sent.theirs)};
}
</script></body></html>)";

// Replies within the signal itself and hands the page's own value straight back, so the engine
// side is measured with no work of ours in it. TRUE tells WebKit that the message was taken.
gboolean OnEcho(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer) {
  webkit_script_message_reply_return_value(reply, value);
  return TRUE;
}

// The native end's share of each bridge round trip, on the UI thread: from the message's arrival to the native
// function (the posted task's wait) and from there to the reply handed to the engine (reply built and sent).
struct NativeEndTimes {
  // One slot is enough because the page never has two bridge calls open: each arrival is read by
  // its own Echo call before the next message overwrites it.
  gint64 arrived = 0;
  // Both lists hold microseconds, one entry per Echo call, with the page's warm-up included: a
  // default run gives 300 + 10000 = 10300 entries, while the page's own figures cover 10000.
  std::vector<double> to_function;
  std::vector<double> to_reply_sent;
};

// Only takes the timestamp. Returning TRUE would end the emission here, and the bridge would never
// see the message.
gboolean OnBridgeMessageArrived(WebKitWebView*, WebKitUserMessage*, gpointer data) {
  static_cast<NativeEndTimes*>(data)->arrived = g_get_monotonic_time();
  return FALSE;  // the bridge's own handler runs next
}

// Takes microseconds and prints milliseconds. The vector is a copy, so sorting leaves the caller's
// order alone; the empty check protects both `size() - 1` and `back()`.
std::string Percentiles(std::vector<double> samples) {
  if (samples.empty()) return "none";
  std::sort(samples.begin(), samples.end());
  // The index is cut down to a whole number, without interpolation: for 10300 samples, q = 0.99
  // gives 0.99 * 10299 = 10196.01, so entry 10196.
  auto at = [&](double q) { return samples[static_cast<std::size_t>(q * (samples.size() - 1))]; };
  char text[128];
  std::snprintf(text, sizeof text, "p50 %.4f ms  p99 %.4f ms  max %.4f ms", at(0.5) / 1000.0, at(0.99) / 1000.0,
                samples.back() / 1000.0);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  int total = argc > 1 ? std::atoi(argv[1]) : 10000;
  // Also covers text that isn't a number, which atoi turns into 0. The minimum equals the block
  // size passed to `bench` below, so at least one full block runs per side.
  if (total < 1000) total = 1000;
  // Stays 1 on every early return below and becomes 0 only once the results are printed.
  int rc = 1;
  qvtest::HttpsServer server;
  if (!server.ok()) {
    std::fprintf(stderr, "server: %s\n", server.error().c_str());
    return 1;
  }
  // Both headers are needed for isolation; the page reports `crossOriginIsolated` back so that the
  // output shows whether it took effect.
  server.AddRoute("/bench.html", {200, "text/html; charset=utf-8", kPage,
                                  {{"Cross-Origin-Opener-Policy", "same-origin"},
                                   {"Cross-Origin-Embedder-Policy", "require-corp"}}});
  qvtest::WebViewHarness harness(QV_ENGINE_DIR, server.certificate(), {"127.0.0.1:" + std::to_string(server.port())});
  auto bridge = comp::CefJSBridge::Create();
  NativeEndTimes times;
  // Has to be connected before BridgeHost is made: GObject runs handlers in the order they were
  // connected, and the arrival must be stamped before the bridge handles the message.
  g_signal_connect(harness.view(), "user-message-received", G_CALLBACK(&OnBridgeMessageArrived), &times);
  comp::BridgeHost host(harness.view(), bridge);
  bridge->RegisterCppFunc(
      "Echo",
      [&times](const std::string& params, comp::NativeCompletion done) {
        // Both clock readings are taken before anything is stored, so growing the vectors doesn't
        // count towards the reply time.
        const gint64 called = g_get_monotonic_time();
        done(false, params);
        const gint64 sent = g_get_monotonic_time();
        times.to_function.push_back(static_cast<double>(called - times.arrived));
        times.to_reply_sent.push_back(static_cast<double>(sent - called));
      },
      host.browser_id());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(harness.view());
  // The name "echo" has to agree in three places: here, in the signal's detail below, and in the
  // page's `messageHandlers.echo`.
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "echo", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::echo", G_CALLBACK(&OnEcho), nullptr);

  qvtest::RunOnUiThread([&] {
    if (!harness.LoadAndWait(server.Url("/bench.html"))) {
      std::fprintf(stderr, "load failed\n");
      return;
    }
    // With the default total of 10000 and blocks of 1000, each side gets ten blocks.
    std::string result = harness.CallAsync("return bench(" + std::to_string(total) + ", 1000);", 600000);
    // Failures come back in the same string as results, so they are sorted out before it is parsed
    // as JSON.
    if (result.rfind("exception", 0) == 0 || result == "timeout") {
      std::fprintf(stderr, "%s\n", result.c_str());
      return;
    }
    // This context serves only to parse the result; it is separate from the page's.
    auto parsed = base::GObjectPtr<JSCContext>::Adopt(jsc_context_new());
    auto value = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_from_json(parsed.get(), result.c_str()));
    if (!value || !jsc_value_is_object(value.get())) return;
    // Looks up two levels, so `number("ours", "p99")` reads `ours.p99`. The values come from
    // performance.now() and are already in milliseconds.
    auto number = [&](const char* side, const char* key) {
      auto s = base::GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(value.get(), side));
      auto v = base::GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(s.get(), key));
      return jsc_value_to_double(v.get());
    };
    auto isolated = base::GObjectPtr<JSCValue>::Adopt(jsc_value_object_get_property(value.get(), "isolated"));
    double ours_mean = number("ours", "mean"), ours_p99 = number("ours", "p99");
    double theirs_mean = number("theirs", "mean"), theirs_p99 = number("theirs", "p99");
    std::printf("calls: %d each, cross-origin isolated: %s\n", total, jsc_value_to_boolean(isolated.get()) ? "yes" : "no");
    std::printf("bridge (ClientBridge.call):          mean %.4f ms  p50 %.4f ms  p99 %.4f ms\n", ours_mean,
                number("ours", "p50"), ours_p99);
    std::printf("engine (message handler with reply): mean %.4f ms  p50 %.4f ms  p99 %.4f ms\n", theirs_mean,
                number("theirs", "p50"), theirs_p99);
    std::printf("ratio bridge/engine: mean %.2fx  p99 %.2fx  (goal: mean <= 0.80x, bridge p99 < 1 ms)\n",
                ours_mean / theirs_mean, ours_p99 / theirs_p99);
    std::printf("page end, call until it returns: bridge p50 %.4f ms  p99 %.4f ms; engine p50 %.4f ms  p99 %.4f ms\n",
                number("ours_sent", "p50"), number("ours_sent", "p99"), number("theirs_sent", "p50"),
                number("theirs_sent", "p99"));
    std::printf("native end, arrival to native function: %s\n", Percentiles(times.to_function).c_str());
    std::printf("native end, native function to reply sent: %s\n", Percentiles(times.to_reply_sent).c_str());
    // The mean is judged against the engine in the same run, the p99 against a fixed limit. With
    // an engine mean of 0.25 ms the bridge may take 0.20 ms, so 0.18 ms with a p99 of 0.9 ms meets
    // the goal. Missing it doesn't change the exit code.
    std::printf("goal met: %s\n", ours_mean <= 0.8 * theirs_mean && ours_p99 < 1.0 ? "yes" : "no");
    rc = 0;
  });
  return rc;
}
