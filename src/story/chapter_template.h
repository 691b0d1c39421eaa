// A chapter template: the finished chapter object of one language, stored as a versioned
// JSON file under "Chapters/<catalogue name>/<code>Chapter<N>". Completing a parsed
// chapter fills what the document parser leaves open (the kind of each passage, option
// labels and prices, link targets, speaker label, sound cues); instantiating a template
// builds a fresh tree of inactive passage nodes, so nothing carries over between plays.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/core/action_list.h"

namespace sb {

class JsonParserScript;
class SceneObject;

enum class PassageKind { Plain, Branch, End, SceneChange, ChangeRoom };

struct TemplateOption {
    std::string label;         // as the button shows it, without the price marker
    std::optional<int> price;  // gems, for a paid option
    std::string target;        // the passage it leads to
    // A paid option's mark as earlier versions wrote it, where it differs from the label
    // (Arabic labels were kept unshaped then); a save holding it keeps the option bought.
    std::string earlierMark{};
    // Offered only when a condition of the passage holds (or after a choice within it).
    bool conditional = false;
    // A link to a web address: the option opens it in the browser, and leads to no passage.
    std::string url{};
};

struct TemplatePassage {
    std::string name;
    PassageKind kind = PassageKind::Plain;
    bool isChangeScene = false;
    bool isChangeRoom = false;
    int isChangeCharsDefaultClothes = 0;
    std::vector<std::string> itemsToActivate;
    std::string charName, text, emotion;
    std::vector<std::string> links;
    std::string speakerLabel;          // the speaker label's text; empty for narration
    bool speakerStandIn = false;       // the label shows the stand-in until the speaker is named
    std::vector<std::string> next;     // link targets by passage name, entry i for option i
                                       // ("" for an option that opens a web address)
    // A branch passage's options (two or more; more than three only in a story file played
    // on its own); on another passage, only its links to web addresses.
    std::vector<TemplateOption> options;
    std::vector<Action> onStart, onDisable;
    // The passage as written, for a passage with story-format markup: it is played on the
    // story state each time it shows, and its text, speaker and links come from that.
    std::string script;
    // Every way on stands behind a condition, so the chapter may end here.
    bool mayEnd = false;
    // Entry i is true when link i is offered only when a condition holds: a possible way
    // on, not a certain one.
    std::vector<bool> possibleNext;
    // The variables the passage reads and sets, for the checks across chapters.
    std::vector<std::string> reads, sets;
};

// A problem found while completing or checking a chapter.
struct StoryProblem {
    std::string passage;  // empty for the chapter as a whole
    std::string message;
    bool error = true;  // false: a warning
    bool note = false;  // information for the author, neither error nor warning
};

struct ChapterTemplate {
    static constexpr int kVersion = 1;
    std::string name;      // root name, such as "enChapter1"
    std::string language;  // two-letter code
    int chapter = 0;       // 1 to 14
    std::string title;
    std::string firstPassage;
    std::vector<TemplatePassage> passages;
    // The story format the passages' markup is read in ("Harlowe", "SugarCube",
    // "Chapbook"), empty for none; and what runs before the first passage.
    std::string format;
    std::string init;
    // The variables what runs first sets (not stored: for the checks).
    std::vector<std::string> initSets;

    std::string ToJson() const;
    // Reads a template; empty, with `error` set, for a file that is not a template of
    // this version or is damaged.
    static std::optional<ChapterTemplate> FromJson(const std::string& text, std::string& error);

    // Builds a fresh, inactive chapter root under `parent`, holding one inactive node per
    // passage with every reference filled.
    SceneObject* Instantiate(SceneObject& parent) const;

    int branchCount() const;
    int paidOptionCount() const;
};

// Completes the chapter the importer has just parsed. Problems that keep the chapter
// from playing are errors; the template is only usable when there are none. `alone`: a
// story file played on its own rather than a chapter of the game. Its choices may offer
// more than three options (a list), and a broken link in a passage no way reaches is a
// warning, not an error.
ChapterTemplate CompleteChapter(const JsonParserScript& importer,
                                std::vector<StoryProblem>& problems, bool alone = false);

// Whether a link's target is a web address (http, https or mailto) rather than a passage.
bool IsWebAddress(const std::string& target);

// Further checks an author wants before shipping: stage items that are neither a place
// nor a character, speakers the stage does not know, passages that cannot be reached or
// from which the chapter can never end.
void LintChapter(const ChapterTemplate& chapter, const std::vector<std::string>& characterNames,
                 std::vector<StoryProblem>& problems);

// "Wear the gown {3}": the label loses its price marker and the price in gems is given;
// a marker that is no whole number of gems from 1 up is a problem, and the label stays.
std::optional<int> TakePrice(std::string& label, std::string& problem);

// The template's resource path: "Chapters/local_en/enChapter1".
std::string TemplatePath(const std::string& code, int chapter);

}  // namespace sb
