/*
 * Holds two copies of the story state: the live one, and the one from just before the passage now
 * showing. Begin and Resume fill both from stored text, Shown renews the second before it counts a
 * visit, and each save method writes one of them.
 */
#include "story/story_state_keeper.h"

#include "platform/core/log.h"
#include "progress/progress.h"
#include "story/story_script.h"

namespace sb {
namespace {

// A stored state, or a fresh one (with a log line) for one that cannot be read.
StoryState readStored(const std::string& text, const std::string& what) {
    std::string error;
    if (auto state = StoryState::FromText(text, error)) return std::move(*state);
    Log::Warn("Story state " + what + " cannot be read (" + error + "); it starts afresh");
    return {};
}

}  // namespace

void StoryStateKeeper::Begin(int chapter, const std::string& init, ScriptFormat format) {
    // Chapters count from 0 here: chapter 4 is logged as chapter 5.
    live_ = readStored(Progress::StoryStateAtStart(chapter),
                       "at the start of chapter " + std::to_string(chapter + 1));
    beforePassage_ = live_;
    moves_ = 0;
    if (init.empty() || format == ScriptFormat::None) return;
    ScriptRun run = RunScript("StoryInit", init, format, live_, {});
    for (const std::string& note : run.notes) Log::Write("StoryInit: " + note);
    // Copied again after the script, so that going back or saving before the first Shown keeps
    // what it set.
    beforePassage_ = live_;
}

void StoryStateKeeper::Resume(int chapter) {
    const std::string stored = Progress::StoryStateAtResume(chapter);
    if (stored.empty()) {
        Begin(chapter);
        return;
    }
    live_ = readStored(stored, "at the resume point of chapter " + std::to_string(chapter + 1));
    beforePassage_ = live_;
    moves_ = 0;
}

void StoryStateKeeper::Shown(const std::string& passage) {
    // The copy must come before the visit is counted, or a passage shown again would count twice.
    beforePassage_ = live_;
    live_.Visit(passage);
}

void StoryStateKeeper::BackToBeforePassage() {
    live_ = beforePassage_;
}

void StoryStateKeeper::SaveWithResumePoint(int chapter) const {
    Progress::SetStoryStateAtResume(chapter, beforePassage_.ToText());
}

void StoryStateKeeper::SaveForNextChapter(int chapter) const {
    Progress::SetStoryStateAtStart(chapter + 1, live_.ToText());
}

}  // namespace sb
