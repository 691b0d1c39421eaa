// A chapter being played, as data: the passage the reader is at, its options with their
// prices and bought marks, the read marks, and the moves the player can make. It is fed by
// the chapter template and the saved progress and holds no scene objects, so paying,
// choosing, skipping and resuming can be played without an engine. The passage nodes on
// the story screen show what it says.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "story/story_state_keeper.h"

namespace sb {

struct ChapterTemplate;
struct TemplatePassage;
class Wallet;

class ChapterRun {
  public:
    // `chapterIndex` is the chapter's index in the saved progress, 0 for the first.
    ChapterRun(std::shared_ptr<const ChapterTemplate> chapter, int chapterIndex);

    const ChapterTemplate& chapter() const { return *chapter_; }
    int chapterIndex() const { return index_; }

    // The passage the reader is at; null before the chapter starts.
    const TemplatePassage* current() const { return current_; }
    const TemplatePassage* Find(const std::string& passage) const;

    // Starting over: the resume point goes back to "Start" and the history is emptied.
    // Answers the first passage's name.
    std::string StartOver();
    // Going on from a resume point: the history is rewound to it. Answers the passage to
    // show, empty when the chapter lacks it (then the caller starts over).
    std::string Resume(const std::string& resumePoint);
    // The passage is on screen: it becomes the current one, is marked read and joins the
    // history. Arriving by Choose counts once, however the screen then shows it.
    void Arrive(const std::string& passage);
    // The story state of the playthrough as this chapter has it: begun, resumed, saved
    // with the resume point and handed to the next chapter by the run's own moves.
    StoryStateKeeper& Story() { return story_; }

    // A passage played on the story state shows as played: its text and options then
    // stand for the template's until the reader moves on.
    void ShowAs(TemplatePassage shown);
    // The current passage was read in an earlier showing.
    bool ReadBefore() const { return readBefore_; }
    // The resume point at the current passage (a change of location saves it).
    void SaveResumePoint() const;

    // The current passage's option `slot`, as the player sees it.
    struct Option {
        std::string label;         // with the characters' names filled in
        std::optional<int> price;  // gems, for a paid option
        bool bought = false;       // a paid option this save has bought
        std::string target;
    };
    std::vector<Option> Options() const;
    // What choosing `slot` costs now: 0 for a free or bought option.
    int PriceOf(int slot) const;
    bool Bought(int slot) const;

    // The answer to a move of the player's.
    struct Move {
        enum Kind {
            Moved,     // on to `to`, paid when the option had a price
            ShortOf,   // the option costs `gemsShort` more than the wallet holds: nothing changed
            Ended,     // the chapter's end: its finish is recorded
            NoOption,  // the passage has no such option or link
        } kind = NoOption;
        std::string to;
        int gemsShort = 0;
        int paid = 0;
        bool firstFinish = false;  // Ended: the next chapter was still locked
    };
    // Option `slot` of the current passage (slot 0 is also the move on from a passage
    // without options). A paid option is paid from the wallet and marked bought together
    // with every option of the chapter that carries the same label, so the label's rule
    // holds in every language. At the chapter's end it unlocks the next chapter and resets
    // the resume point; the caller groups what it adds (the chapter's gem, the next wait).
    Move Choose(int slot, Wallet& wallet);

    // Moving on from the current passage ends the chapter.
    bool EndsChapter() const;
    // The Skip control may pass the current passage: plain text read before, not the end.
    bool CanSkip() const;

    // Fills the characters' names into a label (the stage does it in Arabic); the label's
    // mark, as earlier versions wrote it, is its text as shown.
    std::function<std::string(const std::string&)> labelAsShown;

  private:
    std::string shownLabel(const std::string& label) const;
    bool boughtOption(const TemplatePassage& passage, std::size_t slot) const;

    std::shared_ptr<const ChapterTemplate> chapter_;
    int index_;
    const TemplatePassage* current_ = nullptr;
    std::shared_ptr<const TemplatePassage> shown_;
    StoryStateKeeper story_;
    bool readBefore_ = false;
    // Choose has marked the current passage; its node's showing is not a second arrival.
    bool arrived_ = false;
};

// A passage named CHAPTEREND or CHAPTEREND1, in any letter case.
bool IsChapterEndName(const std::string& name);

}  // namespace sb
