#include "platform/text/arabic_shaper.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/unicode.h"

using sb::ArabicFixer;
using sb::Unicode;

namespace {

std::u32string cps(const std::string& utf8) {
    auto v = Unicode::CodePoints(utf8);
    return std::u32string(v.begin(), v.end());
}

bool inPresentationFormsB(char32_t c) {
    return c >= 0xFE70 && c <= 0xFEFF;
}

}  // namespace

TEST(ArabicShaper, WordComesBackInContextualFormsInDisplayOrder) {
    // مرحبا: meem initial, reh final, hah initial, beh medial, alef final, shown right to left.
    const std::u32string expected = U"\uFE8E\uFE92\uFEA3\uFEAE\uFEE3";
    EXPECT_EQ(cps(ArabicFixer::Fix("مرحبا", true)), expected);
    EXPECT_EQ(cps(ArabicFixer::Fix("مرحبا", false)), expected);
    EXPECT_EQ(cps(ArabicFixer::Fix("مرحبا", true, false)), expected);
}

TEST(ArabicShaper, LamAlefBecomesOneLigatureWithoutFiller) {
    // سلام: seen initial, lam-alef final ligature, meem isolated.
    EXPECT_EQ(cps(ArabicFixer::Fix("سلام", true)), U"\uFEE1\uFEFC\uFEB3");
    const std::u32string la = cps(ArabicFixer::Fix("لا إلى الآن", true, false));
    EXPECT_EQ(std::count(la.begin(), la.end(), U'\uFEFF'), 0);
    EXPECT_NE(la.find(U'\uFEFB'), std::u32string::npos);  // lam-alef isolated
    EXPECT_NE(la.find(U'\uFEF5'), std::u32string::npos);  // lam-alef-madda isolated
}

TEST(ArabicShaper, ByteOrderMarkInTheTextIsKept) {
    const std::u32string out = cps(ArabicFixer::Fix("\uFEFFسلام", true));
    EXPECT_EQ(std::count(out.begin(), out.end(), U'\uFEFF'), 1);
}

TEST(ArabicShaper, EveryArabicLetterEndsUpInPresentationForms) {
    const std::u32string out = cps(ArabicFixer::Fix("قالت إيما: أين كنت؟", true, false));
    for (char32_t c : out) {
        if (c >= 0x0600 && c <= 0x06FF) {
            EXPECT_TRUE(c == U'\u061F' || c == U'\u060C') << std::hex << static_cast<unsigned>(c);
        }
    }
    EXPECT_GT(std::count_if(out.begin(), out.end(), inPresentationFormsB), 10);
    EXPECT_EQ(out.front(), U'\u061F');  // the question mark ends the line, at the far left
}

TEST(ArabicShaper, MixedTextKeepsLatinNamesAndDigitsReadingLeftToRight) {
    // "Emma has 12 books" with the name and number inside Arabic words.
    const std::string text = "لدى Emma 12 كتابا";
    const std::u32string rtl = cps(ArabicFixer::Fix(text, true));
    // Right to left: the last Arabic word is at the left, "لدى" at the right, and the
    // name and digits between them read left to right.
    const std::u32string middle = U" Emma 12 ";
    auto at = rtl.find(middle);
    ASSERT_NE(at, std::u32string::npos);
    EXPECT_EQ(cps(ArabicFixer::Fix("كتابا", true)), rtl.substr(0, at));
    EXPECT_EQ(cps(ArabicFixer::Fix("لدى", true)), rtl.substr(at + middle.size()));

    // Hindu digits turn 12 into ١٢, still read left to right; as Arabic numbers they
    // follow the Arabic direction, so they now stand to the left of the name.
    const std::u32string hindu = cps(ArabicFixer::Fix(text, true, true));
    EXPECT_NE(hindu.find(U" \u0661\u0662 Emma "), std::u32string::npos);
}

TEST(ArabicShaper, RtlFlagChoosesTheLineDirection) {
    // A line starting with a Latin name: left-to-right when the flag is off, so the name
    // stays at the left; right-to-left when on, so the name moves to the right end.
    const std::string text = "Emma: مرحبا";
    const std::u32string word = cps(ArabicFixer::Fix("مرحبا", true));
    EXPECT_EQ(cps(ArabicFixer::Fix(text, false)), U"Emma: " + word);
    EXPECT_EQ(cps(ArabicFixer::Fix(text, true)), word + U" :Emma");
    // Trailing punctuation of an Arabic line goes to the left in both.
    EXPECT_EQ(cps(ArabicFixer::Fix("مرحبا!", true)), U"!" + word);
    EXPECT_EQ(cps(ArabicFixer::Fix("مرحبا!", false)), U"!" + word);
}

TEST(ArabicShaper, BracketsAreMirroredInsideRightToLeftText) {
    const std::u32string word = cps(ArabicFixer::Fix("مرحبا", true));
    // Logical "(مرحبا)" reads right to left, so the opening bracket is at the right and
    // shows as ")" turned round.
    EXPECT_EQ(cps(ArabicFixer::Fix("(مرحبا)", true)), U"(" + word + U")");
}

TEST(ArabicShaper, LinesKeepTheirOrder) {
    const std::string fixed = ArabicFixer::Fix("مرحبا\nسلام\r\n\nمرحبا", true);
    EXPECT_EQ(fixed, ArabicFixer::Fix("مرحبا", true) + "\n" + ArabicFixer::Fix("سلام", true) +
                         "\r\n\n" + ArabicFixer::Fix("مرحبا", true));
}

TEST(ArabicShaper, TashkeelIsKeptOrDroppedAsAsked) {
    const std::string voweled = "مَرْحَبًا";
    const std::u32string kept = cps(ArabicFixer::Fix(voweled, true, false));
    const std::u32string dropped = cps(ArabicFixer::Fix(voweled, false, false));
    EXPECT_EQ(dropped, cps(ArabicFixer::Fix("مرحبا", true)));
    EXPECT_NE(kept.find(U'\u064E'), std::u32string::npos);
    EXPECT_EQ(kept.size(), dropped.size() + 4);
    EXPECT_EQ(cps(ArabicFixer::Fix(voweled, true)), kept);  // the first form keeps marks
    EXPECT_EQ(cps(ArabicFixer::Fix("مٰ", false, false)), cps(ArabicFixer::Fix("م", true)));
}

TEST(ArabicShaper, TextWithoutArabicComesBackUnchanged) {
    const std::string cases[] = {"Emma: Hi! (smile)", "Привет, мир.", "Çok güzel, 12.", "", "\n"};
    for (const auto& text : cases) {
        EXPECT_EQ(ArabicFixer::Fix(text, true), text);
        EXPECT_EQ(ArabicFixer::Fix(text, false), text);
        EXPECT_EQ(ArabicFixer::Fix(text, false, false), text);
    }
    EXPECT_EQ(ArabicFixer::Fix("Level 10", true, true), "Level \u0661\u0660");
}

TEST(ArabicShaper, InvalidUtf8IsShapedAroundReplacementCharacters) {
    const std::string out = ArabicFixer::Fix("مرحبا \xFF", true);
    EXPECT_TRUE(Unicode::IsValidUtf8(out));
    EXPECT_NE(out.find("\uFFFD"), std::string::npos);
    EXPECT_EQ(ArabicFixer::Fix("a\xFF", true), "a\uFFFD");
}
