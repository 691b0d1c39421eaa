// Writes the JSON files the game produces itself (chapter templates, scene data), as a
// stream of calls that the reader reads back value for value:
//
//   JsonWriter w(JsonWriter::Style::Pretty);
//   w.BeginObject();
//   w.Key("name").String("Start");
//   w.Key("tags").BeginArray().String("CHANGE").EndArray();
//   w.EndObject();
//   std::string json = w.str();
//
// Strings are escaped as JSON requires; UTF-8 is passed through, and invalid UTF-8 is
// written as U+FFFD so the output always parses. A call out of place (a value in an
// object without a key, an end without a begin) is skipped with a log line and makes
// ok() false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class JsonWriter {
  public:
    enum class Style { Compact, Pretty };  // Pretty: one member per line, 2-space indent

    explicit JsonWriter(Style style = Style::Compact) : style_(style) {}

    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // True while every call so far was in place.
    bool ok() const { return ok_; }
    // True when one complete value has been written and every container closed.
    bool complete() const { return ok_ && stack_.empty() && rootDone_; }
    const std::string& str() const { return out_; }

    // The JSON form of one string, quotes included.
    static std::string Quote(std::string_view text);

  private:
    enum class Frame { Object, Array };
    bool beforeValue(const char* what);
    void newlineIndent();
    void fail(const char* what);

    Style style_;
    std::string out_;
    std::vector<Frame> stack_;
    bool first_ = true;  // no member or element yet in the innermost container
    bool keyPending_ = false;
    bool rootDone_ = false;
    bool ok_ = true;
};

}  // namespace sb
