// Cutting a long passage into pages: at sentence ends where one is near, at word ends
// otherwise, every word kept once and in order, Arabic in display order from its right end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/unicode.h"
#include "story/passage_pages.h"

using namespace sb;

namespace {

// A page fits when it has at most `n` characters: the box, measured simply.
auto atMost(std::size_t n) {
    return [n](const std::string& s) { return Unicode::Length(s) <= n; };
}

std::string joined(const std::vector<std::string>& pages) {
    std::string out;
    for (const std::string& p : pages) out += (out.empty() ? "" : " ") + p;
    return out;
}

TEST(PassagePages, LongTextIsCutAtSentenceEndsElseWordEnds) {
    struct Case {
        const char* text;
        std::size_t fits;
        std::vector<std::string> pages;
    } cases[] = {
        {"Short and whole.", 40, {"Short and whole."}},
        // The second sentence would not fit beside the first.
        {"One two three. Four five six seven.", 20, {"One two three.", "Four five six seven."}},
        // No sentence ends in the first half of the page: cut after the last word that fits.
        {"Alpha beta gamma delta epsilon zeta eta theta.",
         20,
         {"Alpha beta gamma", "delta epsilon zeta", "eta theta."}},
        // A closing quote after the mark still ends the sentence.
        {"\"Go now!\" she said to him. Then he went.",
         30,
         {"\"Go now!\" she said to him.", "Then he went."}},
        // A paragraph's end is a sentence's end, and the blank lines between pages go.
        {"First part here\n\nSecond part is here", 20, {"First part here", "Second part is here"}},
        // A word longer than the box still makes a page of its own.
        {"a Supercalifragilistic b", 10, {"a", "Supercalifragilistic", "b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PagesOf(c.text, false, atMost(c.fits)), c.pages) << c.text;
    }
}

TEST(PassagePages, EveryWordIsKeptOnceInOrder) {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "word" + std::to_string(i) + (i % 7 == 6 ? ". " : " ");
    text.pop_back();
    for (std::size_t fits : {30u, 80u, 200u}) {
        const auto pages = PagesOf(text, false, atMost(fits));
        EXPECT_GT(pages.size(), 1u);
        EXPECT_EQ(joined(pages), text) << fits;
        for (const std::string& p : pages) EXPECT_LE(Unicode::Length(p), fits) << p;
    }
}

TEST(PassagePages, DisplayOrderTextIsReadFromItsRightEnd) {
    // Display order: the first sentence "a b." stands at the right end, its mark at the
    // left of its last word.
    const std::string stored = "f e .d c .b a";
    const auto pages = PagesOf(stored, true, atMost(7));
    EXPECT_EQ(pages, (std::vector<std::string>{".b a", ".d c", "f e"}));
}

}  // namespace
