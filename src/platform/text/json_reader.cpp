/*
 * Parses JSON text with simdjson and hands out small values that point back into the parsed tree.
 * Parse fills a heap-held DocumentImpl, Root wraps its top element, and lookups and iterators
 * derive further values that carry the same owner pointer. The simdjson handles are stored as raw
 * bytes in a Slot: a method copies the bytes out into a typed handle, works on that, and copies
 * the result back in. Access by index shares a few cursors kept in the document, which At moves
 * even though it is const, so calls to At on one document must not overlap between threads.
 */
#include "platform/text/json_reader.h"

#include <simdjson.h>

#include <array>
#include <type_traits>

namespace sb {
namespace json_detail {
namespace {

namespace dom = simdjson::dom;

// Copying bytes in and out of a Slot works only for a trivially copyable type that is no larger
// and no more strictly aligned than the Slot. The assertion below stops the build if a simdjson
// handle breaks this.
template <typename T>
constexpr bool fitsSlot = sizeof(T) <= sizeof(Slot) &&
                          alignof(T) <= alignof(Slot) && std::is_trivially_copyable_v<T>;
static_assert(fitsSlot<dom::element> && fitsSlot<dom::array::iterator> &&
              fitsSlot<dom::object::iterator>);

template <typename T>
Slot toSlot(const T& value) {
    // Zeroed first, so that when T is smaller than a Slot the spare bytes never make two equal
    // handles compare as different.
    Slot s{};
    std::memcpy(s.bytes, &value, sizeof(T));
    return s;
}

template <typename T>
T fromSlot(const Slot& s) {
    T value;
    std::memcpy(static_cast<void*>(&value), s.bytes, sizeof(T));
    return value;
}

}  // namespace

struct DocumentImpl {
    // The parser owns the parsed tree and its string buffer; values point into it, so it
    // lives on the heap and never moves.
    dom::parser parser;
    dom::element root;
    std::string error;
    bool ok = false;

    // Positions of the last few walks through arrays by index, so that At(i + 1) after
    // At(i) continues from there. A walk through passages interleaved with walks through
    // each passage's tags and links keeps its place.
    struct Cursor {
        // Bytes of the array's element handle; a cursor is matched to an array by comparing them.
        Slot array{};
        std::size_t index = 0;
        dom::array::iterator it;
        // The useClock reading at the last use. Zero is lower than any real reading, so cursors
        // not yet used are taken first.
        std::uint64_t lastUse = 0;
        bool used = false;
    };
    std::array<Cursor, 4> cursors;
    std::uint64_t useClock = 0;
};

}  // namespace json_detail

using json_detail::DocumentImpl;
using json_detail::fromSlot;
using json_detail::toSlot;
namespace dom = simdjson::dom;

namespace {

std::string quoted(std::string_view key) {
    std::string s;
    s.reserve(key.size() + 2);
    s += '"';
    s += key;
    s += '"';
    return s;
}

// The names carry their article so that they drop straight into an error message, and the three
// number types read alike.
const char* typeName(dom::element_type t) {
    switch (t) {
        case dom::element_type::ARRAY:
            return "an array";
        case dom::element_type::OBJECT:
            return "an object";
        case dom::element_type::INT64:
        case dom::element_type::UINT64:
        case dom::element_type::DOUBLE:
            return "a number";
        case dom::element_type::STRING:
            return "a string";
        case dom::element_type::BOOL:
            return "a boolean";
        case dom::element_type::NULL_VALUE:
            return "null";
    }
    return "a value";
}

}  // namespace

// A default-constructed value has no owner and a zeroed element, so this has to run before
// element_ is read as a handle.
void JsonValue::requireValid() const {
    if (!owner_) throw JsonError("JSON value is missing (no document)");
}

JsonValue JsonValue::operator[](std::string_view key) const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    dom::object obj;
    if (e.get(obj) != simdjson::SUCCESS) {
        throw JsonError("JSON key " + quoted(key) + " looked up in " + typeName(e.type()) +
                        ", not an object");
    }
    dom::element member;
    // The lookup scans the members in document order, so its cost grows with the object's size,
    // and the first of two duplicate keys wins.
    if (obj.at_key(key).get(member) != simdjson::SUCCESS) {
        throw JsonError("JSON key " + quoted(key) + " is missing");
    }
    return JsonValue(owner_, toSlot(member));
}

bool JsonValue::Has(std::string_view key) const {
    if (!owner_) return false;
    auto e = fromSlot<dom::element>(element_);
    dom::object obj;
    if (e.get(obj) != simdjson::SUCCESS) return false;
    return obj.at_key(key).error() == simdjson::SUCCESS;
}

JsonValue JsonValue::At(std::size_t i) const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    dom::array arr;
    if (e.get(arr) != simdjson::SUCCESS) {
        throw JsonError("JSON index " + std::to_string(i) + " looked up in " + typeName(e.type()) +
                        ", not an array");
    }
    std::size_t count = arr.size();
    if (i >= count) {
        throw JsonError("JSON index " + std::to_string(i) + " is out of range (" +
                        std::to_string(count) + " elements)");
    }
    DocumentImpl::Cursor* cursor = nullptr;
    for (auto& c : owner_->cursors) {
        // A cursor only moves forward, so it can serve when it stands at or before i. The first
        // one that fits is taken, not the nearest.
        if (c.used && c.array == element_ && c.index <= i) {
            cursor = &c;
            break;
        }
    }
    if (!cursor) {
        cursor = &owner_->cursors[0];
        // No cursor fits, so the one used longest ago is restarted at element 0. Going back from
        // At(3) to At(1) ends up here unless another cursor on this array stands at 0 or 1.
        for (auto& c : owner_->cursors) {
            if (c.lastUse < cursor->lastUse) cursor = &c;
        }
        cursor->used = true;
        cursor->array = element_;
        cursor->index = 0;
        cursor->it = arr.begin();
    }
    // A cursor left at 3 takes two steps to reach 5, and none if 5 is asked for again. The range
    // check above keeps it from stepping past the last element.
    for (; cursor->index < i; ++cursor->index) ++cursor->it;
    cursor->lastUse = ++owner_->useClock;
    return JsonValue(owner_, toSlot(dom::element(*cursor->it)));
}

std::size_t JsonValue::Count() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    dom::array arr;
    if (e.get(arr) != simdjson::SUCCESS) {
        throw JsonError(std::string("JSON element count asked of ") + typeName(e.type()) +
                        ", not an array");
    }
    return arr.size();
}

std::string JsonValue::Text() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    // The type is known, so the typed reads cannot fail.
    switch (e.type()) {
        case dom::element_type::STRING:
            return std::string(e.get_string().value_unsafe());
        case dom::element_type::INT64:
            return std::to_string(e.get_int64().value_unsafe());
        case dom::element_type::UINT64:
            return std::to_string(e.get_uint64().value_unsafe());
        case dom::element_type::BOOL:
            return e.get_bool().value_unsafe() ? "true" : "false";
        case dom::element_type::NULL_VALUE:
            return "null";
        // Doubles, arrays and objects are left to simdjson's own serializer.
        default:
            return simdjson::minify(e);
    }
}

// A value without a document answers false here and in the other type tests instead of throwing.
bool JsonValue::IsString() const {
    return owner_ && fromSlot<dom::element>(element_).is_string();
}
bool JsonValue::IsArray() const {
    return owner_ && fromSlot<dom::element>(element_).is_array();
}
bool JsonValue::IsObject() const {
    return owner_ && fromSlot<dom::element>(element_).is_object();
}
bool JsonValue::IsNumber() const {
    return owner_ && fromSlot<dom::element>(element_).is_number();
}
bool JsonValue::IsBool() const {
    return owner_ && fromSlot<dom::element>(element_).is_bool();
}
bool JsonValue::IsNull() const {
    return owner_ && fromSlot<dom::element>(element_).is_null();
}

std::int64_t JsonValue::Int() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    std::int64_t v = 0;
    // simdjson refuses doubles, even whole ones such as 1.0, and unsigned values above the signed
    // 64-bit maximum. For these the message reads "a number, not a 64-bit integer".
    if (e.get(v) != simdjson::SUCCESS) {
        throw JsonError(std::string("JSON value is ") + typeName(e.type()) +
                        ", not a 64-bit integer");
    }
    return v;
}

bool JsonValue::Bool() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    bool v = false;
    if (e.get(v) != simdjson::SUCCESS) {
        throw JsonError(std::string("JSON value is ") + typeName(e.type()) + ", not a boolean");
    }
    return v;
}

JsonValue::Range<JsonValue::ElementIterator> JsonValue::Elements() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    dom::array arr;
    if (e.get(arr) != simdjson::SUCCESS) {
        throw JsonError(std::string("JSON elements asked of ") + typeName(e.type()) +
                        ", not an array");
    }
    Range<ElementIterator> r;
    r.first.owner_ = r.last.owner_ = owner_;
    // In an empty array both ends hold the same position, so a range-for loop over the result runs
    // zero times.
    r.first.it_ = toSlot(arr.begin());
    r.last.it_ = toSlot(arr.end());
    return r;
}

JsonValue JsonValue::ElementIterator::operator*() const {
    auto it = fromSlot<dom::array::iterator>(it_);
    return JsonValue(owner_, toSlot(dom::element(*it)));
}

// The iterator is held as bytes, so a step is load, advance, store; without the store the loop
// would stay on the same element.
JsonValue::ElementIterator& JsonValue::ElementIterator::operator++() {
    auto it = fromSlot<dom::array::iterator>(it_);
    ++it;
    it_ = toSlot(it);
    return *this;
}

JsonValue::Range<JsonValue::MemberIterator> JsonValue::Members() const {
    requireValid();
    auto e = fromSlot<dom::element>(element_);
    dom::object obj;
    if (e.get(obj) != simdjson::SUCCESS) {
        throw JsonError(std::string("JSON members asked of ") + typeName(e.type()) +
                        ", not an object");
    }
    Range<MemberIterator> r;
    r.first.owner_ = r.last.owner_ = owner_;
    r.first.it_ = toSlot(obj.begin());
    r.last.it_ = toSlot(obj.end());
    return r;
}

JsonMember JsonValue::MemberIterator::operator*() const {
    auto it = fromSlot<dom::object::iterator>(it_);
    // The key is a view into the parser's string buffer, not a copy.
    return JsonMember{it.key(), JsonValue(owner_, toSlot(it.value()))};
}

JsonValue::MemberIterator& JsonValue::MemberIterator::operator++() {
    auto it = fromSlot<dom::object::iterator>(it_);
    ++it;
    it_ = toSlot(it);
    return *this;
}

// Starts out with an error text and ok false, so Root on a document that was never parsed throws a
// meaningful message.
JsonDocument::JsonDocument() : impl_(std::make_unique<DocumentImpl>()) {
    impl_->error = "JSON document is empty";
}
// Defaulted here and not in the header because unique_ptr needs the complete DocumentImpl to
// delete it.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
JsonDocument::~JsonDocument() = default;

JsonDocument JsonDocument::Parse(std::string text) {
    JsonDocument doc;
    DocumentImpl& impl = *doc.impl_;
    // The parser keeps its own tree and string buffer, so text may go away on return. root refers
    // to the parser inside impl, and the returned document holds that same heap object, so the
    // reference stays good.
    auto code = impl.parser.parse(text).get(impl.root);
    if (code != simdjson::SUCCESS) {
        impl.error = std::string("JSON parse error: ") + simdjson::error_message(code);
        impl.ok = false;
    } else {
        impl.error.clear();
        impl.ok = true;
    }
    return doc;
}

bool JsonDocument::ok() const {
    // impl_ is null once the document has been moved from, which counts as not ok.
    return impl_ && impl_->ok;
}

const std::string& JsonDocument::error() const {
    // Static, so the returned reference outlives the call when there is no impl_ to hold the text.
    static const std::string moved = "JSON document was moved from";
    return impl_ ? impl_->error : moved;
}

JsonValue JsonDocument::Root() const {
    if (!ok()) throw JsonError(error());
    return JsonValue(impl_.get(), toSlot(impl_->root));
}

}  // namespace sb
