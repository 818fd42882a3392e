/*
 * Builds a map from text id to text out of the bytes of a language file and answers lookups from
 * it. Load reads the file and passes it to Parse, which cuts lines into pieces, repairs their
 * UTF-8, trims them, splits them at "=" and unescapes the text. A piece that does not fit the
 * rules is skipped and reading goes on.
 */
#include "skin/markup/language_table.h"

#include <cstring>
#include <vector>

#include "skin/markup/io.h"
#include "base/utf8.h"

namespace ui::markup {
namespace {

// No size limit is fixed for the language file; this bound only keeps a wrong path from eating memory.
constexpr std::size_t kMaxLanguageFileBytes = 64u << 20;

// The unsigned cast keeps UTF-8 bytes of 128 and above from looking like negative control codes.
bool IsTrimmed(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u == ' ' || u < 30;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
  return s;
}

// Other backslashes stay as written. There is no escape for the backslash itself, so two of them
// before an "n" give one backslash and a line feed.
std::string Unescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'r' || text[i + 1] == 'n')) {
      out.push_back(text[i + 1] == 'r' ? '\r' : '\n');
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace

LanguageTable LanguageTable::Parse(std::string_view bytes) {
  LanguageTable table;
  // A byte-order mark would otherwise become part of the first id and hide that line.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string_view> pieces;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t line_end = bytes.find('\n', pos);
    const std::size_t next = line_end == std::string_view::npos ? bytes.size() : line_end + 1;
    if (line_end == std::string_view::npos) line_end = bytes.size();
    std::string_view line = bytes.substr(pos, line_end - pos);
    if (line_end < bytes.size() && line.ends_with('\r')) line.remove_suffix(1);  // CR LF read as LF
    pos = next;

    // A line of 5,000 bytes gives pieces of 4,095 and 905. The cut may fall inside a character, so
    // validity is checked per piece afterwards.
    for (std::size_t cut = 0; cut < line.size(); cut += kLanguageLinePieceBytes) {
      std::string_view piece = line.substr(cut, kLanguageLinePieceBytes);
      if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
        piece = piece.substr(0, static_cast<const char*>(nul) - piece.data());
      }
      // Declared outside the branch because `piece`, and the views later split from it, point into
      // this string.
      std::string decoded;
      if (!base::utf8::IsValid(piece)) {
        decoded = base::utf8::MakeValid(piece);
        piece = decoded;
      }
      piece = Trim(piece);
      if (piece.empty()) continue;

      pieces.clear();
      std::size_t i = 0;
      while (i < piece.size()) {
        const std::size_t eq = piece.find('=', i);
        const std::size_t end = eq == std::string_view::npos ? piece.size() : eq;
        // Skipping empty parts makes "id==text=" give two pieces, while "a=b=c" gives three and is
        // dropped, so a text cannot contain "=" between other characters.
        if (end > i) pieces.push_back(piece.substr(i, end - i));
        if (pieces.size() > 2) break;
        i = end + 1;
      }
      if (pieces.size() != 2) continue;
      if (pieces[0].find(';') != std::string_view::npos) continue;
      table.entries_.insert_or_assign(std::string(pieces[0]), Unescape(pieces[1]));
    }
  }
  return table;
}

LanguageTable LanguageTable::Load(const std::string& path) {
  std::string bytes;
  // Any status but kOk, an empty file included, gives an empty table.
  if (internal::ReadRegularFile(path, kMaxLanguageFileBytes, &bytes) != internal::FileReadStatus::kOk) return {};
  return Parse(bytes);
}

const std::string& LanguageTable::Lookup(std::string_view id) const {
  // Static, so the returned reference stays valid after the call. For a known id the reference
  // points into the table and must not outlive it.
  static const std::string kEmpty;
  if (id.empty()) return kEmpty;
  const auto it = entries_.find(id);
  return it == entries_.end() ? kEmpty : it->second;
}

}  // namespace ui::markup
