// Reads JSON documents (story documents, chapter templates, scene data) into a tree that
// the game walks by key and index. A thin layer over a fast DOM parser: values are views
// into the document, so a JsonValue is valid only while its JsonDocument lives.
//
//   JsonDocument doc = JsonDocument::Parse(text);
//   if (!doc.ok()) Log::Write(doc.error());
//   for (JsonValue passage : doc.Root()["passages"].Elements()) name = passage["name"].Text();
//
// Lookups that do not fit the value (a missing key, an index past the end, a key on an
// array) throw JsonError, whose message names the key or index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sb {

class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

namespace json_detail {
struct DocumentImpl;
// Room for one of the parser's value or iterator handles (a document pointer and a
// position), kept opaque so the parser's header stays out of game code.
struct Slot {
    alignas(void*) unsigned char bytes[2 * sizeof(void*)];
    bool operator==(const Slot& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
};
}  // namespace json_detail

struct JsonMember;

class JsonValue {
  public:
    // A value that belongs to no document: every lookup on it throws.
    JsonValue() = default;

    // Member of an object. Throws when this is not an object or has no such key.
    JsonValue operator[](std::string_view key) const;
    // Element of an array. Throws when this is not an array or i is out of range.
    // Walking an array with At(0), At(1), ... costs one step per call, not i steps.
    JsonValue At(std::size_t i) const;
    // Element count of an array. Throws on any other value.
    std::size_t Count() const;
    bool Has(std::string_view key) const;  // false too when this is not an object

    // The text form: a string's contents unescaped; a number's digits (an integer in
    // plain decimal, "12"; any other number in its shortest exact form, 1.50 as "1.5");
    // "true", "false", "null"; an object or array as minified JSON.
    std::string Text() const;

    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;
    bool IsNumber() const;
    bool IsBool() const;
    bool IsNull() const;
    bool IsValid() const { return owner_ != nullptr; }

    // Typed reads for the files we write ourselves; throw when the value has another type.
    std::int64_t Int() const;
    bool Bool() const;

    class ElementIterator {
      public:
        JsonValue operator*() const;
        ElementIterator& operator++();
        bool operator==(const ElementIterator& o) const { return it_ == o.it_; }

      private:
        friend class JsonValue;
        json_detail::DocumentImpl* owner_ = nullptr;
        json_detail::Slot it_{};
    };
    class MemberIterator {
      public:
        JsonMember operator*() const;
        MemberIterator& operator++();
        bool operator==(const MemberIterator& o) const { return it_ == o.it_; }

      private:
        friend class JsonValue;
        json_detail::DocumentImpl* owner_ = nullptr;
        json_detail::Slot it_{};
    };
    template <typename It>
    struct Range {
        It first, last;
        It begin() const { return first; }
        It end() const { return last; }
    };

    // Iteration over an array's elements or an object's members in document order.
    // Throw when the value is not an array / not an object.
    Range<ElementIterator> Elements() const;
    Range<MemberIterator> Members() const;

  private:
    friend class JsonDocument;
    JsonValue(json_detail::DocumentImpl* owner, const json_detail::Slot& element)
        : owner_(owner), element_(element) {}
    void requireValid() const;

    json_detail::DocumentImpl* owner_ = nullptr;
    json_detail::Slot element_{};
};

struct JsonMember {
    std::string_view key;  // unescaped; valid while the document lives
    JsonValue value;
};

class JsonDocument {
  public:
    // Parses any bytes without failing hard: text that is not JSON, empty, truncated or
    // not valid UTF-8 gives a document whose ok() is false and whose error() says why.
    static JsonDocument Parse(std::string text);

    JsonDocument();  // an empty document: not ok
    JsonDocument(JsonDocument&&) noexcept;
    JsonDocument& operator=(JsonDocument&&) noexcept;
    ~JsonDocument();

    bool ok() const;
    const std::string& error() const;
    // The root value. Throws JsonError with the parse error when the parse failed.
    JsonValue Root() const;

  private:
    std::unique_ptr<json_detail::DocumentImpl> impl_;
};

}  // namespace sb
