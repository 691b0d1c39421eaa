// The shape of a chapter far bigger than any written by hand: the pass over a chapter
// without loops should grow with its passages, not with its routes.
#include <benchmark/benchmark.h>

#include <string>

#include "story/chapter_shape.h"

namespace {

// N passages: a two-way choice every third passage, each side one passage long, joined
// again below, so the routes double at every choice (far past 64 bits for large N).
sb::ChapterTemplate ladder(int choices) {
    sb::ChapterTemplate t;
    t.name = "enChapter1";
    t.firstPassage = "Q0";
    for (int i = 0; i < choices; ++i) {
        const std::string q = "Q" + std::to_string(i), l = "L" + std::to_string(i), r = "R" + std::to_string(i);
        const std::string next = i + 1 == choices ? "CHAPTEREND" : "Q" + std::to_string(i + 1);
        sb::TemplatePassage choice;
        choice.name = q;
        choice.kind = sb::PassageKind::Branch;
        choice.next = {l, r};
        choice.options = {{"Left " + std::to_string(i), 1, l}, {"Right", std::nullopt, r}};
        t.passages.push_back(choice);
        for (const std::string& side : {l, r}) {
            sb::TemplatePassage p;
            p.name = side;
            p.text = "Narrator walks on through the long night, counting the lights of the bridge.";
            p.next = {next};
            t.passages.push_back(p);
        }
    }
    sb::TemplatePassage end;
    end.name = "CHAPTEREND";
    end.kind = sb::PassageKind::End;
    t.passages.push_back(end);
    return t;
}

void BM_ShapeOfAChapterWithoutLoops(benchmark::State& state) {
    const sb::ChapterTemplate t = ladder(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(sb::AnalyseChapter(t));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(t.passages.size()));
    state.SetComplexityN(static_cast<long>(t.passages.size()));
}
BENCHMARK(BM_ShapeOfAChapterWithoutLoops)->RangeMultiplier(4)->Range(64, 16384)->Complexity();

}  // namespace
