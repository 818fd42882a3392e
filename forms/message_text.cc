#include "forms/message_text.h"

#include "platform/code_page.h"

namespace forms {

std::string DecodeMessageText(std::string_view parameter) {
  return platform::IsWellFormedUtf8(parameter) ? std::string(parameter) : std::string();
}

std::string CutToastText(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Every byte that is not a continuation byte starts a character.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && characters++ == kToastTextLimit) {
      return std::string(text.substr(0, i)) + "\u2026";
    }
  }
  return std::string(text);
}

}  // namespace forms
