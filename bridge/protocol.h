// The messages between the page end (web-process extension) and the native end (UI process) of the page bridge.
// Both ends take names and argument types from here. A message is a WebKitUserMessage whose parameters are one
// GVariant tuple of exactly the type below; anything else is dropped by the receiver.
#pragma once

#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace comp::bridge_protocol {

// Page end -> native end: (function name, parameter JSON text, page-call id).
inline constexpr char kCallCppFunction[] = "CallCppFunction";
inline constexpr char kCallCppFunctionType[] = "(ssi)";

// Native end -> page end: (page-call id, error flag, result JSON text).
inline constexpr char kExecuteJsCallback[] = "ExecuteJsCallback";
inline constexpr char kExecuteJsCallbackType[] = "(ibs)";

// Native end -> page end: (function name, parameter JSON text, native-call id, frame id; negative = main frame).
// Frame ids are 64-bit in this engine, so the frame argument is a 64-bit integer.
inline constexpr char kCallJsFunction[] = "CallJsFunction";
inline constexpr char kCallJsFunctionType[] = "(ssix)";

// Page end -> native end: (result JSON text, native-call id).
inline constexpr char kExecuteCppCallback[] = "ExecuteCppCallback";
inline constexpr char kExecuteCppCallbackType[] = "(si)";

// Page end -> native end: (the focused element is editable).
inline constexpr char kFocusedNodeChanged[] = "FocusedNodeChanged";
inline constexpr char kFocusedNodeChangedType[] = "(b)";

// Page end -> native end: a sub-frame's load has ended (its window's load event fired). Reported by the extension
// from a script world of its own, so page script can neither send nor stop it.
inline constexpr char kSubFrameLoaded[] = "SubFrameLoaded";
inline constexpr char kSubFrameLoadedType[] = "()";

// UI process -> every web-process extension: (the configured hosts whose frames and their subdomains' frames are
// offered ClientBridge, one list of hosts per game window: see BridgeHostList). Replaces the lists; a web process
// starts with the lists of the moment as its initialization data, "(sasaas)": (engine folder, configured hosts,
// game windows' hosts).
inline constexpr char kBridgeHosts[] = "BridgeHosts";
inline constexpr char kBridgeHostsType[] = "(asaas)";
inline constexpr char kExtensionInitType[] = "(sasaas)";

// Reply texts the page sees.
inline constexpr char kFunctionDoesNotExist[] = R"({"message":"Function does not exist."})";
inline constexpr char kInvalidArguments[] = "Invalid arguments.";
inline constexpr char kFailedToCallFunction[] = "Failed to call function %s.";
inline constexpr char kFailedToRegisterFunction[] = "Failed to register function.";
// A call whose function name and parameter text together exceed kMaxMessageBytes: the page end throws this text and
// sends nothing; the native end answers a call that arrives anyway with kMessageTooLongReply and runs nothing.
inline constexpr char kMessageTooLong[] = "Message too long.";
inline constexpr char kMessageTooLongReply[] = R"({"message":"Message too long."})";

// The most text one bridge message carries (function name and parameter text, or a result text). Page content is
// outside input: without a cap a page could make the UI process copy, check and show hundreds of megabytes.
inline constexpr std::size_t kMaxMessageBytes = 1024 * 1024;
// What a serialized message tuple adds to its texts: terminators, the integers, offsets and alignment.
inline constexpr std::size_t kMessageFramingBytes = 64;

// True when a message's serialized parameters are larger than any message within the cap can be. Costs nothing:
// the size of a serialized GVariant is known without reading it.
inline bool IsOversized(GVariant* params) {
  return params && g_variant_get_size(params) > kMaxMessageBytes + kMessageFramingBytes;
}

// True when params is present and has exactly the given tuple type.
inline bool HasType(GVariant* params, const char* type) {
  return params && g_variant_is_of_type(params, G_VARIANT_TYPE(type));
}

}  // namespace comp::bridge_protocol
