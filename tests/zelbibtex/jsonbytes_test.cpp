// JSON documents of byte strings, as the zelbib tool writes them.
#include "jsonbytes.h"

#include <gtest/gtest.h>

namespace {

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
