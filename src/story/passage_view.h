// The visual parts of a passage node on the story screen: the text box with the content
// display, the speaker tag, and for a branch the options holder with three option
// buttons, each with its label and, for a paid option, a price tag. Built the first time
// a node is activated, so starting a chapter stays cheap however long it is.
#pragma once

namespace sb {

class PassagScript;
struct TemplatePassage;

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rightToLeft);

// The player's text size and contrast on a built view: fonts scaled, the text box grown
// upwards to hold the whole text (with the speaker tag and the options above it), and in
// high contrast a solid dark box, white text and options with a thick white outline.
void StyleForReading(PassagScript& node);

// The text box's design sizes at 100 %.
inline constexpr float kContentWidth = 930;
inline constexpr float kContentHeight = 350;

}  // namespace sb
