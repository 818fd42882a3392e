#include "forms/rules/game_title.h"

#include "base/utf8.h"
#include "platform/code_page.h"

namespace forms {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads `field` (at most two characters) as "%x" would; nullopt when it holds no number.
std::optional<unsigned> ScanHex(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && IsScanSpace(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  // "0x" alone reads as the number 0.
  if (i + 1 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X')) return 0u;
  unsigned value = 0;
  bool any = false;
  for (; i < field.size() && HexDigit(field[i]) >= 0; ++i) {
    value = value * 16 + static_cast<unsigned>(HexDigit(field[i]));
    any = true;
  }
  if (!any) return std::nullopt;
  return negative ? 0u - value : value;
}

// Decoding more of a part than this cannot add to the first kGameTitleLimit characters, unless the part pads them
// with escapes that decode to nothing: a character takes at most 4 bytes in a code page, a byte at most 3 narrowed
// characters ("%xx"), and a narrowed character at most 4 bytes of the address.
constexpr std::size_t kPartDecodeLimit = (kGameTitleLimit + 1) * 4 * 3 * 4;

// The first kPartDecodeLimit bytes of `part` or fewer, never ending inside a UTF-8 sequence.
std::string_view DecodablePrefix(std::string_view part) {
  if (part.size() <= kPartDecodeLimit) return part;
  std::size_t end = kPartDecodeLimit;
  for (int back = 0; back < 3 && end > 0 && (static_cast<unsigned char>(part[end]) & 0xC0) == 0x80; ++back) --end;
  return part.substr(0, end);
}

std::string Narrow(std::string_view part) {
  std::string bytes;
  for (const char16_t unit : base::utf8::ToUtf16(part)) bytes += static_cast<char>(unit & 0xFF);
  return bytes;
}

}  // namespace

std::string PercentDecodeTitleBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '%') {
      out += bytes[i];
      continue;
    }
    const std::string_view field = bytes.substr(i + 1, 2);
    if (const auto value = ScanHex(field)) out += static_cast<char>(*value & 0xFF);
    i += field.size();
  }
  return out;
}

std::string DecodeTitlePart(std::string_view part, const std::string& code_page) {
  return platform::CodePageToUtf8(PercentDecodeTitleBytes(Narrow(part)), code_page);
}

std::optional<std::string> GameTitleFromAddress(std::string_view address, const std::string& code_page) {
  const auto first = address.find('|');
  if (first == std::string_view::npos) return std::nullopt;
  const std::string_view rest = address.substr(first + 1);
  const auto second = rest.find('|');
  const std::string_view head = second == std::string_view::npos ? rest : rest.substr(0, second);
  const std::string_view tail = second == std::string_view::npos ? rest : rest.substr(second + 1);
  const std::string_view head_read = DecodablePrefix(head);
  const std::string_view tail_read = DecodablePrefix(tail);
  std::string title = DecodeTitlePart(head_read, code_page) + "-" + DecodeTitlePart(tail_read, code_page);
  bool cut = head_read.size() < head.size() || tail_read.size() < tail.size();
  // A decoded NUL ends the text, as it ends a window title.
  if (const auto nul = title.find('\0'); nul != std::string::npos) {
    title.resize(nul);
    cut = false;
  }
  if (base::utf8::CountChars(title) > kGameTitleLimit) {
    title.resize(base::utf8::PrefixBytes(title, kGameTitleLimit));
    cut = true;
  }
  if (cut) title += "\u2026";
  return title;
}

}  // namespace forms
