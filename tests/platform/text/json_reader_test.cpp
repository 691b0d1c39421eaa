/*
 * Checks the JSON reader from parsing to lookup: JsonDocument::Parse gives a document that either
 * is ok or carries an error, and Root() leads to JsonValue handles that are followed by key, index
 * or iteration. Failed parsing is reported through ok() and error(), while a lookup that does not
 * fit throws JsonError. Most tests walk the same small story document; the later ones check that
 * repeated index walks land on the right element and that handles outlive a move of their
 * document.
 */
#include "platform/text/json_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sb::JsonDocument;
using sb::JsonError;
using sb::JsonValue;

namespace {

const char* kStory = R"({
  "passages": [
    {"name": "Start", "tags": ["CHANGE", "x"], "text": "BOSTON - Emma\n\n[[Go]]",
     "links": [{"name": "Say yes|Go"}], "pid": 1},
    {"name": "Go", "tags": [], "text": "Emma: (smile) Hi!", "links": []},
    {"name": 12, "tags": null, "text": "\"q\" \\ \u00e9\u0645", "links": [{"name": "a"}, {"name": "b"}]}
  ],
  "meta": {"empty": {}, "list": [1, 2.50, true, null, "s"]}
})";

// Returns an empty string when nothing is thrown. The expected messages are all non-empty, so a
// lookup that wrongly succeeds fails the comparison too.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const JsonError& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(JsonReader, WalksAStoryDocumentByKeyAndIndex) {
    JsonDocument doc = JsonDocument::Parse(kStory);
    // Root() throws on a failed document, so the test stops here and prints the parse error
    // instead.
    ASSERT_TRUE(doc.ok()) << doc.error();
    JsonValue passages = doc.Root()["passages"];
    ASSERT_EQ(passages.Count(), 3u);
    EXPECT_EQ(passages.At(0)["name"].Text(), "Start");
    EXPECT_EQ(passages.At(0)["tags"].At(0).Text(), "CHANGE");
    EXPECT_EQ(passages.At(0)["text"].Text(), "BOSTON - Emma\n\n[[Go]]");
    EXPECT_EQ(passages.At(0)["links"].At(0)["name"].Text(), "Say yes|Go");
    EXPECT_EQ(passages.At(1)["links"].Count(), 0u);
    EXPECT_EQ(passages.At(2)["text"].Text(), "\"q\" \\ \u00e9\u0645");
    EXPECT_TRUE(passages.At(2)["links"].IsArray());
    EXPECT_TRUE(passages.At(2).IsObject());
    EXPECT_TRUE(passages.At(2)["text"].IsString());
    EXPECT_TRUE(passages.At(0).Has("pid"));
    EXPECT_FALSE(passages.At(1).Has("pid"));
    EXPECT_FALSE(passages.Has("pid"));  // an array has no keys
}

// A string gives its bare content, while other kinds give compact JSON: spaces go, 2.50 becomes
// 2.5, and strings nested in an array or object keep their quotes.
TEST(JsonReader, TextFormOfEveryKindOfValue) {
    JsonDocument doc = JsonDocument::Parse(kStory);
    JsonValue root = doc.Root();
    EXPECT_EQ(root["passages"].At(2)["name"].Text(), "12");
    EXPECT_EQ(root["passages"].At(2)["tags"].Text(), "null");
    EXPECT_EQ(root["meta"]["empty"].Text(), "{}");
    EXPECT_EQ(root["meta"]["list"].Text(), R"([1,2.5,true,null,"s"])");
    EXPECT_EQ(root["meta"]["list"].At(2).Text(), "true");
    EXPECT_EQ(root["passages"].At(0)["links"].Text(), R"([{"name":"Say yes|Go"}])");
    EXPECT_EQ(JsonDocument::Parse("-42").Root().Text(), "-42");
    // This is 2^64 - 1, above the signed 64-bit range and too long for a double to hold exactly,
    // so it shows that large whole numbers keep each digit.
    EXPECT_EQ(JsonDocument::Parse("18446744073709551615").Root().Text(), "18446744073709551615");
    EXPECT_EQ(JsonDocument::Parse("\"\"").Root().Text(), "");
}

// A message names what was asked for and the kind of value found, so bad story data can be traced.
// Int() refuses 2.50 rather than cutting it to 2.
TEST(JsonReader, LookupsThatDoNotFitThrowNamingTheKeyOrIndex) {
    JsonDocument doc = JsonDocument::Parse(kStory);
    JsonValue root = doc.Root();
    struct Case {
        std::function<void()> lookup;
        const char* message;
    };
    const Case cases[] = {
        {[&] { root["chapters"]; }, "JSON key \"chapters\" is missing"},
        {[&] { root["passages"]["name"]; },
         "JSON key \"name\" looked up in an array, not an object"},
        {[&] { root["passages"].At(0)["name"]["x"]; },
         "JSON key \"x\" looked up in a string, not an object"},
        {[&] { root["passages"].At(3); }, "JSON index 3 is out of range (3 elements)"},
        {[&] { root.At(0); }, "JSON index 0 looked up in an object, not an array"},
        {[&] { root["meta"].Count(); }, "JSON element count asked of an object, not an array"},
        {[&] { root["passages"].At(2)["tags"].Count(); },
         "JSON element count asked of null, not an array"},
        {[&] { JsonValue()["name"]; }, "JSON value is missing (no document)"},
        {[&] { root.Elements(); }, "JSON elements asked of an object, not an array"},
        {[&] { root["meta"]["list"].Members(); }, "JSON members asked of an array, not an object"},
        {[&] { root["meta"]["list"].At(0).Bool(); }, "JSON value is a number, not a boolean"},
        {[&] { root["meta"]["list"].At(1).Int(); }, "JSON value is a number, not a 64-bit integer"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.lookup), c.message);
    EXPECT_EQ(root["meta"]["list"].At(0).Int(), 1);
    EXPECT_TRUE(root["meta"]["list"].At(2).Bool());
}

// Covers broken syntax, bytes that are not valid UTF-8, a lone surrogate escape and text after the
// value. The last case has matching brackets, so its 2000 levels of nesting are the only ground
// for refusing it. The input with a zero byte is given its length, 9, because building it from the
// literal alone would stop at that byte.
TEST(JsonReader, BadInputGivesAnErrorNeverACrash) {
    const std::string cases[] = {
        "",
        "   ",
        "not json",
        "{\"passages\": [",
        "{\"a\": 1,}",
        "{'a': 1}",
        "[1 2]",
        "{\"a\" 1}",
        "\"unterminated",
        "\"bad \xFF utf8\"",
        "\"\xC0\xAF\"",
        "{\"a\": \"\\ud800\"}",
        std::string("{\"a\":\0 1}", 9),
        "{\"a\": 1} trailing",
        "01",
        "nul",
        std::string(2000, '[') + std::string(2000, ']'),
    };
    for (const auto& text : cases) {
        JsonDocument doc = JsonDocument::Parse(text);
        EXPECT_FALSE(doc.ok()) << text.substr(0, 40);
        EXPECT_FALSE(doc.error().empty());
        EXPECT_THROW(doc.Root(), JsonError);
    }
    // A document that was never parsed also reports an error, so error() explains why there is no
    // root.
    EXPECT_TRUE(JsonDocument().error().size() > 0);
}

TEST(JsonReader, IteratesElementsAndMembersInDocumentOrder) {
    JsonDocument doc = JsonDocument::Parse(kStory);
    std::vector<std::string> names;
    for (JsonValue p : doc.Root()["passages"].Elements()) names.push_back(p["name"].Text());
    EXPECT_EQ(names, (std::vector<std::string>{"Start", "Go", "12"}));

    std::vector<std::string> keys;
    for (const sb::JsonMember& m : doc.Root()["passages"].At(0).Members()) {
        keys.emplace_back(m.key);
        if (m.key == "pid") {
            EXPECT_EQ(m.value.Text(), "1");
        }
    }
    // Keys come in the order they were written, not sorted.
    EXPECT_EQ(keys, (std::vector<std::string>{"name", "tags", "text", "links", "pid"}));
    int count = 0;
    // The cast only quiets the unused-variable warning; an empty object must give no turns of the
    // loop.
    for (const sb::JsonMember& m : doc.Root()["meta"]["empty"].Members()) (void)m, ++count;
    EXPECT_EQ(count, 0);
}

TEST(JsonReader, IndexWalksInterleavedWithNestedWalksGiveTheRightElements) {
    // The reader remembers its place in recent arrays; jumping back and between arrays
    // must still land on the asked element.
    std::string text = "[";
    // Element i holds its own number and a list of i % 4 + 1 values starting at i * 10, so i = 6
    // gives {"n":6,"l":[60,61,62]}. Each value tells which element it came from, so a wrong
    // landing shows at once.
    for (int i = 0; i < 50; ++i) {
        text += (i ? "," : "") + std::string("{\"n\":") + std::to_string(i) + ",\"l\":[";
        for (int j = 0; j <= i % 4; ++j) text += (j ? "," : "") + std::to_string(i * 10 + j);
        text += "]}";
    }
    text += "]";
    JsonDocument doc = JsonDocument::Parse(text);
    JsonValue root = doc.Root();
    // Reading the inner list between two steps of the outer one makes the reader switch arrays and
    // then pick up its place in root again.
    for (std::size_t i = 0; i < root.Count(); ++i) {
        JsonValue p = root.At(i);
        ASSERT_EQ(p["n"].Int(), static_cast<std::int64_t>(i));
        for (std::size_t j = 0; j < p["l"].Count(); ++j) {
            ASSERT_EQ(p["l"].At(j).Int(), static_cast<std::int64_t>(i * 10 + j));
        }
    }
    // Jumps back, far forward and back to the start, so a remembered place that only moves forward
    // would give the wrong element.
    EXPECT_EQ(root.At(7)["n"].Int(), 7);
    EXPECT_EQ(root.At(3)["n"].Int(), 3);
    EXPECT_EQ(root.At(49)["n"].Int(), 49);
    EXPECT_EQ(root.At(0)["n"].Int(), 0);
    for (std::size_t i = 0; i < 5; ++i) {  // more arrays at once than the reader remembers
        // Steps of 8 visit six different inner lists per round, for example elements 0, 8, 16, 24,
        // 32 and 40. The highest index is 44, inside the 50 elements.
        for (std::size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(root.At(k * 8 + i)["l"].At(0).Int(),
                      static_cast<std::int64_t>((k * 8 + i) * 10));
        }
    }
}

// The handle is taken before both moves and read after each, so move construction and move
// assignment must hand over the parsed data without making existing handles invalid. The data
// still needs an owner: moved, then assigned, keeps it alive.
TEST(JsonReader, ValuesStayValidWhenTheDocumentMoves) {
    JsonDocument doc = JsonDocument::Parse(kStory);
    JsonValue passages = doc.Root()["passages"];
    JsonDocument moved = std::move(doc);
    EXPECT_EQ(passages.At(1)["name"].Text(), "Go");
    JsonDocument assigned;
    assigned = std::move(moved);
    EXPECT_EQ(passages.At(2)["name"].Text(), "12");
    EXPECT_TRUE(assigned.ok());
}
