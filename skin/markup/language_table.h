// The language strings table (gdstrings.ini): text id -> text.
//
// Line rules: the file is read in lines (LF ends a line; a CR before it is dropped); a line longer than 4,095 bytes
// is cut into pieces of at most 4,095 bytes, each counting as a line; spaces and control characters (codes below 30)
// are trimmed from both ends and empty lines dropped; the line is split at "=" (runs count as one, empty end pieces
// dropped) and used only when it gives exactly two pieces, id and text, both as written; an id containing ";" is
// ignored; a later line replaces an earlier one. A byte-order mark stays part of the first line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ui::markup {

inline constexpr std::size_t kLanguageLinePieceBytes = 4095;

class LanguageTable {
 public:
  LanguageTable() = default;

  // Parses the file's bytes. Invalid UTF-8 in a line is replaced by U+FFFD.
  static LanguageTable Parse(std::string_view bytes);
  // Reads and parses a file; a missing or unreadable file gives an empty table.
  static LanguageTable Load(const std::string& path);

  // The text of `id` with each two-character "\r" and "\n" turned into CR and LF; empty for an unknown or
  // empty id.
  const std::string& Lookup(std::string_view id) const;

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> entries_;
};

}  // namespace ui::markup
