// How tall a label's text stands once wrapped, as the frontend lays it out: the frontend
// that draws installs its measure; without one (headless) an estimate stands in that errs
// on the tall side, so a box sized by it never cuts text.
#pragma once

#include <string>

namespace sb {

class Text;

class TextMeasure {
  public:
    virtual ~TextMeasure() = default;
    // Height in pixels of `text` wrapped into `width`, at the label's font size, weight,
    // line spacing and direction, with the font never shrunk.
    virtual float WrappedHeight(const Text& label, const std::string& text, float width) const = 0;

    static const TextMeasure& Current();
    static const TextMeasure* Installed();            // null while the estimate stands in
    static void Install(const TextMeasure* measure);  // null puts the estimate back
};

// Greedy wrapping on a generous average advance per character.
class EstimatedTextMeasure : public TextMeasure {
  public:
    float WrappedHeight(const Text& label, const std::string& text, float width) const override;
};

}  // namespace sb
