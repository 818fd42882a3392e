// "ShowMessageBox": the text it shows and the reply it gives.
#pragma once

#include <string>
#include <string_view>

namespace forms {

inline constexpr char kShowMessageBoxFunction[] = "ShowMessageBox";
inline constexpr char kShowMessageBoxReply[] = R"({ "message": "Success." })";
inline constexpr int kToastDurationMs = 3000;

// The toast's text: the parameter text unchanged when it is well-formed UTF-8, otherwise empty.
std::string DecodeMessageText(std::string_view parameter);

}  // namespace forms
