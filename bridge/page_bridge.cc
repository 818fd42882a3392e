/*
 * Keeps two tables that tie script values to ids: callbacks waiting for a native reply, and
 * functions that page script offered by name. A page call enters through OnCall, is checked and
 * stored under a fresh id, and goes out through the transport; the reply comes back through
 * HandleMessage and takes the entry out again. Native calls run the other way, looking up a
 * registered function by name and frame and sending its result back. Both tables depend on the
 * frame records, which must be updated when a document is replaced, so that values of an old
 * context are released and its functions stop working.
 */
#include "bridge/page_bridge.h"

#include <limits>
#include <optional>
#include <vector>

#include "bridge/protocol.h"

namespace comp {

namespace proto = bridge_protocol;

// Owned by one installed script function and deleted with it. The bridge reference is weak because
// script may hold the function longer than the bridge lives, and the generation tells documents of
// the same frame apart.
struct PageBridge::Binding {
  std::weak_ptr<PageBridge> bridge;
  PageId page;
  FrameId frame;
  std::uint64_t generation;
};

namespace {

// Wraps before the increment could overflow: 2147483647 is followed by 0, so counting up from 0
// never gives a negative id.
std::int32_t NextId(std::int32_t id) { return id == std::numeric_limits<std::int32_t>::max() ? 0 : id + 1; }

// Gives null for a missing argument. IsString and IsFunction answer false for null, so callers can
// test an optional argument without checking the count first.
JSCValue* Arg(GPtrArray* args, guint i) { return i < args->len ? static_cast<JSCValue*>(args->pdata[i]) : nullptr; }

bool IsString(JSCValue* v) { return v && jsc_value_is_string(v); }
bool IsFunction(JSCValue* v) { return v && jsc_value_is_function(v); }

std::string ToString(JSCValue* v) {
  base::GCharPtr s(jsc_value_to_string(v));
  return s ? s.get() : "";
}

// JSON text -> script value in `context`. A text that is not JSON is handed over as a plain string.
base::GObjectPtr<JSCValue> ParseJson(JSCContext* context, const char* json) {
  // A parse failure may show as a pending exception or as a null value, so both are tested. The
  // exception has to be cleared, or later checks on this context would take it for their own.
  auto value = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_from_json(context, json));
  if (jsc_context_get_exception(context) || !value) {
    jsc_context_clear_exception(context);
    value = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_string(context, json));
  }
  return value;
}

// JSON.stringify of a value: the text, or nothing when the result is not a string (undefined, functions) or
// stringify throws (cycles, BigInt).
std::optional<std::string> Stringify(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  // Serializing can run page code, such as a toJSON method, which may throw or call the bridge
  // again.
  base::GCharPtr json(jsc_value_to_json(value, 0));
  if (jsc_context_get_exception(context)) {
    jsc_context_clear_exception(context);
    return std::nullopt;
  }
  if (!json) return std::nullopt;
  return std::string(json.get());
}

}  // namespace

// The constructor is private, so make_shared cannot be used. The object has to be owned by a
// shared_ptr, because weak_from_this() supplies the reference in each binding.
std::shared_ptr<PageBridge> PageBridge::Create(PageTransport* transport) {
  return std::shared_ptr<PageBridge>(new PageBridge(transport));
}

PageBridge::PageBridge(PageTransport* transport) : transport_(transport) {}
PageBridge::~PageBridge() = default;

void PageBridge::OnWindowObjectCleared(PageId page, FrameId frame, bool is_main_frame, JSCContext* context) {
  FrameRecord& record = frames_[frame];
  // Must come before record.context is overwritten: ReleaseContext finds the old document's
  // pending calls by comparing context pointers.
  if (record.context) ReleaseContext(frame, record.context.get());
  record.page = page;
  record.is_main = is_main_frame;
  // Taken even when the new context is null, so functions kept from the previous document turn
  // stale in either case.
  record.generation = next_generation_++;
  record.context = base::GObjectPtr<JSCContext>::Retain(context);
  if (is_main_frame) main_frames_[page] = frame;
  // The frame stays on record without a context. LiveFrame and CallJsFunction treat such a frame
  // as one that cannot be reached.
  if (!context) return;

  // The functions are variadic and return nothing to script, so results arrive through callbacks
  // and mistakes as exceptions. JavaScriptCore deletes the binding along with the function.
  auto make_function = [&](const char* name, GCallback callback) {
    auto* binding = new Binding{weak_from_this(), page, frame, record.generation};
    return base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_function_variadic(
        context, name, callback, binding, [](gpointer p) { delete static_cast<Binding*>(p); }, G_TYPE_NONE));
  };
  auto call = make_function("call", G_CALLBACK(&PageBridge::OnCall));
  auto reg = make_function("register", G_CALLBACK(&PageBridge::OnRegister));
  auto object = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_object(context, nullptr, nullptr));
  // Ordinary properties of an ordinary object: page script may wrap them (a logging or promise wrapper). What they
  // reach stays out of its hands: each function is bound to this frame's document in native code.
  const auto ordinary = static_cast<JSCValuePropertyFlags>(JSC_VALUE_PROPERTY_ENUMERABLE | JSC_VALUE_PROPERTY_WRITABLE |
                                                           JSC_VALUE_PROPERTY_CONFIGURABLE);
  jsc_value_object_define_property_data(object.get(), "call", ordinary, call.get());
  jsc_value_object_define_property_data(object.get(), "register", ordinary, reg.get());
  auto global = base::GObjectPtr<JSCValue>::Adopt(jsc_context_get_global_object(context));
  // Unlike its two members, the global itself is neither writable nor configurable, so page script
  // can wrap `call` but cannot put another object in place of ClientBridge.
  jsc_value_object_define_property_data(global.get(), "ClientBridge", JSC_VALUE_PROPERTY_ENUMERABLE, object.get());
  jsc_context_clear_exception(context);
}

// An unknown id does nothing, so a second notice for the same frame, for example after OnPageGone,
// is harmless.
void PageBridge::OnFrameGone(FrameId frame) {
  auto it = frames_.find(frame);
  if (it == frames_.end()) return;
  if (it->second.context) ReleaseContext(frame, it->second.context.get());
  auto main = main_frames_.find(it->second.page);
  // The page may already have a newer main frame. If frame 9 has replaced frame 3 as main, the
  // late end of frame 3 must leave the entry for 9 in place.
  if (main != main_frames_.end() && main->second == frame) main_frames_.erase(main);
  frames_.erase(it);
}

void PageBridge::OnPageGone(PageId page) {
  // The ids are collected first because OnFrameGone erases from frames_, which would invalidate
  // the iterator of a loop still walking it.
  std::vector<FrameId> gone;
  for (const auto& [id, record] : frames_)
    if (record.page == page) gone.push_back(id);
  for (FrameId id : gone) OnFrameGone(id);
  // Calls whose frame was never seen still belong to the page.
  std::erase_if(pending_calls_, [page](const auto& entry) { return entry.second.page == page; });
  main_frames_.erase(page);
  editable_focus_.erase(page);
}

// Pending calls are matched by context and functions by frame id, which is part of their key. A
// frame has one context at a time, so both tests pick out the same document. Dropped callbacks are
// never called.
void PageBridge::ReleaseContext(FrameId frame, JSCContext* context) {
  std::erase_if(pending_calls_, [context](const auto& entry) { return entry.second.context.get() == context; });
  std::erase_if(page_functions_, [frame](const auto& entry) { return entry.first.second == frame; });
}

// If a frame's first document got generation 4 and its next one 5, a `call` function kept from the
// first still carries 4 and gets null here. The returned pointer is valid until the frame's entry
// is erased.
PageBridge::FrameRecord* PageBridge::LiveFrame(const Binding& binding) {
  auto it = frames_.find(binding.frame);
  if (it == frames_.end() || it->second.generation != binding.generation || !it->second.context) return nullptr;
  return &it->second;
}

void PageBridge::OnCall(GPtrArray* args, gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  // The locked pointer keeps the bridge alive until the call returns. With the bridge gone, the
  // script call does nothing and throws nothing.
  if (auto bridge = binding->bridge.lock()) bridge->Call(*binding, args);
}

void PageBridge::OnRegister(GPtrArray* args, gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  if (auto bridge = binding->bridge.lock()) bridge->Register(*binding, args);
}

// Checks the arguments, turns the value into JSON text, stores the callback under a new id and
// sends the message. Each refusal throws into page script before anything is stored or sent.
void PageBridge::Call(const Binding& binding, GPtrArray* args) {
  FrameRecord* frame = LiveFrame(binding);
  if (!frame) return;  // a bridge of a document that is gone: nothing can answer it
  JSCContext* context = frame->context.get();
  if (args->len < 2) {
    // This only marks the exception in the context; script sees it once the native function has
    // returned, so each throw is followed by a return.
    jsc_context_throw(context, proto::kInvalidArguments);
    return;
  }
  JSCValue* name = Arg(args, 0);
  JSCValue* second = Arg(args, 1);
  JSCValue* callback = nullptr;
  std::string params;
  // The second argument decides the form: call("f", cb) sends "{}" as parameters, while call("f",
  // {a: 1}, cb) sends {"a":1}.
  if (IsFunction(second)) {
    // call(name, callback): a third argument is ignored.
    callback = second;
    params = "{}";
  } else {
    // call(name, value, callback): the value travels as its JSON text.
    std::optional<std::string> json = Stringify(second);
    JSCValue* third = Arg(args, 2);
    // A missing third argument is null here and fails the function test, so call("f", 1) is
    // refused, as is a value that has no JSON text.
    if (!json || !IsFunction(third)) {
      jsc_context_throw(context, proto::kInvalidArguments);
      return;
    }
    callback = third;
    params = std::move(*json);
  }
  if (!IsString(name)) {
    jsc_context_throw(context, proto::kInvalidArguments);
    return;
  }
  std::string function_name = ToString(name);
  // Name and parameters share one limit, counted in UTF-8 bytes; a total equal to the limit still
  // passes.
  if (function_name.size() + params.size() > proto::kMaxMessageBytes) {
    jsc_context_throw(context, proto::kMessageTooLong);
    return;
  }
  // Read after Stringify on purpose: a toJSON method that calls the bridge again has taken its own
  // id by now, so the two calls cannot share one.
  std::int32_t id = next_page_call_id_;
  // An id can still be pending here once the counter has wrapped. The new call is refused, because
  // emplace would keep the old entry and the reply would then reach the wrong callback.
  if (pending_calls_.count(id)) {
    base::GCharPtr text(g_strdup_printf(proto::kFailedToCallFunction, function_name.c_str()));
    jsc_context_throw(context, text.get());
    return;
  }
  next_page_call_id_ = NextId(id);
  // Stored before sending, so a transport that answers at once already finds the entry.
  pending_calls_.emplace(id, PendingCall{binding.page, base::GObjectPtr<JSCContext>::Retain(context),
                                         base::GObjectPtr<JSCValue>::Retain(callback)});
  transport_->SendToNative(binding.page, proto::kCallCppFunction,
                           g_variant_new(proto::kCallCppFunctionType, function_name.c_str(), params.c_str(), id));
}

// Stores a page function under its name and frame. Frames of one page may use the same name for
// different functions, and CallJsFunction picks by frame.
void PageBridge::Register(const Binding& binding, GPtrArray* args) {
  FrameRecord* frame = LiveFrame(binding);
  if (!frame) return;
  JSCContext* context = frame->context.get();
  JSCValue* name = Arg(args, 0);
  JSCValue* function = Arg(args, 1);
  if (args->len < 2 || !IsString(name) || !IsFunction(function)) {
    jsc_context_throw(context, proto::kInvalidArguments);
    return;
  }
  auto key = std::make_pair(ToString(name), binding.frame);
  // The first registration stays, and a second one under the same name throws. The name becomes
  // free again when the frame's context is released.
  if (page_functions_.count(key)) {
    jsc_context_throw(context, proto::kFailedToRegisterFunction);
    return;
  }
  page_functions_.emplace(std::move(key), PageFunction{base::GObjectPtr<JSCContext>::Retain(context),
                                                       base::GObjectPtr<JSCValue>::Retain(function)});
}

// Each branch checks the tuple's type before g_variant_get, which needs a format that matches. The
// "&s" strings are borrowed from `params` and are used before it can go away.
bool PageBridge::HandleMessage(PageId page, const char* name, GVariant* params) {
  if (!name) return false;
  if (std::strcmp(name, proto::kExecuteJsCallback) == 0) {
    if (!proto::HasType(params, proto::kExecuteJsCallbackType)) return false;
    std::int32_t id = 0;
    gboolean error = FALSE;
    const char* result = nullptr;
    g_variant_get(params, "(ib&s)", &id, &error, &result);
    ExecuteJsCallback(page, id, error, result);
    return true;
  }
  if (std::strcmp(name, proto::kCallJsFunction) == 0) {
    if (!proto::HasType(params, proto::kCallJsFunctionType)) return false;
    const char* function_name = nullptr;
    const char* function_params = nullptr;
    std::int32_t id = 0;
    // The "x" format writes 64 bits, so the variable has to be exactly that wide.
    gint64 frame = 0;
    g_variant_get(params, "(&s&six)", &function_name, &function_params, &id, &frame);
    CallJsFunction(page, function_name, function_params, id, frame);
    return true;
  }
  return false;
}

// The page must match as well as the id: a reply that arrives through page 2 for a call made by
// page 1 is ignored, and the call stays pending.
void PageBridge::ExecuteJsCallback(PageId page, std::int32_t id, bool error, const char* result_json) {
  auto it = pending_calls_.find(id);
  if (it == pending_calls_.end() || it->second.page != page) return;
  // Taken out first: the callback may call the bridge again or navigate.
  PendingCall call = std::move(it->second);
  pending_calls_.erase(it);
  JSCContext* context = call.context.get();
  auto flag = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_boolean(context, error));
  auto result = ParseJson(context, result_json);
  // The callback gets (error, result). What it returns is not used, and an exception it throws is
  // cleared below.
  auto ignored = base::GObjectPtr<JSCValue>::Adopt(jsc_value_function_call(
      call.callback.get(), JSC_TYPE_VALUE, flag.get(), JSC_TYPE_VALUE, result.get(), G_TYPE_NONE));
  jsc_context_clear_exception(context);
}

// A negative frame argument, such as -1, selects the page's current main frame; other values are
// taken as frame ids. When the frame or the function is not found, the method returns without a
// reply.
void PageBridge::CallJsFunction(PageId page, const char* name, const char* params_json, std::int32_t id,
                                std::int64_t frame_arg) {
  FrameId frame = 0;
  if (frame_arg < 0) {
    auto main = main_frames_.find(page);
    if (main == main_frames_.end()) return;
    frame = main->second;
  } else {
    frame = static_cast<FrameId>(frame_arg);
  }
  auto record = frames_.find(frame);
  // The page test keeps a message for one page from reaching a frame of another, since frame ids
  // are looked up across the whole process.
  if (record == frames_.end() || record->second.page != page || !record->second.context) return;
  auto entry = page_functions_.find(std::make_pair(std::string(name), frame));
  if (entry == page_functions_.end()) return;
  // Held here: the function may unregister itself by navigating.
  base::GObjectPtr<JSCContext> context = record->second.context;
  base::GObjectPtr<JSCValue> function = entry->second.function;
  auto argument = ParseJson(context.get(), params_json);
  auto result = base::GObjectPtr<JSCValue>::Adopt(
      jsc_value_function_call(function.get(), JSC_TYPE_VALUE, argument.get(), G_TYPE_NONE));
  // Must be tested before the result is used: a page function that threw sends no reply, and its
  // exception is cleared for the next call.
  if (jsc_context_get_exception(context.get())) {
    jsc_context_clear_exception(context.get());
    return;
  }
  // Arrays and functions count as objects here. An array is sent as its JSON text, while a
  // function has none and is stopped by the next check.
  if (!result || !jsc_value_is_object(result.get())) return;  // a primitive or nothing: no reply
  std::optional<std::string> json = Stringify(result.get());
  if (!json || json->size() > proto::kMaxMessageBytes) return;  // the native end would refuse it
  transport_->SendToNative(page, proto::kExecuteCppCallback,
                           g_variant_new(proto::kExecuteCppCallbackType, json->c_str(), id));
}

void PageBridge::OnFocusedNodeChanged(PageId page, bool editable) {
  // A page starts as not editable, which is also what the native end assumes before any message. A
  // first report of false therefore sends nothing, and a first report of true is sent.
  auto [it, inserted] = editable_focus_.emplace(page, false);
  if (it->second == editable) return;
  it->second = editable;
  transport_->SendToNative(page, proto::kFocusedNodeChanged, g_variant_new(proto::kFocusedNodeChangedType, editable));
}

}  // namespace comp
