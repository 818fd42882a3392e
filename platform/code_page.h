// The locale's code page, where bytes of an unknown encoding must become text (UTF-8 itself: base/utf8.h).
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The code page of the current locale (nl_langinfo(CODESET)), e.g. "UTF-8" or "GBK". Only meaningful after
// setlocale(LC_ALL, "") ran, which gtk_init does.
std::string CurrentCodePage();

// Converts bytes in `code_page` to UTF-8. A name made of digits only is a Windows code page number ("936" ->
// "CP936"). Bytes that do not form a character of the code page become U+FFFD each; UTF-8 itself and an unknown code
// page read the bytes as UTF-8 with the repair of base::utf8::MakeValid. The result is always valid UTF-8.
std::string CodePageToUtf8(std::string_view bytes, const std::string& code_page);

}  // namespace platform
