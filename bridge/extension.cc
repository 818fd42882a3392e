// The web-process extension: puts ClientBridge into every frame's page script context, relays bridge messages
// between the page core and the UI process, and reports whether the focused element is editable.
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/gobject_ptr.h"
#include "bridge/bridge_hosts.h"
#include "bridge/page_bridge.h"
#include "bridge/protocol.h"

namespace comp {
namespace {

// Decides on focus changes from an isolated script world: page script cannot change what it sees of the DOM.
constexpr char kFocusWatcher[] = R"JS((function (report) {
  const nonText = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset',
                           'submit']);
  function editable(e) {
    if (e.isContentEditable) return true;
    if (e.tagName === 'TEXTAREA') return !e.readOnly && !e.disabled;
    if (e.tagName === 'INPUT') return !nonText.has((e.type || 'text').toLowerCase()) && !e.readOnly && !e.disabled;
    return false;
  }
  function check() {
    const e = document.activeElement;
    // Focus inside a sub-frame is reported by that frame's own watcher.
    if (e && (e.tagName === 'IFRAME' || e.tagName === 'FRAME')) return;
    report(document.designMode === 'on' || (!!e && e !== document.body && editable(e)));
  }
  document.addEventListener('focusin', check, true);
  document.addEventListener('focusout', () => setTimeout(check, 0), true);
}))JS";

// Reports a sub-frame's load end (its window's load event), once per document.
constexpr char kLoadWatcher[] = R"JS((function (report) {
  window.addEventListener('load', () => report(), {once: true});
}))JS";

// Joins WebKit's signals to one PageBridge. A new window object leads to the host check, then to
// the bridge, then to the watchers; a message from the UI process goes through OnUserMessage to
// the bridge, and outgoing messages come back through SendToNative. Signal handlers and script
// functions hold this object as a raw pointer, so it has to outlive them.
class Extension : public PageTransport {
 public:
  Extension(WebKitWebExtension* extension, GVariant* init_data)
      : extension_(extension),
        bridge_(PageBridge::Create(this)),
        focus_world_(base::GObjectPtr<WebKitScriptWorld>::Adopt(webkit_script_world_new_with_name("qv-focus"))) {
    // Child 0 of the tuple is not read here; children 1 and 2 are the two host lists. Without init
    // data of the expected type both lists stay empty until a kBridgeHosts message fills them.
    if (init_data && g_variant_is_of_type(init_data, G_VARIANT_TYPE(bridge_protocol::kExtensionInitType))) {
      base::GVariantPtr configured(g_variant_get_child_value(init_data, 1));
      base::GVariantPtr games(g_variant_get_child_value(init_data, 2));
      SetBridgeHosts(configured.get(), games.get());
    }
    g_signal_connect(extension, "user-message-received", G_CALLBACK(&Extension::OnExtensionMessage), this);
    g_signal_connect(extension, "page-created", G_CALLBACK(&Extension::OnPageCreated), this);
    // The default script world is the one page script runs in, so the context the handler gets for
    // that world is where ClientBridge has to go.
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&Extension::OnWindowObjectCleared), this);
  }

  // Params are sunk before the page lookup, so a floating tuple is also freed when the page is
  // already gone and nothing is sent.
  void SendToNative(PageId page_id, const char* name, GVariant* params) override {
    base::GVariantPtr owned(params ? g_variant_ref_sink(params) : nullptr);
    WebKitWebPage* page = webkit_web_extension_get_page(extension_, page_id);
    if (!page) return;
    auto message = base::GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(name, owned.get()));
    // No completion callback is passed: the send is one-way, and an answer travels back as a
    // separate message matched by its call id.
    webkit_web_page_send_message_to_view(page, message.get(), nullptr, nullptr, nullptr);
  }

 private:
  // User data of the two report functions. It names the page by id rather than by pointer, so a
  // report that comes after the page is gone ends at the lookup in SendToNative.
  struct FocusBinding {
    Extension* self;
    PageId page;
  };

  // Expects an array of strings. "&s" lends a pointer into the variant, and emplace_back makes the
  // copy that outlives it.
  static std::vector<std::string> Strings(GVariant* list) {
    std::vector<std::string> strings;
    GVariantIter iter;
    g_variant_iter_init(&iter, list);
    const char* text = nullptr;
    while (g_variant_iter_next(&iter, "&s", &text)) strings.emplace_back(text);
    return strings;
  }

  // Replaces both lists as a whole. The lists are consulted when a window object is cleared, so a
  // change affects the next document of a frame and does not take ClientBridge away from one
  // already loaded.
  void SetBridgeHosts(GVariant* configured, GVariant* games) {
    bridge_hosts_.configured = Strings(configured);
    bridge_hosts_.games.clear();
    GVariantIter iter;
    g_variant_iter_init(&iter, games);
    // Each step returns a new reference, which `owned` releases. The inner lists stay separate,
    // one per game, so OffersBridge can tell which hosts belong together.
    while (GVariant* game = g_variant_iter_next_value(&iter)) {
      base::GVariantPtr owned(game);
      bridge_hosts_.games.push_back(Strings(owned.get()));
    }
  }

  // Handles messages sent to the extension as a whole, not to one page. The type check has to come
  // before the children are read, because the tuple's shape is not known until then.
  static void OnExtensionMessage(WebKitWebExtension*, WebKitUserMessage* message, gpointer data) {
    const char* name = webkit_user_message_get_name(message);
    GVariant* params = webkit_user_message_get_parameters(message);
    if (g_strcmp0(name, bridge_protocol::kBridgeHosts) != 0 ||
        !bridge_protocol::HasType(params, bridge_protocol::kBridgeHostsType)) {
      return;
    }
    base::GVariantPtr configured(g_variant_get_child_value(params, 0));
    base::GVariantPtr games(g_variant_get_child_value(params, 1));
    static_cast<Extension*>(data)->SetBridgeHosts(configured.get(), games.get());
  }

  static void OnPageCreated(WebKitWebExtension*, WebKitWebPage* page, gpointer data) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(&Extension::OnUserMessage), data);
    // The weak reference carries the page id in its data pointer, because the object can no longer
    // be asked for its id once the notification runs.
    g_object_weak_ref(G_OBJECT(page), &Extension::OnPageFinalized,
                      reinterpret_cast<gpointer>(static_cast<guintptr>(webkit_web_page_get_id(page))));
  }

  // The result tells WebKit whether the message was handled; FALSE lets its default handling go
  // on.
  static gboolean OnUserMessage(WebKitWebPage* page, WebKitUserMessage* message, gpointer data) {
    return static_cast<Extension*>(data)->bridge_->HandleMessage(
        webkit_web_page_get_id(page), webkit_user_message_get_name(message),
        webkit_user_message_get_parameters(message));
  }

  // The data slot is taken up by the id, so the extension is reached through Instance(). The same
  // holds for OnFrameFinalized.
  static void OnPageFinalized(gpointer page_id, GObject*) {
    Instance()->bridge_->OnPageGone(static_cast<PageId>(reinterpret_cast<guintptr>(page_id)));
  }

  static void OnFrameFinalized(gpointer frame_id, GObject*) {
    const auto id = static_cast<FrameId>(reinterpret_cast<guintptr>(frame_id));
    // Forgetting the id keeps the set in step with the weak references: a later frame with this id
    // would get one of its own.
    Instance()->watched_frames_.erase(id);
    Instance()->bridge_->OnFrameGone(id);
  }

  // Runs for each new document of a frame, so one frame id passes through here many times. The
  // bridge is told even when the host is refused, since that call is also what releases the
  // previous document's state.
  static void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer data) {
    auto* self = static_cast<Extension*>(data);
    const PageId page_id = webkit_web_page_get_id(page);
    const FrameId frame_id = webkit_frame_get_id(frame);
    auto context = base::GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, world));
    // A frame of a host not on the lists gets no ClientBridge; its previous document's calls are released all the
    // same. A game window's hosts count where the page's top document is on one of them.
    const char* uri = webkit_frame_get_uri(frame);
    // A main frame is its own top document, so its URI serves for both arguments; a sub-frame is
    // judged together with the URI of its page.
    const char* top_uri = webkit_frame_is_main_frame(frame) ? uri : webkit_web_page_get_uri(page);
    // A null context makes the bridge record the frame without installing anything in it.
    if (!OffersBridge(uri ? uri : "", top_uri ? top_uri : "", self->bridge_hosts_)) context.reset();
    // insert().second is true just the first time a frame is seen. Without this test, a frame that
    // loads three documents would get three weak references and three OnFrameFinalized calls.
    if (self->watched_frames_.insert(frame_id).second)
      g_object_weak_ref(G_OBJECT(frame), &Extension::OnFrameFinalized,
                        reinterpret_cast<gpointer>(static_cast<guintptr>(frame_id)));
    self->bridge_->OnWindowObjectCleared(page_id, frame_id, webkit_frame_is_main_frame(frame), context.get());
    // Focus is watched in refused frames too, because the watcher runs in its own script world and
    // does not need ClientBridge.
    self->WatchFocus(frame, page_id);
    if (!webkit_frame_is_main_frame(frame)) self->WatchLoad(frame, page_id);
  }

  // Works like WatchFocus, with another script and another report function. The script world is
  // the isolated one, so page script does not see `report`.
  void WatchLoad(WebKitFrame* frame, PageId page_id) {
    auto context =
        base::GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, focus_world_.get()));
    if (!context) return;
    // The binding belongs to the script function: the destroy callback deletes it when
    // JavaScriptCore lets the function go.
    auto report = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_function_variadic(
        context.get(), "report", G_CALLBACK(&Extension::OnLoadReport), new FocusBinding{this, page_id},
        [](gpointer p) { delete static_cast<FocusBinding*>(p); }, G_TYPE_NONE));
    auto watcher = base::GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context.get(), kLoadWatcher, -1));
    // The watcher text is a function expression in parentheses, so evaluating it yields a function
    // and adds no listener yet. The call with `report` is what installs the listener.
    if (watcher && jsc_value_is_function(watcher.get())) {
      auto ignored = base::GObjectPtr<JSCValue>::Adopt(
          jsc_value_function_call(watcher.get(), JSC_TYPE_VALUE, report.get(), G_TYPE_NONE));
    }
    jsc_context_clear_exception(context.get());
  }

  // The empty tuple says just that some sub-frame of this page has loaded; which one is not passed
  // on.
  static void OnLoadReport(GPtrArray*, gpointer data) {
    auto* binding = static_cast<FocusBinding*>(data);
    binding->self->SendToNative(binding->page, bridge_protocol::kSubFrameLoaded, g_variant_new("()"));
  }

  void WatchFocus(WebKitFrame* frame, PageId page_id) {
    auto context =
        base::GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, focus_world_.get()));
    if (!context) return;
    auto report = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_function_variadic(
        context.get(), "report", G_CALLBACK(&Extension::OnFocusReport), new FocusBinding{this, page_id},
        [](gpointer p) { delete static_cast<FocusBinding*>(p); }, G_TYPE_NONE));
    auto watcher = base::GObjectPtr<JSCValue>::Adopt(jsc_context_evaluate(context.get(), kFocusWatcher, -1));
    if (watcher && jsc_value_is_function(watcher.get())) {
      auto ignored = base::GObjectPtr<JSCValue>::Adopt(
          jsc_value_function_call(watcher.get(), JSC_TYPE_VALUE, report.get(), G_TYPE_NONE));
    }
    // An exception left by the evaluation or the call is dropped here, so it does not linger in
    // the context.
    jsc_context_clear_exception(context.get());
  }

  // Reports may repeat. Moving from one text field to another gives true from focusin and true
  // again from the delayed focusout check; the bridge compares each with the page's last state and
  // sends changes only.
  static void OnFocusReport(GPtrArray* args, gpointer data) {
    auto* binding = static_cast<FocusBinding*>(data);
    if (args->len < 1) return;
    binding->self->bridge_->OnFocusedNodeChanged(binding->page,
                                                 jsc_value_to_boolean(static_cast<JSCValue*>(args->pdata[0])));
  }

 public:
  // Returns a reference so that the entry point can assign it. It is still null while the
  // constructor runs, so code called from there must not use it.
  static Extension*& Instance() {
    static Extension* instance = nullptr;
    return instance;
  }

 private:
  WebKitWebExtension* extension_;
  // Shared because the functions installed in script contexts hold weak references to it; it keeps
  // a raw pointer to this object as its transport.
  std::shared_ptr<PageBridge> bridge_;
  base::GObjectPtr<WebKitScriptWorld> focus_world_;
  // Frames that already carry a weak reference, by id.
  std::set<FrameId> watched_frames_;
  BridgeHostList bridge_hosts_;
};

}  // namespace
}  // namespace comp

// WebKit finds this entry point by its exported name and passes the user data set by the UI
// process. The test keeps a second call from connecting the signals twice.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(WebKitWebExtension* extension,
                                                                                GVariant* user_data) {
  // Lives as long as the web process.
  if (!comp::Extension::Instance()) comp::Extension::Instance() = new comp::Extension(extension, user_data);
}
