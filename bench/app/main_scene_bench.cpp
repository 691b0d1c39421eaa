// One frame of the real main scene while a passage types: the frame's logic, without
// drawing. The goal is well under 50 microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "app/play_session.h"
#include "platform/core/engine.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace {

void BM_MainSceneFrameWhileAPassageTypes(benchmark::State& state) {
    sb::PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    sb::PlaySession session(o);
    if (!session.ok()) {
        state.SkipWithError(session.error().c_str());
        return;
    }
    std::string error;
    // Into chapter 1 at the Blue Note, where Chris starts a long line.
    for (const char* c : {"press X", "press Play", "press Play", "wait 1.5", "press X", "wait 2",
                          "go NoteScene", "wait 1.5", "press X", "wait 2", "go GuitarCast"})
        session.Run(c, error);
    sb::Engine& engine = session.engine();
    for (auto _ : state) {
        sb::PassagScript* node = sb::ChapterScript::currentPassage;
        if (!node || !node->animateText) {
            // Typed out: show it again, so every measured frame types.
            state.PauseTiming();
            if (node) {
                node->gameObject()->SetActive(false);
                node->gameObject()->SetActive(true);
            }
            state.ResumeTiming();
        }
        engine.Step(1.0 / 60);
    }
}
BENCHMARK(BM_MainSceneFrameWhileAPassageTypes)->Unit(benchmark::kMicrosecond);

}  // namespace
