// The visual parts of a passage node on the story screen: the text box with the content
// display, the speaker tag, and for a branch the options holder with three option
// buttons, each with its label and, for a paid option, a price tag. Built the first time
// a node is activated, so starting a chapter stays cheap however long it is.
#pragma once

#include <cstddef>
#include <string>

namespace sb {

class PassagScript;
struct TemplatePassage;

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rightToLeft);

// The player's text size and contrast on a built view: fonts scaled, the text cut into
// the node's pages where it is longer than the box may grow, the text box grown upwards
// to hold the tallest page (with the speaker tag and the options above it), and in high
// contrast a solid dark box, white text and options with a thick white outline.
void StyleForReading(PassagScript& node);

// The most the text box's content may grow to on a screen of this height: above it the
// text is paged, so the stage and the options keep their room.
float MaxContentHeight(float screenHeight);

// The pages a passage text takes on a phone's screen (1080 by 1920) at the usual text
// size, as the installed measure lays it out.
std::size_t PagesOnPhone(const std::string& text, bool rightToLeft);

// Scrolls a list of options so that the option in `slot` shows whole; options that are no
// list stand still.
void RevealOption(PassagScript& node, std::size_t slot);
// Whether the option in `slot` is offered now: its button shows, or stands in a list that
// shows, scrolled out of its view.
bool OptionOffered(PassagScript& node, std::size_t slot);

// The text box's design sizes at 100 %.
inline constexpr float kContentWidth = 930;
inline constexpr float kContentHeight = 350;

}  // namespace sb
