// "ShowMessageBox": the parameter text becomes the toast's text only when it is well-formed UTF-8.
#include "forms/message_text.h"

#include <gtest/gtest.h>

namespace {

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
  EXPECT_STREQ(forms::kShowMessageBoxReply, "{ \"message\": \"Success.\" }");
}

}  // namespace
