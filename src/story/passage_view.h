// The visual parts of a passage node on the story screen: the text box with the content
// display, the speaker tag, and for a branch the options holder with three option
// buttons, each with its label and, for a paid option, a price tag. Built the first time
// a node is activated, so starting a chapter stays cheap however long it is.
#pragma once

namespace sb {

class PassagScript;
struct TemplatePassage;

void BuildPassageView(PassagScript& node, const TemplatePassage& passage, bool rightToLeft);

}  // namespace sb
