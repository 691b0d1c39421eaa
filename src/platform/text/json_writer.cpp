/*
 * Builds JSON text by appending to one string while a stack of open containers decides what may
 * come next. Value calls pass through beforeValue, which checks the place and writes any comma and
 * line break; Key does the same work for object members, so the value after it adds only itself. A
 * refused call appends nothing and clears ok_ for good. The first_ flag covers only the innermost
 * container, so each begin sets it and each end clears it for the container outside.
 */
#include "platform/text/json_writer.h"

#include "platform/core/log.h"
#include "platform/text/unicode.h"

namespace sb {
namespace {

// Plain runs are copied whole; only the characters JSON needs escaped go one by one.
void appendEscaped(std::string& out, std::string_view text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
    // Start of the stretch not yet copied. For a"b the quote at index 1 flushes a, run becomes 2,
    // and the append after the loop writes b.
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        // Bytes from 0x80 up pass here too, which keeps multi-byte UTF-8 sequences whole.
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text, run, i - run);
        run = i + 1;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 0xF];
        }
    }
    out.append(text, run, text.size() - run);
    out += '"';
}

// Writes a quoted string straight into `out`, replacing what is not valid UTF-8.
void appendQuoted(std::string& out, std::string_view text) {
    if (Unicode::IsValidUtf8(text)) appendEscaped(out, text);
    else appendEscaped(out, Unicode::Sanitize(text));
}

}  // namespace

std::string JsonWriter::Quote(std::string_view text) {
    std::string out;
    appendQuoted(out, text);
    return out;
}

void JsonWriter::fail(const char* what) {
    ok_ = false;
    Log::Write(std::string("JSON writer: ") + what);
}

void JsonWriter::newlineIndent() {
    if (style_ != Style::Pretty) return;
    out_ += '\n';
    // Depth is the number of open containers, so callers must push or pop first: a member two
    // levels deep gets four spaces, and a closing bracket lines up with its opener's level.
    out_.append(stack_.size() * 2, ' ');
}

// Writes what goes before a value (a comma, a line break) and says whether the value may
// be written here.
bool JsonWriter::beforeValue(const char* what) {
    if (stack_.empty()) {
        if (rootDone_) {
            fail((std::string(what) + " after the document's one value was complete").c_str());
            return false;
        }
        return true;
    }
    if (stack_.back() == Frame::Object) {
        if (!keyPending_) {
            fail((std::string(what) + " in an object without a key").c_str());
            return false;
        }
        // Key has already written the comma and the line break, so the value follows directly.
        keyPending_ = false;
        return true;
    }
    if (!first_) out_ += ',';
    first_ = false;
    newlineIndent();
    return true;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    // keyPending_ stays set until a value uses the key, so a second key in a row is refused.
    if (stack_.empty() || stack_.back() != Frame::Object || keyPending_) {
        fail("key outside an object, or two keys in a row");
        return *this;
    }
    if (!first_) out_ += ',';
    first_ = false;
    newlineIndent();
    appendQuoted(out_, key);
    out_ += style_ == Style::Pretty ? ": " : ":";
    keyPending_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginObject() {
    if (!beforeValue("object")) return *this;
    out_ += '{';
    stack_.push_back(Frame::Object);
    first_ = true;
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    if (!beforeValue("array")) return *this;
    out_ += '[';
    stack_.push_back(Frame::Array);
    first_ = true;
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    // A pending key would leave a member without a value, so the object stays open.
    if (stack_.empty() || stack_.back() != Frame::Object || keyPending_) {
        fail("end of object without its begin, or after a key without a value");
        return *this;
    }
    stack_.pop_back();
    // first_ still describes the container being closed, so an empty one stays on one line as {}.
    if (!first_) newlineIndent();
    out_ += '}';
    first_ = false;
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    // No check for a pending key is needed, since a key can only be pending while an object is
    // innermost.
    if (stack_.empty() || stack_.back() != Frame::Array) {
        fail("end of array without its begin");
        return *this;
    }
    stack_.pop_back();
    if (!first_) newlineIndent();
    out_ += ']';
    first_ = false;
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    if (!beforeValue("string")) return *this;
    appendQuoted(out_, value);
    // With no container open this string was the whole document, so any further value is refused.
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    if (!beforeValue("integer")) return *this;
    out_ += std::to_string(value);
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    if (!beforeValue("boolean")) return *this;
    out_ += value ? "true" : "false";
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

JsonWriter& JsonWriter::Null() {
    if (!beforeValue("null")) return *this;
    out_ += "null";
    if (stack_.empty()) rootDone_ = true;
    return *this;
}

}  // namespace sb
