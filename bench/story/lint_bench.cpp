// Checking a long chapter: which passages the start reaches and from which the end can be
// reached. A chapter written in story order and the same chapter written back to front
// should cost about the same, and neither more than importing 10,000 passages.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "story/chapter_template.h"

namespace {

// 10,000 passages: a chain of 9,091 where every tenth one is a choice whose second option is a side
// passage that comes back into the chain, and the last one ends the chapter.
sb::ChapterTemplate chainWithSideBranches(int count, bool reversed) {
    sb::ChapterTemplate t;
    t.name = "enChapter1";
    t.language = "en";
    t.chapter = 1;
    t.firstPassage = "P0";
    for (int i = 0; i < count; ++i) {
        sb::TemplatePassage p;
        p.name = "P" + std::to_string(i);
        p.charName = "Emma";
        p.emotion = "HAPPY";
        p.text = "The river was quiet tonight.";
        const std::string next = "P" + std::to_string(i + 1);
        if (i == count - 1) {
            p.name = "CHAPTEREND";
            p.kind = sb::PassageKind::End;
        } else if (i % 10 == 5) {
            const std::string side = "Side" + std::to_string(i);
            p.kind = sb::PassageKind::Branch;
            p.next = {next, side};
            p.links = p.next;
            p.options = {{"Go on", std::nullopt, next}, {"Look around", std::nullopt, side}};
            sb::TemplatePassage s;
            s.name = side;
            s.charName = "Narrator";
            s.text = "Nothing but the water.";
            s.next = s.links = {next};
            t.passages.push_back(std::move(s));
        } else {
            p.next = p.links = {i + 1 == count - 1 ? std::string("CHAPTEREND") : next};
        }
        t.passages.push_back(std::move(p));
    }
    if (reversed) std::reverse(t.passages.begin(), t.passages.end());
    return t;
}

void lint(benchmark::State& state, bool reversed) {
    const sb::ChapterTemplate t = chainWithSideBranches(9091, reversed);
    const std::vector<std::string> cast{"Emma",   "Stephen",  "Chris", "Nick",
                                        "Nataly", "Samantha", "Simon", "Oliver"};
    for (auto _ : state) {
        std::vector<sb::StoryProblem> problems;
        sb::LintChapter(t, cast, problems);
        benchmark::DoNotOptimize(problems.size());
    }
}

void BM_LintOf10000PassagesInStoryOrder(benchmark::State& state) {
    lint(state, false);
}
BENCHMARK(BM_LintOf10000PassagesInStoryOrder)->Unit(benchmark::kMillisecond);

void BM_LintOf10000PassagesReversed(benchmark::State& state) {
    lint(state, true);
}
BENCHMARK(BM_LintOf10000PassagesReversed)->Unit(benchmark::kMillisecond);

}  // namespace
