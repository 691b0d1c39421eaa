// Turns Arabic text into what a left-to-right drawing routine can show as is: letters in
// their contextual presentation forms (U+FE70..U+FEFF, lam-alef as one ligature) and the
// whole line in display order. Text is stored shaped, so drawing needs no shaping engine.
//
// Each line (split at line feeds and carriage returns, which are kept) is reordered on
// its own, so the lines stay in their order. Text holding no right-to-left letter is
// returned as it came, apart from the digit and mark options of the second form.
#pragma once

#include <string>

namespace sb {

class ArabicFixer {
  public:
    // rtl true: each line is laid out as a right-to-left paragraph, so the Arabic reading
    // order runs from the right and neutral characters at the ends (punctuation, spaces)
    // go with it: "مرحبا!" shows the "!" at the far left. rtl false: a line takes the
    // direction of its first strong letter (left-to-right when it has none), so a line
    // that starts with a Latin name keeps the name at the left. For a line of Arabic
    // words both give the same result. Vowel marks are kept; digits stay 0-9.
    static std::string Fix(const std::string& text, bool rtl);

    // Right-to-left lines; showTashkeel false drops the vowel marks (U+064B..U+065F,
    // U+0670); useHinduNumbers true writes 0-9 as Arabic-Indic digits U+0660..U+0669.
    static std::string Fix(const std::string& text, bool showTashkeel, bool useHinduNumbers);
};

}  // namespace sb
