// The story document formats an author may write in, all brought to the JSON passage
// form the parser reads: JSON passage documents as Twine's JSON export writes them,
// Twee 3 plain text, and Twine's published HTML. Links become link objects whose "name"
// is the whole text between the brackets and whose "link" is the target passage.
#pragma once

#include <optional>
#include <string>

namespace sb {

enum class StoryFormat { Json, Twee, Html, Unknown };

// Guesses the format from the first characters that are not white space.
StoryFormat DetectStoryFormat(const std::string& text);

// The document in the JSON passage form; JSON comes back as it is. On failure, empty,
// with `error` saying what is wrong (and where, when it can).
std::optional<std::string> ToPassageJson(const std::string& text, std::string& error);

// The target of a link's text: "label|target", "label->target", "target<-label" or
// "target".
std::string LinkTarget(const std::string& inner);
// The label of a link's text: the part before the bar or the arrow, or the whole text.
std::string LinkLabel(const std::string& inner);

}  // namespace sb
