// "ShowMessageBox": the text it shows and the reply it gives.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace forms {

inline constexpr char kShowMessageBoxFunction[] = "ShowMessageBox";
inline constexpr char kShowMessageBoxReply[] = R"({ "message": "Success." })";
inline constexpr int kToastDurationMs = 3000;
// A toast shows at most this many characters of a message; a longer one is cut and ends in an ellipsis.
inline constexpr std::size_t kToastTextLimit = 300;

// The toast's text: the parameter text unchanged when it is well-formed UTF-8, otherwise empty.
std::string DecodeMessageText(std::string_view parameter);

// The first kToastTextLimit characters (code points) of well-formed UTF-8 text followed by "…", or the text itself
// when it is not longer.
std::string CutToastText(std::string_view text);

}  // namespace forms
