// The game window's title, carried by the game address after a "|": "...|First|Second" reads "First-Second".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/code_page.h"

namespace forms {

inline constexpr char kDefaultGameTitle[] = "Quellvarn";
// A title shows at most this many characters (code points); a longer one is cut and ends in an ellipsis, so that no
// address can hand the window system a title of any size.
inline constexpr std::size_t kGameTitleLimit = 255;

// The title for `address` (UTF-8), or nullopt when the address has no "|" (the window then shows kDefaultGameTitle
// and its title label keeps the skin's text). `code_page` names the encoding of the percent-decoded bytes: by
// default the locale's. Only the first few kilobytes of each part are decoded: enough for kGameTitleLimit
// characters, however they are written.
std::optional<std::string> GameTitleFromAddress(std::string_view address,
                                                const std::string& code_page = platform::CurrentCodePage());

// One part of the suffix: each UTF-16 code unit narrowed to its low byte, percent escapes decoded, the bytes read in
// `code_page`.
std::string DecodeTitlePart(std::string_view part, const std::string& code_page);

// Percent decoding as the Windows client reads it: "%" takes the next two characters (fewer at the end) and reads
// them as scanf's "%x" does (leading white space, a sign and a "0x" prefix allowed); the low 8 bits of the number
// become one byte. When the two characters hold no number, the "%" yields nothing; they are skipped in any case.
// Every other byte, "+" included, is copied unchanged.
std::string PercentDecodeTitleBytes(std::string_view bytes);

}  // namespace forms
