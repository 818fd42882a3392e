// UTF-8, the form of all text in this program: checking, repairing, counting and cutting, and the conversions to and
// from UTF-16 where a rule counts or transforms UTF-16 code units.
//
// Valid means well-formed as Unicode defines it: no overlong form, no encoded surrogate, nothing above U+10FFFF, no
// cut-off sequence. U+0000 is a character like any other, since these texts carry their length; where a text becomes
// a C string (a widget's text, a window title) the caller decides what a NUL does. GLib's g_utf8_validate agrees,
// except that it refuses U+0000 when it is given a length.
//
// Ill-formed input is read byte by byte: each byte that does not belong to a well-formed sequence is a character of
// its own and is repaired to one U+FFFD. Counting and cutting follow the same rule, so they give the same answer
// before and after repair and never split a well-formed sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base::utf8 {

// U+FFFD REPLACEMENT CHARACTER.
inline constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsValid(std::string_view text);

// `text` with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
std::string MakeValid(std::string_view text);

// The number of characters in `text`.
std::size_t CountChars(std::string_view text);

// The number of bytes taken by the first `chars` characters of `text` (all of it when it has fewer).
std::size_t PrefixBytes(std::string_view text, std::size_t chars);

// UTF-8 -> UTF-16 code units; each ill-formed byte becomes U+FFFD, as MakeValid repairs it.
std::u16string ToUtf16(std::string_view text);

// UTF-16 code units -> UTF-8; a surrogate without its partner becomes U+FFFD.
std::string FromUtf16(std::u16string_view text);

}  // namespace base::utf8
