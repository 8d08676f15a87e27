// The byte-exact JSON string form shared by the host's and the zelbib tool's JSON.
#include "bytetext/jsonstring.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonStringTest, KeepsValidUtf8AndEscapesEveryOtherByte) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain \"quoted\" \\ text/", "\"plain \\\"quoted\\\" \\\\ text/\""},
      {"\n\t\r\x01\x1f", "\"\\n\\t\\r\\u0001\\u001f\""},
      {std::string("\0\b\f", 3), "\"\\u0000\\u0008\\u000c\""},
      // DEL is escaped like the other controls, in every JSON output.
      {"a\x7F"
       "b",
       "\"a\\u007fb\""},
      {"Dupr\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"Dupr\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"Dupr\xE9", "\"Dupr\\udce9\""},
      {"\xFF\xC3(", "\"\\udcff\\udcc3(\""},
      // Truncated, overlong, surrogate and out-of-range sequences are escaped byte by byte.
      {"\xE2\x82", "\"\\udce2\\udc82\""},
      {"\xC0\xAF", "\"\\udcc0\\udcaf\""},
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},
      {"\xF4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},
      {"\x80"
       "a\xC3\xA9\xFF",
       "\"\\udc80a\xC3\xA9\\udcff\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(bytetext::jsonString(c.bytes), c.json);
    std::string out = "[";
    bytetext::appendJsonString(out, c.bytes);
    EXPECT_EQ(out, "[" + c.json);
  }
}

// The form for a <script> element: nothing in it closes the element or opens a comment, and a
// byte outside UTF-8 is shown as U+FFFD.
TEST(JsonStringTest, ScriptFormClosesNoElement) {
  const std::pair<std::string, std::string> cases[] = {
      {"</script><!--", "\"\\u003c/script\\u003e\\u003c!--\""},
      {"a & b", "\"a \\u0026 b\""},
      {"line\xE2\x80\xA8para\xE2\x80\xA9", "\"line\\u2028para\\u2029\""},
      {"\xE2\x80\xA7 kept", "\"\xE2\x80\xA7 kept\""},
      {"Dupr\xE9\n", "\"Dupr\xEF\xBF\xBD\\n\""},
      {"\"\\\x01\x7F", "\"\\\"\\\\\\u0001\\u007f\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(bytetext::jsonString(c.first, bytetext::JsonForm::Script), c.second);
  }
}

}  // namespace
