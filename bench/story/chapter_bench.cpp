// Starting a chapter: a fresh instance of a long chapter template. The goal is well under
// 5 milliseconds for 1,000 passages.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "story/chapter_template.h"

namespace {

// A chain in which each passage leads to the one after it and the last leads back to itself, so
// every link names a passage of the template. It takes at least one passage, since firstPassage is
// P0 whatever the count.
sb::ChapterTemplate longChapter(int passages) {
    sb::ChapterTemplate t;
    t.name = "enChapter1";
    t.language = "en";
    t.chapter = 1;
    t.firstPassage = "P0";
    for (int i = 0; i < passages; ++i) {
        sb::TemplatePassage p;
        p.name = "P" + std::to_string(i);
        p.charName = "Emma";
        p.emotion = "HAPPY";
        p.speakerLabel = "Emma";
        p.text = "The river was quiet tonight, and the lights of the bridge trembled on the water.";
        // For 1,000 passages, i = 998 and i = 999 both give P999.
        std::string next = "P" + std::to_string(std::min(i + 1, passages - 1));
        // Passages 5, 15, 25 and so on are choices, 100 in 1,000; both options lead to the same
        // next passage, so the chain stays single.
        if (i % 10 == 5) {
            p.kind = sb::PassageKind::Branch;
            p.links = {next, next};
            p.next = {next, next};
            p.options = {{"Go on", std::nullopt, next}, {"Wait {2}", 2, next}};
        } else {
            p.links = {next};
            p.next = {next};
        }
        t.passages.push_back(std::move(p));
    }
    return t;
}

void BM_ChapterStartOf1000Passages(benchmark::State& state) {
    sb::StaticState::ResetAll();
    sb::Engine engine;
    // Built once, outside the loop, so that only Instantiate is timed.
    const sb::ChapterTemplate t = longChapter(1000);
    for (auto _ : state) {
        sb::SceneObject* root = t.Instantiate(engine.sceneRoot());
        benchmark::DoNotOptimize(root);
        // Each round's instance is destroyed off the clock, with a step of zero seconds after it,
        // so that instances do not pile up under the scene root.
        state.PauseTiming();
        root->Destroy();
        engine.Step(0);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ChapterStartOf1000Passages)->Unit(benchmark::kMillisecond);

}  // namespace
