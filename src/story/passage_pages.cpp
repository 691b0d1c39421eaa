#include "story/passage_pages.h"

#include <algorithm>
#include <string_view>

#include "platform/text/unicode.h"

namespace sb {
namespace {

struct Word {
    std::string text;
    bool startsParagraph = false;
};

// The words in reading order: paragraphs from the first, and in display-order text the
// words of a paragraph from its right end.
std::vector<Word> wordsOf(const std::string& text, bool rtl) {
    std::vector<Word> out;
    std::size_t pos = 0;
    bool first = true;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string_view line = std::string_view(text).substr(
            pos, nl == std::string::npos ? std::string::npos : nl - pos);
        std::vector<Word> paragraph;
        std::size_t at = 0;
        while (at < line.size()) {
            std::size_t end = line.find_first_of(" \t\r", at);
            if (end == std::string_view::npos) end = line.size();
            if (end > at) paragraph.push_back({std::string(line.substr(at, end - at)), false});
            at = end + 1;
        }
        if (rtl) std::reverse(paragraph.begin(), paragraph.end());
        // An empty line stays as a paragraph of its own, so the page keeps its blank line.
        if (paragraph.empty()) paragraph.push_back({"", false});
        paragraph.front().startsParagraph = !first;
        first = false;
        out.insert(out.end(), paragraph.begin(), paragraph.end());
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return out;
}

bool closing(char32_t c) {
    return c == U'"' || c == U'\'' || c == U')' || c == U']' || c == U'\u201D' || c == U'\u2019' ||
           c == U'\u00BB' || c == U'(' || c == U'[' || c == U'\u201C' || c == U'\u00AB';
}

bool stop(char32_t c) {
    return c == U'.' || c == U'!' || c == U'?' || c == U'\u2026' || c == U'\u061F' ||
           c == U'\u06D4' || c == U';';
}

// Whether a sentence ends with this word: its last mark, past closing quotes and brackets
// (in display order the mark stands at the word's left end).
bool endsSentence(const std::string& word, bool rtl) {
    std::vector<char32_t> cps = Unicode::CodePoints(word);
    if (rtl) std::reverse(cps.begin(), cps.end());
    while (!cps.empty() && closing(cps.back())) cps.pop_back();
    return !cps.empty() && stop(cps.back());
}

// The text of words [from, to), laid out as stored.
std::string pageText(const std::vector<Word>& words, std::size_t from, std::size_t to, bool rtl) {
    std::string out;
    std::size_t start = from;
    while (start < to) {
        std::size_t end = start + 1;
        while (end < to && !words[end].startsParagraph) ++end;
        if (start > from) out += '\n';
        std::string line;
        for (std::size_t i = 0; i < end - start; ++i) {
            const Word& w = words[rtl ? end - 1 - i : start + i];
            if (w.text.empty()) continue;
            if (!line.empty()) line += ' ';
            line += w.text;
        }
        out += line;
        start = end;
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

}  // namespace

std::vector<std::string> PagesOf(const std::string& text, bool rtl,
                                 const std::function<bool(const std::string&)>& fits) {
    if (fits(text)) return {text};
    const std::vector<Word> words = wordsOf(text, rtl);
    std::vector<std::string> pages;
    std::size_t from = 0;
    // Blank lines between pages would only push the next page's text down.
    auto skipBlank = [&] {
        while (from < words.size() && words[from].text.empty()) ++from;
    };
    skipBlank();
    while (from < words.size()) {
        // The most words that fit: the more words, the taller, so a binary search finds it.
        std::size_t lo = from + 1, hi = words.size();
        if (!fits(pageText(words, from, lo, rtl))) {
            hi = lo;
        } else {
            while (lo < hi) {
                std::size_t mid = lo + (hi - lo + 1) / 2;
                if (fits(pageText(words, from, mid, rtl)))
                    lo = mid;
                else
                    hi = mid - 1;
            }
        }
        std::size_t to = hi;
        // The last sentence or paragraph end on the page, unless it leaves the page less
        // than half full.
        if (to < words.size())
            for (std::size_t end = to; end > from && (end - from) * 2 >= (to - from); --end)
                if (endsSentence(words[end - 1].text, rtl) ||
                    (end < words.size() && words[end].startsParagraph)) {
                    to = end;
                    break;
                }
        pages.push_back(pageText(words, from, to, rtl));
        from = to;
        skipBlank();
    }
    if (pages.empty()) pages.push_back(text);
    return pages;
}

}  // namespace sb
