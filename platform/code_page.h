// Text encodings at the edges: UTF-8 (our native form), UTF-16 where a rule counts or transforms code units, and the
// locale's code page where bytes of an unknown encoding must become text.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The code page of the current locale (nl_langinfo(CODESET)), e.g. "UTF-8" or "GBK". Only meaningful after
// setlocale(LC_ALL, "") ran, which gtk_init does.
std::string CurrentCodePage();

// Converts bytes in `code_page` to UTF-8. A name made of digits only is a Windows code page number ("936" ->
// "CP936"). Bytes that do not form a character of the code page become U+FFFD each; an unknown code page reads the
// bytes as UTF-8 with the same replacement. The result is always well-formed UTF-8.
std::string CodePageToUtf8(std::string_view bytes, const std::string& code_page);

// Strict check: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool IsWellFormedUtf8(std::string_view text);

// Lenient conversions: every ill-formed sequence (and every lone surrogate) becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace platform
