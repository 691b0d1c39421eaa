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
    live_ = readStored(Progress::StoryStateAtStart(chapter),
                       "at the start of chapter " + std::to_string(chapter + 1));
    variablesBefore_ = live_.variables;
    shown_ = false;
    moves_ = 0;
    if (init.empty() || format == ScriptFormat::None) return;
    ScriptRun run = RunScript("StoryInit", init, format, live_, {});
    for (const std::string& note : run.notes) Log::Write("StoryInit: " + note);
    variablesBefore_ = live_.variables;
}

void StoryStateKeeper::Resume(int chapter) {
    const std::string stored = Progress::StoryStateAtResume(chapter);
    if (stored.empty()) {
        Begin(chapter);
        return;
    }
    live_ = readStored(stored, "at the resume point of chapter " + std::to_string(chapter + 1));
    variablesBefore_ = live_.variables;
    shown_ = false;
    moves_ = 0;
}

void StoryStateKeeper::Shown(const std::string& passage) {
    variablesBefore_ = live_.variables;
    shown_ = true;
    shownPassage_ = passage;
    droppedOldest_.reset();
    if (live_.history.size() >= StoryState::kHistoryLimit && !live_.history.empty())
        droppedOldest_ = live_.history.front();
    live_.Visit(passage);
}

void StoryStateKeeper::undoShowing(StoryState& s) const {
    s.variables = variablesBefore_;
    if (!shown_) return;
    auto it = s.visits.find(shownPassage_);
    if (it != s.visits.end() && --it->second <= 0) s.visits.erase(it);
    if (!s.history.empty()) s.history.pop_back();
    if (droppedOldest_) s.history.insert(s.history.begin(), *droppedOldest_);
}

StoryState StoryStateKeeper::beforePassage() const {
    StoryState s = live_;
    undoShowing(s);
    return s;
}

void StoryStateKeeper::BackToBeforePassage() {
    undoShowing(live_);
    shown_ = false;
}

void StoryStateKeeper::SaveWithResumePoint(int chapter) const {
    Progress::SetStoryStateAtResume(chapter, beforePassage().ToText());
}

void StoryStateKeeper::SaveForNextChapter(int chapter) const {
    Progress::SetStoryStateAtStart(chapter + 1, live_.ToText());
}

}  // namespace sb
