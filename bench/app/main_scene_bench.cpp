// One frame of the real main scene while a passage types: the frame's logic, without
// drawing. The goal is well under 50 microseconds.
#include <benchmark/benchmark.h>

#include <string>

#include "app/into_chapter.h"
#include "app/play_session.h"
#include "platform/core/engine.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace {

void BM_MainSceneFrameWhileAPassageTypes(benchmark::State& state) {
    sb::PlaySession session(sb::bench::SessionOptions());
    if (!sb::bench::StartAtBlueNote(session, state)) return;
    sb::Engine& engine = session.engine();
    for (auto _ : state) {
        sb::bench::KeepTyping(state);
        engine.Step(1.0 / 60);
    }
}
BENCHMARK(BM_MainSceneFrameWhileAPassageTypes)->Unit(benchmark::kMicrosecond);

}  // namespace
