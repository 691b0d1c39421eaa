// The core of the Twine story formats a passage can be written in, read as each format
// defines it: what a passage shows (its text with conditions decided and variables
// printed), which links it offers, where a macro moves the story at once, and what it sets
// in the story state. Run against a state it plays a passage; as an outline it walks every
// branch without a state, marking what stands behind a condition, for check, explore and
// the map. What is not built is shown to nobody and named in the notes.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "story/story_expression.h"
#include "story/story_state.h"

namespace sb {

// A story format by the name a story declares ("Harlowe", "SugarCube", "Chapbook", any
// case, with or without a version); None for any other.
ScriptFormat ScriptFormatNamed(const std::string& declared);
std::string ScriptFormatName(ScriptFormat format);
// The format the markup of these passage texts is written in, for a story that does not
// declare one; None when there is no story-format markup at all.
ScriptFormat DetectScriptFormat(const std::vector<std::string>& texts);
// True when the text has markup of that format beyond plain links.
bool HasScript(const std::string& text, ScriptFormat format);

struct ScriptLink {
    std::string label;
    std::string target;        // a passage; empty for a link that only opens a hook
    std::string action;        // code run when it is chosen: a setter, a <<link>> body
    int reveal = -1;           // the (link:) hook it opens, counted in the passage
    bool conditional = false;  // outline: offered only when a condition holds
    bool byMacro = false;      // a macro's link or move rather than [[...]]
};

struct ScriptRun {
    std::string text;  // what the reader sees
    std::vector<ScriptLink> links;
    std::string goTo;  // a move at once ((go-to:), <<goto>>), when there is one
    // Unsupported constructs and a spent budget, each said once, quoting the line.
    std::vector<std::string> notes;
    bool budgetExceeded = false;
    // Outline only: the variables set and read anywhere in the passage, and whether
    // every way out of it stands behind a condition (so it may end the story).
    std::vector<std::string> variablesSet, variablesRead;
};

struct ScriptOptions {
    bool outline = false;         // walk every branch, set nothing
    std::multiset<int> revealed;  // (link:) hooks opened in this passage, once per press
    std::size_t stepLimit = 200'000;
    std::function<double()> random01;
    // The text of another passage, for (display:), <<include>> and {embed passage};
    // null when there is none.
    std::function<const std::string*(const std::string&)> passageText;
};

// Plays passage `name` (its text `source`) on `state`. The visit is not counted here:
// the caller counts it before, so "visits" includes this one.
ScriptRun RunScript(const std::string& name, const std::string& source, ScriptFormat format,
                    StoryState& state, const ScriptOptions& options);
// The code of a chosen link (a setter, a <<link>> body): its sets, and a move it makes.
ScriptRun RunLinkAction(const std::string& passage, const ScriptLink& link, ScriptFormat format,
                        StoryState& state, const ScriptOptions& options);
// The passage's outline: every link, each marked when behind a condition.
ScriptRun OutlineScript(const std::string& name, const std::string& source, ScriptFormat format,
                        const ScriptOptions& options = {});

// The rules of a passage text of the game's own chapters: a speaker before the first
// colon is at most three words with no markup; an emotion in parentheses is one word.
bool IsSpeakerName(std::string_view candidate);
bool IsEmotionWord(std::string_view candidate);
// The authors' emotion words mapped onto the stage's (SMILE is HAPPY, SHY is SAD, ...).
std::string NormaliseEmotion(const std::string& upperCaseWord);
// A played passage's text read by those rules: the speaker (when there is one), the
// emotion (NORMAL when there is none) and the body.
struct SpeakerLine {
    std::string speaker, emotion, body;
    bool hasSpeaker = false;
};
SpeakerLine SplitSpeakerLine(std::string_view text);

}  // namespace sb
