#include "story/story_state_keeper.h"

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "progress/progress.h"
#include "story/story_script.h"

namespace sb {
namespace {

StoryState gLive;
StoryState gBeforePassage;
int gMoves = 0;

const bool kRegistered = StaticState::Register([] {
    gLive = StoryState{};
    gBeforePassage = StoryState{};
    gMoves = 0;
});

// A stored state, or a fresh one (with a log line) for one that cannot be read.
StoryState readStored(const std::string& text, const std::string& what) {
    std::string error;
    if (auto state = StoryState::FromText(text, error)) return std::move(*state);
    Log::Warn("Story state " + what + " cannot be read (" + error + "); it starts afresh");
    return {};
}

}  // namespace

StoryState& StoryStateKeeper::Live() {
    return gLive;
}

void StoryStateKeeper::Begin(int chapter, const std::string& init, ScriptFormat format) {
    gLive = readStored(Progress::StoryStateAtStart(chapter),
                       "at the start of chapter " + std::to_string(chapter + 1));
    gBeforePassage = gLive;
    gMoves = 0;
    if (init.empty() || format == ScriptFormat::None) return;
    ScriptRun run = RunScript("StoryInit", init, format, gLive, {});
    for (const std::string& note : run.notes) Log::Write("StoryInit: " + note);
    gBeforePassage = gLive;
}

void StoryStateKeeper::Resume(int chapter) {
    const std::string stored = Progress::StoryStateAtResume(chapter);
    if (stored.empty()) {
        Begin(chapter);
        return;
    }
    gLive = readStored(stored, "at the resume point of chapter " + std::to_string(chapter + 1));
    gBeforePassage = gLive;
    gMoves = 0;
}

void StoryStateKeeper::Shown(const std::string& passage) {
    gBeforePassage = gLive;
    gLive.Visit(passage);
}

void StoryStateKeeper::BackToBeforePassage() {
    gLive = gBeforePassage;
}

void StoryStateKeeper::SaveWithResumePoint(int chapter) {
    Progress::SetStoryStateAtResume(chapter, gBeforePassage.ToText());
}

void StoryStateKeeper::SaveForNextChapter(int chapter) {
    Progress::SetStoryStateAtStart(chapter + 1, gLive.ToText());
}

int& StoryStateKeeper::MovesWithoutChoice() {
    return gMoves;
}

}  // namespace sb
