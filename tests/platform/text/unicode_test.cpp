#include "platform/text/unicode.h"

#include <gtest/gtest.h>

using sb::Unicode;

TEST(Unicode, ToUpperMapsEveryScriptTheSameInEveryLocale) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"absent-minded1", "ABSENT-MINDED1"},
        {"ğüşöç", "ĞÜŞÖÇ"},
        {"iı", "II"},               // dotted and dotless i both give plain I, whatever the locale
        {"straße", "STRA\u1E9EE"},  // capital sharp s, one letter for one
        {"привет", "ПРИВЕТ"},
        {"zażółć", "ZAŻÓŁĆ"},
        {"مرحبا", "مرحبا"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Unicode::ToUpper(c.in), c.out) << c.in;
}

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceAtBothEndsOnly) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"  (  excited )  ", "(  excited )"},
        {"\n\t\r Hi!\n\n", "Hi!"},
        {"\u00A0\u3000text\u2028\u00A0", "text"},
        {"\u0085a b\u2009", "a b"},
        {" \n\u00A0 ", ""},
        {"\u200Bword", "\u200Bword"},  // a zero-width space is not white space
    };
    for (const auto& c : cases) EXPECT_EQ(Unicode::Trim(c.in), c.out) << c.in;
}

TEST(Unicode, PositionsAndLengthsCountCodePoints) {
    const std::string text = "Ğül: (мир) 😀!";
    EXPECT_EQ(Unicode::Length(text), 13u);
    EXPECT_EQ(Unicode::FindCp(text, ":"), 3);
    EXPECT_EQ(Unicode::FindCp(text, "("), 5);
    EXPECT_EQ(Unicode::FindCp(text, ")"), 9);
    EXPECT_EQ(Unicode::FindCp(text, "!"), 12);
    EXPECT_EQ(Unicode::FindCp(text, "?"), -1);
    EXPECT_EQ(Unicode::FindCp(text, ""), 0);
    EXPECT_EQ(Unicode::FindCp("a)b)c", ")", 2), 3);
    EXPECT_EQ(Unicode::FindCp("abc", "", 3), 3);
    EXPECT_EQ(Unicode::FindCp("abc", "", 4), -1);

    EXPECT_EQ(Unicode::Substr(text, 6, 3), "мир");
    EXPECT_EQ(Unicode::Substr(text, 0, 3), "Ğül");
    EXPECT_EQ(Unicode::Substr(text, 11), "😀!");
    EXPECT_EQ(Unicode::Substr(text, 12, 100), "!");
    EXPECT_EQ(Unicode::Substr(text, 13), "");
    EXPECT_EQ(Unicode::Substr(text, 99, 1), "");
}

TEST(Unicode, CodePointsRoundTripThroughUtf8) {
    const std::vector<char32_t> cps = {U'A', 0xE9, 0x0645, 0x20AC, 0x1F600, 0x10FFFF};
    const std::string utf8 = Unicode::FromCodePoints(cps);
    EXPECT_EQ(utf8, "A\u00E9\u0645\u20AC\U0001F600\U0010FFFF");
    EXPECT_EQ(Unicode::CodePoints(utf8), cps);
    EXPECT_EQ(Unicode::EncodeUtf8(0xD800), "\uFFFD");  // a lone surrogate
    EXPECT_EQ(Unicode::EncodeUtf8(0x110000), "\uFFFD");
}

TEST(Unicode, InvalidBytesCountAsOneReplacementCharacterEach) {
    struct Case {
        std::string in;
        std::string sanitized;
    };
    const Case cases[] = {
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\xC3", "\uFFFD"},                                // truncated two-byte sequence
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong slash
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"x\xE2\x82", "x\uFFFD\uFFFD"},                    // cut off at the end
        {std::string("a\0b", 3), std::string("a\0b", 3)},  // NUL is a character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Unicode::IsValidUtf8(c.in), c.in == c.sanitized);
        EXPECT_EQ(Unicode::Sanitize(c.in), c.sanitized);
        EXPECT_EQ(Unicode::Length(c.in), Unicode::Length(c.sanitized));
        EXPECT_EQ(Unicode::FromCodePoints(Unicode::CodePoints(c.in)), c.sanitized);
    }
    EXPECT_EQ(Unicode::ToUpper("a\xFFz"), "A\uFFFDZ");
    EXPECT_EQ(Unicode::Trim(" \xFF "), "\uFFFD");
    EXPECT_EQ(Unicode::Substr("\xFF\xFEok", 1, 2), "\uFFFDo");
    EXPECT_EQ(Unicode::FindCp("\xFF:x", ":"), 1);
    EXPECT_EQ(Unicode::FindCp("\xFF:x", "\xFF"), 0);
}
