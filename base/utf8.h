// UTF-8 helpers shared by the readers (not part of the public API).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace ui::markup::internal {

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or code points above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// `text` with every byte that does not belong to a well-formed sequence replaced by U+FFFD.
std::string MakeValidUtf8(std::string_view text);

// The number of bytes taken by the first `chars` characters of valid UTF-8 `text` (all of it when shorter).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t chars);

}  // namespace ui::markup::internal
