/*
 * Validates message text, then cuts it by code points, which relies on well-formed UTF-8.
 */
#include "forms/rules/message_text.h"

#include "base/utf8.h"

namespace forms {

std::string DecodeMessageText(std::string_view parameter) {
  return base::utf8::IsValid(parameter) ? std::string(parameter) : std::string();
}

std::string CutToastText(std::string_view text) {
  const std::size_t kept = base::utf8::PrefixBytes(text, kToastTextLimit);
  // 300 characters pass whole; 301 become 300 plus the ellipsis.
  if (kept == text.size()) return std::string(text);
  return std::string(text.substr(0, kept)) + "\u2026";
}

}  // namespace forms
