// What showing one passage costs the store's reading records (its read mark and its history
// line), for chapters of a few passages to very big ones: both records are one joined text
// per chapter, rewritten as a passage shows.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "progress/reading_progress.h"

namespace {

void BM_ShowOnePassage(benchmark::State& state) {
    sb::MemorySettingsStore store;
    sb::SettingsStore::Install(&store);
    const int passages = static_cast<int>(state.range(0));
    for (int i = 0; i < passages; ++i) {
        sb::ReadingProgress::MarkRead(0, "Passage" + std::to_string(i));
        sb::ReadingProgress::AppendHistory(0, "Passage" + std::to_string(i));
    }
    int next = 0;
    for (auto _ : state) {
        const std::string name = "Passage" + std::to_string(next++ % (passages * 2));
        benchmark::DoNotOptimize(sb::ReadingProgress::IsRead(0, name));
        sb::ReadingProgress::MarkRead(0, name);
        sb::ReadingProgress::AppendHistory(0, name);
    }
    sb::SettingsStore::Install(nullptr);
}
BENCHMARK(BM_ShowOnePassage)->Arg(80)->Arg(400)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
