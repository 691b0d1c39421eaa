// The story document formats an author may write in, all brought to the JSON passage
// form the parser reads: JSON passage documents (Twison's export, or hand-written), Twine
// 2's own JSON export, Twee 3 (and Twee 2's headers) plain text, and Twine's published
// HTML, one story or an archive of several. Links become link objects whose "name" is the
// whole text between the brackets and whose "link" is the target passage as Twine reads
// it. Passages that only configure a Twine story format (script, stylesheet and widget
// passages, ...) are left out, and what was left out is said. The story format the source
// declares is kept as "format", and what runs before the first passage (StoryInit,
// passages tagged startup) as "init".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class StoryFormat { Json, Twee, Html, Unknown };

// Guesses the format from the first characters that are not white space, after a
// byte-order mark.
StoryFormat DetectStoryFormat(const std::string& text);

struct StoryReadOptions {
    std::string story;    // the story to take from an archive of several, by name
    bool pretty = false;  // an indented document, for people to read
};

struct StoryReading {
    std::string json;                // the JSON passage document the game reads
    std::vector<std::string> notes;  // what was skipped, and why; each one a warning
};

// The one way any accepted form is read: import, convert and the map all come here. On
// failure, empty, with `error` saying what is wrong (and where, when it can).
std::optional<StoryReading> ReadStoryDocument(const std::string& text,
                                              const StoryReadOptions& options, std::string& error);
// The passage document alone, read with the default options.
std::optional<std::string> ToPassageJson(const std::string& text, std::string& error);

// The texts between "[[" and "]]" on one line, in order: Twine's own link markup.
std::vector<std::string> LinkMarkupOf(const std::string& text);
// Whether a passage text is links alone, one or more to a line from its very start, as
// Twine writes a passage of choices: it shows no text of its own.
bool IsLinksOnly(std::string_view text);
// The target of a link's text as Twine 2 reads it: a setter ("][...") is dropped, then the
// rightmost "->" wins, then the leftmost "<-", then the last "|"; else the whole text.
std::string LinkTarget(const std::string& inner);
// The label of a link's text: what the target leaves over, or the whole text.
std::string LinkLabel(const std::string& inner);
// The setter of a link's text ("$x to 1" in "a|b][$x to 1"), empty when there is none.
std::string LinkSetter(const std::string& inner);

// Twine's special passages, which configure a story format and hold no story.
bool IsSpecialPassageName(const std::string& name);

}  // namespace sb
