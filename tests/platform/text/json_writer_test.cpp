#include "platform/text/json_writer.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/text/json_reader.h"

using sb::JsonDocument;
using sb::JsonWriter;

TEST(JsonWriter, TrickyStringsReadBackUnchanged) {
    const std::string cases[] = {
        "",
        "plain",
        "\"quoted\"",
        "back\\slash \\n not a line feed",
        "line\nfeed\r\ttab\b\f",
        std::string("nul\0inside", 10),
        "\x01\x1F\x7F",
        "Ğül мир مرحبا ﻣﺮﺣﺒﺎ 😀",
        "\u2028\u2029",
        "</script>",
        "[[Go]] {\"a\": 1}",
    };
    for (const auto& s : cases) {
        JsonWriter w;
        w.BeginObject().Key(s).String(s).EndObject();
        ASSERT_TRUE(w.complete());
        JsonDocument doc = JsonDocument::Parse(w.str());
        ASSERT_TRUE(doc.ok()) << w.str();
        EXPECT_EQ(doc.Root()[s].Text(), s);
    }
}

TEST(JsonWriter, EscapesControlCharactersAsJsonRequires) {
    EXPECT_EQ(JsonWriter::Quote("a\"b\\c\n\x01"), R"("a\"b\\c\n\u0001")");
    EXPECT_EQ(JsonWriter::Quote("é/"), "\"é/\"");
}

TEST(JsonWriter, InvalidUtf8IsWrittenAsReplacementSoTheFileStillReads) {
    JsonWriter w;
    w.String("bad \xFF byte");
    JsonDocument doc = JsonDocument::Parse(w.str());
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(doc.Root().Text(), "bad \uFFFD byte");
}

TEST(JsonWriter, CompactAndPrettyFormsOfTheSameTree) {
    auto write = [](JsonWriter& w) {
        w.BeginObject();
        w.Key("name").String("Start");
        w.Key("count").Int(-9007199254740993);
        w.Key("flags").BeginArray().Bool(true).Bool(false).Null().EndArray();
        w.Key("empty").BeginObject().EndObject();
        w.Key("none").BeginArray().EndArray();
        w.Key("nested").BeginArray().BeginObject().Key("k").Int(1).EndObject().EndArray();
        w.EndObject();
    };
    JsonWriter compact;
    write(compact);
    EXPECT_EQ(compact.str(),
              R"({"name":"Start","count":-9007199254740993,"flags":[true,false,null],)"
              R"("empty":{},"none":[],"nested":[{"k":1}]})");
    JsonWriter pretty(JsonWriter::Style::Pretty);
    write(pretty);
    EXPECT_EQ(pretty.str(), R"({
  "name": "Start",
  "count": -9007199254740993,
  "flags": [
    true,
    false,
    null
  ],
  "empty": {},
  "none": [],
  "nested": [
    {
      "k": 1
    }
  ]
})");
    EXPECT_EQ(JsonDocument::Parse(pretty.str()).Root().Text(), compact.str());
    EXPECT_EQ(JsonDocument::Parse(compact.str()).Root()["count"].Int(), -9007199254740993);
}

TEST(JsonWriter, CallsOutOfPlaceAreSkippedWithALogLine) {
    struct Case {
        std::function<void(JsonWriter&)> calls;
        const char* expected;  // what was written before and around the misplaced call
    };
    const Case cases[] = {
        {[](JsonWriter& w) { w.BeginObject().String("x").EndObject(); }, "{}"},
        {[](JsonWriter& w) { w.BeginArray().Key("k").EndArray(); }, "[]"},
        {[](JsonWriter& w) { w.BeginArray().EndObject().EndArray(); }, "[]"},
        {[](JsonWriter& w) { w.EndArray(); }, ""},
        {[](JsonWriter& w) { w.Int(1).Int(2); }, "1"},
        {[](JsonWriter& w) { w.BeginObject().Key("a").Key("b"); }, "{\"a\":"},
    };
    for (const auto& c : cases) {
        sb::LogCapture log;
        JsonWriter w;
        c.calls(w);
        EXPECT_FALSE(w.ok());
        EXPECT_FALSE(w.complete());
        EXPECT_EQ(w.str(), c.expected);
        EXPECT_TRUE(log.ContainsText("JSON writer: ")) << c.expected;
    }
    JsonWriter open;
    open.BeginArray();
    EXPECT_TRUE(open.ok());
    EXPECT_FALSE(open.complete());
}
