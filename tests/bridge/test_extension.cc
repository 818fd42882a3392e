// A test-only web-process extension, loaded beside the bridge's: gives page script QvTest.send(name, type, text),
// which sends any user message to the UI process (type "" sends none), so tests can play a misbehaving web process.
#include <webkit2/webkit-web-extension.h>

#include "base/gobject_ptr.h"

namespace {

// Set before the signal that installs Send is connected, so Send can rely on it.
WebKitWebExtension* g_extension = nullptr;

// The page's id, not its pointer, is bound to the function, so a page that has gone is simply not
// found. Missing arguments, an invalid type and unparsable text all end the call silently; script
// sees no error.
void Send(GPtrArray* args, gpointer page_id) {
  if (args->len < 3) return;
  base::GCharPtr name(jsc_value_to_string(static_cast<JSCValue*>(args->pdata[0])));
  base::GCharPtr type(jsc_value_to_string(static_cast<JSCValue*>(args->pdata[1])));
  base::GCharPtr text(jsc_value_to_string(static_cast<JSCValue*>(args->pdata[2])));
  base::GVariantPtr params;
  // The type is checked first because G_VARIANT_TYPE requires a valid type string. Type "(ibs)"
  // with text "(0, true, '{}')" gives a three-field tuple.
  if (type.get()[0] != '\0') {
    if (!g_variant_type_string_is_valid(type.get())) return;
    params.reset(g_variant_parse(G_VARIANT_TYPE(type.get()), text.get(), nullptr, nullptr, nullptr));
    if (!params) return;
  }
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, GPOINTER_TO_SIZE(page_id));
  if (!page) return;
  auto message = base::GObjectPtr<WebKitUserMessage>::Retain(webkit_user_message_new(name.get(), params.get()));
  webkit_web_page_send_message_to_view(page, message.get(), nullptr, nullptr, nullptr);
}

void OnWindowObjectCleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
  auto context = base::GObjectPtr<JSCContext>::Adopt(webkit_frame_get_js_context_for_script_world(frame, world));
  // The variadic form passes all arguments as one array, so Send must check their number itself.
  auto send = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_function_variadic(
      context.get(), "send", G_CALLBACK(&Send), GSIZE_TO_POINTER(webkit_web_page_get_id(page)), nullptr,
      G_TYPE_NONE));
  auto object = base::GObjectPtr<JSCValue>::Adopt(jsc_value_new_object(context.get(), nullptr, nullptr));
  jsc_value_object_set_property(object.get(), "send", send.get());
  jsc_context_set_value(context.get(), "QvTest", object.get());
}

}  // namespace

// WebKit looks the entry point up by this exact name, hence C linkage and the export. The signal
// comes with each new window object, so QvTest is put back after every load.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_extension = extension;
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared", G_CALLBACK(&OnWindowObjectCleared),
                   nullptr);
}
