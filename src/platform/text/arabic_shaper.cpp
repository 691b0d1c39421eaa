/*
 * Turns UTF-8 text into shaped UTF-8 in display order with the help of FriBidi. Both Fix forms
 * lead to fix, which decodes the text, applies the mark and digit options, and leaves early when
 * no right-to-left letter remains. Otherwise it cuts the text at line breaks, has shapeLine rework
 * each piece in place, and puts the breaks back between them. The options come first so that
 * FriBidi classifies the characters that will really be shown.
 */
#include "platform/text/arabic_shaper.h"

#include <fribidi.h>

#include <vector>

#include "platform/text/unicode.h"

namespace sb {
namespace {

enum class Direction { Rtl, Auto };

bool isTashkeel(char32_t c) {
    return (c >= 0x064B && c <= 0x065F) || c == 0x0670;
}

bool hasRtlLetter(const std::vector<char32_t>& text) {
    for (char32_t c : text) {
        // No right-to-left letter lies below the Hebrew block, so Latin text skips the library
        // lookup.
        if (c < 0x0590) continue;
        if (FRIBIDI_IS_RTL(fribidi_get_bidi_type(c))) return true;
    }
    return false;
}

// Shapes and reorders one line (no line breaks inside) in place.
void shapeLine(std::vector<FriBidiChar>& line, Direction direction) {
    if (line.empty()) return;
    auto len = static_cast<FriBidiStrIndex>(line.size());
    std::vector<FriBidiCharType> types(line.size());
    std::vector<FriBidiBracketType> brackets(line.size());
    std::vector<FriBidiLevel> levels(line.size());
    std::vector<FriBidiArabicProp> props(line.size());
    std::vector<FriBidiStrIndex> map(line.size());

    fribidi_get_bidi_types(line.data(), len, types.data());
    fribidi_get_bracket_types(line.data(), len, types.data(), brackets.data());
    // FRIBIDI_PAR_ON leaves the direction to the first strong letter. The call below writes the
    // direction it settled on back into base, and the reordering further down needs that resolved
    // value.
    FriBidiParType base = direction == Direction::Rtl ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), len, &base,
                                            levels.data()) == 0) {
        return;  // out of memory inside the library: leave the line unshaped
    }
    fribidi_get_joining_types(line.data(), len, props.data());
    fribidi_join_arabic(types.data(), len, levels.data(), props.data());

    // Shaping overwrites line, so the untouched characters are kept to tell new fillers from old
    // ones.
    const std::vector<FriBidiChar> logical = line;
    FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | FRIBIDI_FLAGS_ARABIC;
    fribidi_shape(flags, levels.data(), len, props.data(), line.data());
    // The reordering moves map along with the characters, so it has to start as the identity;
    // afterwards map[i] is the logical index of what stands at i.
    for (FriBidiStrIndex i = 0; i < len; ++i) map[i] = i;
    if (fribidi_reorder_line(flags, types.data(), len, 0, base, levels.data(), line.data(),
                             map.data()) == 0) {
        return;
    }

    // A lam-alef ligature takes the lam's place and leaves a U+FEFF filler where the alef
    // was; drop those fillers, but keep a U+FEFF that was in the text already.
    std::size_t out = 0;
    // For lam, alef the shaped line is ligature, filler, and reordering gives filler, ligature
    // with map {1, 0}. At i = 0 logical[1] is the alef, so the filler goes and one character
    // remains.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == FRIBIDI_CHAR_FILL && logical[map[i]] != FRIBIDI_CHAR_FILL) continue;
        line[out++] = line[i];
    }
    line.resize(out);
}

std::string fix(const std::string& text, Direction direction, bool showTashkeel,
                bool useHinduNumbers) {
    std::vector<char32_t> cps = Unicode::CodePoints(text);
    bool changed = false;
    if (!showTashkeel || useHinduNumbers) {
        std::size_t out = 0;
        for (char32_t c : cps) {
            if (!showTashkeel && isTashkeel(c)) {
                changed = true;
                continue;
            }
            if (useHinduNumbers && c >= U'0' && c <= U'9') {
                c = 0x0660 + (c - U'0');
                changed = true;
            }
            // Compacts in place: out never runs ahead of the character being read, so nothing
            // unread is overwritten.
            cps[out++] = c;
        }
        cps.resize(out);
    }
    if (!hasRtlLetter(cps)) {
        return changed ? Unicode::FromCodePoints(cps) : Unicode::Sanitize(text);
    }

    std::string result;
    result.reserve(text.size() + 16);
    std::vector<FriBidiChar> line;
    std::size_t i = 0;
    // Every pass consumes a character, since an empty line means a break is next. Blank lines and
    // "\r\n" pairs therefore come through unchanged.
    while (i < cps.size()) {
        line.clear();
        while (i < cps.size() && cps[i] != U'\n' && cps[i] != U'\r') line.push_back(cps[i++]);
        shapeLine(line, direction);
        for (FriBidiChar c : line) Unicode::AppendUtf8(result, static_cast<char32_t>(c));
        while (i < cps.size() && (cps[i] == U'\n' || cps[i] == U'\r')) {
            result += static_cast<char>(cps[i++]);
        }
    }
    return result;
}

}  // namespace

std::string ArabicFixer::Fix(const std::string& text, bool rtl) {
    return fix(text, rtl ? Direction::Rtl : Direction::Auto, true, false);
}

std::string ArabicFixer::Fix(const std::string& text, bool showTashkeel, bool useHinduNumbers) {
    return fix(text, Direction::Rtl, showTashkeel, useHinduNumbers);
}

}  // namespace sb
