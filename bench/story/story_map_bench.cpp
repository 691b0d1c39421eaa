// The story map of a chapter far bigger than any written by hand, laid out and written as
// SVG: it should grow with the passages (a chain of 100,000 passages in well under ten
// seconds), not faster.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "story/chapter_shape.h"
#include "tools/story_map.h"

namespace {

sb::ChapterTemplate chain(long n) {
    sb::ChapterTemplate t;
    t.name = "enChapter1";
    t.firstPassage = "P0";
    for (long i = 0; i < n; ++i) {
        sb::TemplatePassage p;
        p.name = "P" + std::to_string(i);
        p.charName = "Narrator";
        p.text = "Passage " + std::to_string(i) + " of the chain goes on through the night.";
        if (i + 1 < n)
            p.next = {"P" + std::to_string(i + 1)};
        else
            p.kind = sb::PassageKind::End;
        t.passages.push_back(p);
    }
    return t;
}

void BM_StoryMapOfAChain(benchmark::State& state) {
    const sb::ChapterTemplate t = chain(state.range(0));
    const std::string file =
        (std::filesystem::temp_directory_path() / "stagebook-map-bench.svg").string();
    for (auto _ : state) {
        std::string error;
        if (!sb::DrawGraph(sb::BuildStoryMap(t, sb::AnalyseChapter(t)), sb::DrawingFormat::Svg,
                           file, error))
            state.SkipWithError(error.c_str());
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StoryMapOfAChain)
    ->Arg(1000)
    ->Arg(8000)
    ->Arg(25000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Complexity();

}  // namespace
