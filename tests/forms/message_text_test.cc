// "ShowMessageBox": the parameter text becomes the toast's text only when it is well-formed UTF-8.
#include "forms/rules/message_text.h"

#include <gtest/gtest.h>

namespace {

// Checks the two steps that turn a page's message into toast text: DecodeMessageText keeps or
// empties the whole text, and CutToastText shortens it. One bad byte discards everything, so "ok "
// before a stray 0x80 is lost too. The two functions are tested separately.
TEST(MessageText, KeepsWellFormedUtf8AndEmptiesTheRest) {
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"ascii JSON", "\"Level up!\"", "\"Level up!\""},
      {"CJK and a pair", "{\"t\":\"你好 \xF0\x9F\x8E\xAE\"}", "{\"t\":\"你好 \xF0\x9F\x8E\xAE\"}"},
      {"empty", "", ""},
      {"truncated sequence", "ok \xE4\xBD", ""},
      {"stray continuation byte", "ok \x80", ""},
      {"overlong slash", "\xC0\xAF", ""},
      {"encoded surrogate", "\xED\xA0\x80", ""},
      {"above U+10FFFF", "\xF4\x90\x80\x80", ""},
      {"Latin-1 byte", "caf\xE9", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::DecodeMessageText(c.in), c.out) << c.what;
  // Compared byte for byte, spaces inside the braces included.
  EXPECT_STREQ(forms::kShowMessageBoxReply, "{ \"message\": \"Success.\" }");
}

// The ellipsis comes on top of the limit, so a cut text has n + 1 characters. In the last row, n -
// 1 letters and the first emoji make exactly n; only the second emoji is replaced.
TEST(MessageText, ToastTextIsCutAtTheLimitWithAnEllipsis) {
  const std::size_t n = forms::kToastTextLimit;
  const std::string ellipsis = "\u2026";
  const std::string zh = "\u4F60";            // three bytes
  const std::string pair = "\xF0\x9F\x8E\xAE";  // four bytes, one character
  const struct {
    const char* what;
    std::string in;
    std::string out;
  } cases[] = {
      {"empty", "", ""},
      {"exactly the limit", std::string(n, 'a'), std::string(n, 'a')},
      {"one over", std::string(n + 1, 'a'), std::string(n, 'a') + ellipsis},
      {"ten megabytes", std::string(10 << 20, 'a'), std::string(n, 'a') + ellipsis},
      {"counts characters, not bytes", [&] { std::string s; for (std::size_t i = 0; i < n; ++i) s += zh; return s; }(),
       [&] { std::string s; for (std::size_t i = 0; i < n; ++i) s += zh; return s; }()},
      {"never inside a sequence", std::string(n - 1, 'a') + pair + pair, std::string(n - 1, 'a') + pair + ellipsis},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::CutToastText(c.in), c.out) << c.what;
}

}  // namespace
