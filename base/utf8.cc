#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace base::utf8 {
namespace {

using Byte = unsigned char;

// Length of the well-formed sequence at `p`, or 0 when none starts there.
std::size_t SequenceLength(const Byte* p, const Byte* end) {
  const Byte c = p[0];
  if (c < 0x80) return 1;
  std::size_t n;
  Byte lo = 0x80, hi = 0xBF;  // bounds of the second byte
  if (c >= 0xC2 && c <= 0xDF) {
    n = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3;
    if (c == 0xE0) lo = 0xA0;  // overlong
    if (c == 0xED) hi = 0x9F;  // surrogates
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4;
    if (c == 0xF0) lo = 0x90;  // overlong
    if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (static_cast<std::size_t>(end - p) < n) return 0;
  if (p[1] < lo || p[1] > hi) return 0;
  for (std::size_t i = 2; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
  }
  return n;
}

// Skips ASCII eight bytes at a time: most text here is markup and ids.
const Byte* SkipAscii(const Byte* p, const Byte* end) {
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ull) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

const Byte* Begin(std::string_view text) { return reinterpret_cast<const Byte*>(text.data()); }

// Calls `each(p, n)` for every character: n is the length of a well-formed sequence, or 0 for a single ill-formed
// byte. Runs of ASCII are handed over whole (as one call with n > 1 and only bytes below 0x80) and stop early when
// `each` returns false.
template <typename Each>
void ForEachCharacter(std::string_view text, Each each) {
  const Byte* p = Begin(text);
  const Byte* const end = p + text.size();
  while (p < end) {
    const Byte* ascii_end = SkipAscii(p, end);
    if (ascii_end != p) {
      if (!each(p, static_cast<std::size_t>(ascii_end - p))) return;
      p = ascii_end;
      continue;
    }
    const std::size_t n = SequenceLength(p, end);
    if (!each(p, n)) return;
    p += n == 0 ? 1 : n;
  }
}

void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the well-formed sequence of `n` bytes at `p`.
char32_t Decode(const Byte* p, std::size_t n) {
  static constexpr Byte kLeadMask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t c = p[0] & kLeadMask[n];
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3F);
  return c;
}

}  // namespace

bool IsValid(std::string_view text) {
  bool valid = true;
  ForEachCharacter(text, [&](const Byte*, std::size_t n) { return valid = n != 0; });
  return valid;
}

std::string MakeValid(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  ForEachCharacter(text, [&](const Byte* p, std::size_t n) {
    if (n == 0) out.append(kReplacement);
    else out.append(reinterpret_cast<const char*>(p), n);
    return true;
  });
  return out;
}

std::size_t CountChars(std::string_view text) {
  std::size_t chars = 0;
  ForEachCharacter(text, [&](const Byte* p, std::size_t n) {
    chars += *p < 0x80 ? n : 1;
    return true;
  });
  return chars;
}

std::size_t PrefixBytes(std::string_view text, std::size_t chars) {
  const Byte* const begin = Begin(text);
  std::size_t bytes = 0;
  ForEachCharacter(text, [&](const Byte* p, std::size_t n) {
    if (chars == 0) return false;
    if (*p < 0x80) {
      const std::size_t take = n < chars ? n : chars;
      chars -= take;
      bytes = static_cast<std::size_t>(p - begin) + take;
    } else {
      --chars;
      bytes = static_cast<std::size_t>(p - begin) + (n == 0 ? 1 : n);
    }
    return true;
  });
  return bytes;
}

std::u16string ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachCharacter(text, [&](const Byte* p, std::size_t n) {
    if (*p < 0x80) {
      out.append(p, p + n);
      return true;
    }
    const char32_t c = n == 0 ? 0xFFFD : Decode(p, n);
    if (c >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
    return true;
  });
  return out;
}

std::string FromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    Append(out, c);
  }
  return out;
}

}  // namespace base::utf8
