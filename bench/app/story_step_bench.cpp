// One story step in the real main scene, the logic without drawing: a passage is
// activated, a tap finishes its typing, a second tap moves on, and the next passage is
// shown. The goal is 20 microseconds at most.
#include <benchmark/benchmark.h>

#include <string>

#include "app/into_chapter.h"
#include "app/play_session.h"
#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace {

void BM_StoryStep(benchmark::State& state) {
    sb::PlaySession session(sb::bench::SessionOptions());
    if (!sb::bench::StartAtBlueNote(session, state)) return;
    sb::Engine& engine = session.engine();
    sb::PassagScript* from = sb::ChapterScript::currentPassage;
    if (!from || from->isChangeScene) {
        state.SkipWithError("chapter 1 has no plain passage at the Blue Note any more");
        return;
    }
    const sb::Vec2 tap{engine.screenSize().x / 2, engine.screenSize().y * 0.2f};
    const double frame = 1.0 / 60;
    for (auto _ : state) {
        // Leaving the passage shown for the one the step starts from, as moving on does;
        // pausing the timer for it would cost more than the step.
        if (sb::PassagScript* now = sb::ChapterScript::currentPassage)
            now->gameObject()->SetActive(false);
        from->gameObject()->SetActive(true);
        engine.Step(frame);
        engine.input().QueueTap(tap);
        engine.Step(frame);
        engine.input().QueueTap(tap);
        engine.Step(frame);
        if (sb::ChapterScript::currentPassage == from) {
            state.SkipWithError("the taps did not move the story on");
            return;
        }
    }
}
BENCHMARK(BM_StoryStep)->Unit(benchmark::kMicrosecond);

}  // namespace
