#include "platform/ui/text_measure.h"

#include <algorithm>
#include <cmath>

#include "platform/text/unicode.h"
#include "platform/ui/ui.h"

namespace sb {
namespace {

const TextMeasure* installed = nullptr;

// Wider than the average advance of the fonts the game uses (Cyrillic in DejaVu Sans is the
// widest of the story's scripts), in units of the font size.
constexpr float kAdvance = 0.7f;
// The font's line height, in units of the font size.
constexpr float kLineHeight = 1.2f;

}  // namespace

const TextMeasure& TextMeasure::Current() {
    static const EstimatedTextMeasure estimate;
    return installed ? *installed : estimate;
}

const TextMeasure* TextMeasure::Installed() {
    return installed;
}

void TextMeasure::Install(const TextMeasure* measure) {
    installed = measure;
}

float EstimatedTextMeasure::WrappedHeight(const Text& label, const std::string& text,
                                          float width) const {
    const float advance =
        kAdvance * static_cast<float>(label.fontSize) * (label.bold ? 1.1f : 1.0f);
    const std::size_t perLine =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::floor(width / advance)));
    std::size_t lines = 1, used = 0;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find_first_of(" \t\n", from);
        if (end == std::string::npos) end = text.size();
        const std::size_t word = Unicode::Length(std::string_view(text).substr(from, end - from));
        if (used > 0 && used + 1 + word > perLine) {
            ++lines;
            used = 0;
        }
        used += (used ? 1 : 0) + word;
        // A word longer than a line runs on over the lines it needs.
        while (used > perLine) {
            ++lines;
            used -= perLine;
        }
        if (end < text.size() && text[end] == '\n') {
            ++lines;
            used = 0;
        }
        from = end + 1;
    }
    float spacing = std::fabs(label.lineSpacing);
    if (spacing < 0.1f) spacing = 1.0f;
    return static_cast<float>(lines) * kLineHeight * static_cast<float>(label.fontSize) * spacing;
}

}  // namespace sb
