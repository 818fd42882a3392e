// What a native function of the page bridge is: the one piece of the bridge a window needs in order to offer a
// function to page script. Plain standard types, so that code which registers functions needs no engine header.
#pragma once

#include <functional>
#include <string>

namespace comp {

// Completion of a native function: (error flag, result JSON text, UTF-8). Only its first call counts; call it on
// the UI thread (at once or later). After the bridge is gone it does nothing.
using NativeCompletion = std::function<void(bool error, const std::string& result_json)>;
// A function page script can call by name: (parameter JSON text, UTF-8; completion).
using NativeFunction = std::function<void(const std::string& params_json, NativeCompletion done)>;

}  // namespace comp
