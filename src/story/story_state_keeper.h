// The story state of the chapter being played, kept by its chapter run. A chapter begins with what
// the last finish of the chapter before it left (so chapter 5 can recall chapter 2), and starting
// it over begins it so again; the state at the resume point is saved with the resume point, in the
// same transaction, so a continued chapter has the state it had there; the end of a chapter
// hands its state to the next one. A stored state that cannot be read is reset, with a log
// line. It holds no scene objects.
#pragma once

#include <string>

#include "story/story_expression.h"
#include "story/story_state.h"

namespace sb {

class StoryStateKeeper {
  public:
    StoryState& Live() { return live_; }
    // The chapter begins (or starts over): the state it begins with, then what the story
    // runs before its first passage (a Twine story's StoryInit), when there is any.
    void Begin(int chapter, const std::string& init = "", ScriptFormat format = ScriptFormat::None);
    // The chapter continues from its resume point, with the state saved there; without
    // one (a save of an earlier version) it has the state it began with.
    void Resume(int chapter);
    // A passage shows: the state before it is kept, and its visit counted.
    void Shown(const std::string& passage);
    // The state as it was before the current passage showed, for showing it again.
    void BackToBeforePassage();
    // Written with the resume point, in its transaction: the state before the passage the
    // chapter resumes at, which plays again then.
    void SaveWithResumePoint(int chapter) const;
    // Written with the end of the chapter: the state the next chapter begins with.
    void SaveForNextChapter(int chapter) const;

    // Moves at once ((go-to:), <<goto>>) since the reader last chose: past the limit the
    // story stops moving by itself, so two passages that send the reader to each other
    // cannot run forever.
    int& MovesWithoutChoice() { return moves_; }
    static constexpr int kMoveLimit = 100;

  private:
    StoryState live_, beforePassage_;
    int moves_ = 0;
};

}  // namespace sb
