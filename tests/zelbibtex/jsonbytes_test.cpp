// JSON string literals for byte strings.
#include "jsonbytes.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonBytesTest, KeepsValidUtf8AndEscapesEveryOtherByte) {
  struct Case {
    std::string bytes;
    std::string json;
  };
  const Case cases[] = {
      {"", "\"\""},
      {"plain \"quoted\" \\ text", "\"plain \\\"quoted\\\" \\\\ text\""},
      {"tab\tnew\nline\x01", "\"tab\\tnew\\nline\\u0001\""},
      {"Dupr\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
       "\"Dupr\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\""},
      {"Dupr\xE9", "\"Dupr\\udce9\""},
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
    EXPECT_EQ(zelbibtool::jsonString(c.bytes), c.json);
  }
}

TEST(JsonBytesTest, WritesDocumentsInOrderWithEscapedStrings) {
  nlohmann::ordered_json doc;
  doc["b"] = "\xE9";
  doc["a"] = {1, true, nullptr, nlohmann::ordered_json::object(), nlohmann::ordered_json::array()};
  EXPECT_EQ(zelbibtool::jsonText(doc), "{\"b\":\"\\udce9\",\"a\":[1,true,null,{},[]]}");
  EXPECT_EQ(zelbibtool::jsonText(doc, 1),
            "{\n \"b\": \"\\udce9\",\n \"a\": [\n  1,\n  true,\n"
            "  null,\n  {},\n  []\n ]\n}");
}

}  // namespace
