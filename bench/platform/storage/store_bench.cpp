// What a progress flush costs on the SQLite store, beside the plain alternative of writing a
// whole 4 KB save to a temporary file, syncing it and renaming it over the old one. Both run
// in the same folder, so they meet the same disk. STAGEBOOK_BENCH_DIR chooses that folder's
// parent (the system's temporary folder by default).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/storage/sqlite_settings_store.h"

namespace {

namespace fs = std::filesystem;

class BenchFolder {
  public:
    BenchFolder() {
        const char* parent = std::getenv("STAGEBOOK_BENCH_DIR");
        path_ = (parent && *parent ? fs::path(parent) : fs::temp_directory_path()) /
                ("stagebook-bench-" + std::to_string(::getpid()));
        fs::create_directories(path_);
    }
    ~BenchFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const fs::path& folder() {
    static BenchFolder f;
    return f.path();
}

// Twenty keys of the kind a chapter end and a return home change together.
std::vector<std::string> changedKeys() {
    std::vector<std::string> keys = {"gems",          "hasActiveTimer", "dayUnlock",
                                     "hourUnlock",    "minuteUnlock",   "secondUnlock",
                                     "numberOfStarts"};
    for (int n = 1; keys.size() < 20; ++n) {
        keys.push_back("chapterUnlocked" + std::to_string(n));
        keys.push_back("lastPlayedPassage" + std::to_string(n));
    }
    keys.resize(20);
    return keys;
}

void StoreFlushOf20ChangedKeys(benchmark::State& state) {
    const fs::path path = folder() / "progress.db";
    fs::remove(path);
    sb::SqliteSettingsStore store(path);
    if (!store.IsPersistent()) state.SkipWithError("the store file could not be opened");
    const std::vector<std::string> keys = changedKeys();
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            store.SetInt(keys[i], round * 100 + static_cast<int>(i));
        }
        if (!store.Flush()) state.SkipWithError("flush failed");
    }
}
BENCHMARK(StoreFlushOf20ChangedKeys)->UseRealTime()->Unit(benchmark::kMicrosecond);

// Argument 1 also syncs the folder after the rename, which makes the new name itself durable.
void WriteTempFsyncRename4KB(benchmark::State& state) {
    const fs::path target = folder() / "progress.sav";
    const fs::path temp = folder() / "progress.sav.tmp";
    const bool syncFolder = state.range(0) != 0;
    std::string block(4096, 'x');
    int round = 0;
    for (auto _ : state) {
        block[static_cast<std::size_t>(round++ % 4096)] ^= 1;
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 ||
            ::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()) ||
            ::fsync(fd) != 0) {
            state.SkipWithError("write failed");
        }
        if (fd >= 0) ::close(fd);
        if (::rename(temp.c_str(), target.c_str()) != 0) state.SkipWithError("rename failed");
        if (syncFolder) {
            int dir = ::open(folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dir >= 0) {
                ::fsync(dir);
                ::close(dir);
            }
        }
    }
}
BENCHMARK(WriteTempFsyncRename4KB)
    ->ArgName("syncFolder")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
