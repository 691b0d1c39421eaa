#include "platform/text/unicode.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <utf8proc.h>

namespace sb {
namespace {

// Decodes one code point at text[i]; returns the bytes consumed (at least 1). An invalid
// sequence consumes one byte and decodes as U+FFFD.
std::size_t decode(std::string_view text, std::size_t i, char32_t& out) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
        out = byte;
        return 1;
    }
    utf8proc_int32_t cp = 0;
    auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                              static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
    if (n <= 0 || cp < 0) {
        out = Unicode::kReplacement;
        return 1;
    }
    out = static_cast<char32_t>(cp);
    return static_cast<std::size_t>(n);
}

// Byte offset of code point number cp (the text's size when cp is past the end).
std::size_t byteOffset(std::string_view text, std::size_t cp) {
    std::size_t i = 0;
    char32_t c;
    while (cp > 0 && i < text.size()) {
        i += decode(text, i, c);
        --cp;
    }
    return i;
}

}  // namespace

bool Unicode::IsWhiteSpace(char32_t c) {
    if (c == U' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
    if (c < 0x80) return false;
    switch (utf8proc_category(static_cast<utf8proc_int32_t>(c))) {
        case UTF8PROC_CATEGORY_ZS:
        case UTF8PROC_CATEGORY_ZL:
        case UTF8PROC_CATEGORY_ZP:
            return true;
        default:
            return false;
    }
}

std::string Unicode::Compatible(std::string_view text) {
    std::string valid = Sanitize(text);
    utf8proc_uint8_t* out = utf8proc_NFKC(reinterpret_cast<const utf8proc_uint8_t*>(valid.c_str()));
    if (!out) return valid;
    std::string result(reinterpret_cast<const char*>(out));
    std::free(out);
    return result;
}

std::string Unicode::ToUpper(std::string_view text) {
    return changeCase(text, true);
}

std::string Unicode::ToLower(std::string_view text) {
    return changeCase(text, false);
}

std::string Unicode::changeCase(std::string_view text, bool upper) {
    const char from = upper ? 'a' : 'A', to = upper ? 'A' : 'a';
    bool ascii = true;
    for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii) {
        std::string out(text);
        for (char& ch : out)
            if (ch >= from && ch <= from + 25) ch = static_cast<char>(ch - from + to);
        return out;
    }
    std::string out;
    out.reserve(text.size());
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        i += decode(text, i, c);
        if (c < 0x80) {
            const char ch = static_cast<char>(c);
            out.push_back(ch >= from && ch <= from + 25 ? static_cast<char>(ch - from + to) : ch);
        } else {
            const auto cp = static_cast<utf8proc_int32_t>(c);
            AppendUtf8(out,
                       static_cast<char32_t>(upper ? utf8proc_toupper(cp) : utf8proc_tolower(cp)));
        }
    }
    return out;
}

std::string_view Unicode::TrimView(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    char32_t c;
    while (begin < end) {
        std::size_t n = decode(text, begin, c);
        if (!IsWhiteSpace(c)) break;
        begin += n;
    }
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
        std::size_t n = decode(text, start, c);
        // A broken sequence at the end decodes short of `end`: it is not white space.
        if (start + n != end || !IsWhiteSpace(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string Unicode::Trim(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(TrimView(text));
    std::size_t begin = 0;
    char32_t c;
    while (begin < text.size()) {
        std::size_t n = decode(text, begin, c);
        if (!IsWhiteSpace(c)) break;
        begin += n;
    }
    // Scan forward to find the end of the last non-space code point: UTF-8 cannot be
    // decoded backwards reliably when it may be invalid.
    std::size_t end = begin;
    for (std::size_t i = begin; i < text.size();) {
        std::size_t n = decode(text, i, c);
        i += n;
        if (!IsWhiteSpace(c)) end = i;
    }
    return Sanitize(text.substr(begin, end - begin));
}

std::vector<char32_t> Unicode::CodePoints(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        i += decode(text, i, c);
        out.push_back(c);
    }
    return out;
}

std::string Unicode::FromCodePoints(const std::vector<char32_t>& codePoints) {
    std::string out;
    out.reserve(codePoints.size());
    for (char32_t c : codePoints) AppendUtf8(out, c);
    return out;
}

std::size_t Unicode::Length(std::string_view text) {
    std::size_t count = 0;
    char32_t c;
    for (std::size_t i = 0; i < text.size(); ++count) i += decode(text, i, c);
    return count;
}

std::string Unicode::Substr(std::string_view text, std::size_t startCp, std::size_t countCp) {
    std::size_t begin = byteOffset(text, startCp);
    std::string_view rest = text.substr(begin);
    std::size_t end = countCp == npos ? rest.size() : byteOffset(rest, countCp);
    return Sanitize(rest.substr(0, end));
}

long Unicode::FindCp(std::string_view text, std::string_view needle, std::size_t startCp) {
    std::string cleanText, cleanNeedle;
    if (!IsValidUtf8(text)) {
        cleanText = Sanitize(text);
        text = cleanText;
    }
    if (!IsValidUtf8(needle)) {
        cleanNeedle = Sanitize(needle);
        needle = cleanNeedle;
    }
    std::size_t from = byteOffset(text, startCp);
    if (from == text.size() && startCp > Length(text)) return -1;
    std::size_t at = text.find(needle, from);
    // In valid UTF-8 a valid needle can only match on a code point boundary.
    if (at == std::string_view::npos) return -1;
    return static_cast<long>(startCp + Length(text.substr(from, at - from)));
}

std::string Unicode::EncodeUtf8(char32_t c) {
    std::string out;
    AppendUtf8(out, c);
    return out;
}

void Unicode::AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    if (!utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(c))) c = kReplacement;
    utf8proc_uint8_t buf[4];
    auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
    out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(n));
}

bool Unicode::IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // Runs of plain ASCII, eight bytes at a time: most story text is mostly ASCII.
        while (i + 8 <= text.size()) {
            std::uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= text.size()) break;
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            ++i;
            continue;
        }
        utf8proc_int32_t cp = 0;
        auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + i),
                                  static_cast<utf8proc_ssize_t>(text.size() - i), &cp);
        if (n <= 0 || cp < 0) return false;
        i += static_cast<std::size_t>(n);
    }
    return true;
}

std::string Unicode::Sanitize(std::string_view text) {
    if (IsValidUtf8(text)) return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    char32_t c;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = decode(text, i, c);
        if (c == kReplacement && n == 1) {
            AppendUtf8(out, kReplacement);
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
    return out;
}

}  // namespace sb
