// platform/text: text and data. Unicode helpers, the Arabic shaper, date-time with its
// 64-bit encoding, and the JSON reader and writer.
//
// Unicode text helpers over UTF-8 strings: code points, lengths and positions counted in
// code points, upper-casing and white-space trimming. The story parser counts characters
// with these, never bytes.
//
// Invalid UTF-8 never fails: every byte that does not start a well-formed sequence counts
// as one U+FFFD REPLACEMENT CHARACTER, and every function that returns text returns valid
// UTF-8 with those replacements in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class Unicode {
  public:
    static constexpr char32_t kReplacement = U'\uFFFD';
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    // Upper case one code point for one (utf8proc's table), the same in every locale: "ğ"
    // gives "Ğ", "i" gives "I" (never the Turkish dotted "İ"), "ß" gives the capital
    // sharp s "ẞ" (not "SS"), so the length in code points never changes.
    static std::string ToUpper(std::string_view text);
    static std::string ToLower(std::string_view text);

    // Removes Unicode white space at both ends: spaces of category Zs (U+0020, U+00A0,
    // U+3000, ...), line and paragraph separators, and the controls U+0009..U+000D, U+0085.
    static std::string Trim(std::string_view text);
    // The compatibility form (NFKC): presentation forms such as shaped Arabic letters
    // become their plain letters. Invalid UTF-8 comes back sanitised.
    static std::string Compatible(std::string_view text);
    // The part of text that Trim keeps, without copying; invalid bytes are left as they
    // are (pass the result through Sanitize when it must be valid).
    static std::string_view TrimView(std::string_view text);
    static bool IsWhiteSpace(char32_t c);

    static std::vector<char32_t> CodePoints(std::string_view text);
    static std::string FromCodePoints(const std::vector<char32_t>& codePoints);
    static std::size_t Length(std::string_view text);

    // The countCp code points from startCp on; both are clamped to the text, so a start
    // past the end gives an empty text.
    static std::string Substr(std::string_view text, std::size_t startCp,
                              std::size_t countCp = npos);

    // Position, in code points, of the first occurrence of needle at or after startCp,
    // or -1. An empty needle is found at startCp (when startCp is within the text).
    static long FindCp(std::string_view text, std::string_view needle, std::size_t startCp = 0);

    // UTF-8 of one code point; surrogates and values past U+10FFFF give U+FFFD.
    static std::string EncodeUtf8(char32_t c);
    static void AppendUtf8(std::string& out, char32_t c);

    static bool IsValidUtf8(std::string_view text);
    // The text with every invalid byte replaced by U+FFFD (a copy when already valid).
    static std::string Sanitize(std::string_view text);

  private:
    static std::string changeCase(std::string_view text, bool upper);
};

}  // namespace sb
