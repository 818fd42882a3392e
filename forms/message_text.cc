#include "forms/message_text.h"

#include "platform/code_page.h"

namespace forms {

std::string DecodeMessageText(std::string_view parameter) {
  return platform::IsWellFormedUtf8(parameter) ? std::string(parameter) : std::string();
}

}  // namespace forms
