// The kill test: scripted play on a real progress store, ended with SIGKILL at a random
// moment, again and again. After each kill the store is opened as the next start would
// open it, and what it holds must be exactly what one of the game's flushes saved, no
// earlier than the last flush the killed run had finished: nothing flushed is lost, and
// no purchase is ever found half done (gems paid without the thing bought, by its label or
// by its slot, a gem paid twice for a chapter, a finished chapter that would resume
// midway). The script reads on through chapters past their changes of place: the resume
// point found is never older than the last change of place the run had passed, and the
// read marks found cover every passage shown before it.
//
// usage: stagebook_crash_test [--trials N] [--seed S] [--script FILE]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/play_session.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_settings_store.h"
#include "platform/storage/settings_store.h"
#include "platform/storage/sqlite_settings_store.h"
#include "platform/storage/temp_folder.h"
#include "platform/text/date_time.h"
#include "platform/text/unicode.h"
#include "progress/progress.h"
#include "progress/salvage.h"

namespace {

using namespace sb;
using Values = MemorySettingsStore::SavedValues;
namespace fs = std::filesystem;

std::vector<std::string> readScript(const std::string& file) {
    std::vector<std::string> commands;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::string c = Unicode::Trim(line);
        if (!c.empty() && c[0] != '#') commands.push_back(c);
    }
    return commands;
}

PlaySession::Options options(const std::string& saveDir) {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    o.saveDir = saveDir;
    return o;
}

// A session's clock starts at the moment the session starts, so the unlock moment a run
// saves differs from run to run: it is compared by its presence.
Values comparable(Values v) {
    for (auto& [key, value] : v)
        if (key.rfind("chapterUnlockTime", 0) == 0 || key == "dayUnlock" || key == "hourUnlock" ||
            key == "minuteUnlock" || key == "secondUnlock")
            value = std::string("(a moment)");
    return v;
}

std::string show(const Values& v) {
    std::string out;
    for (const auto& [key, value] : v) {
        out += "  " + key + " = ";
        if (auto* i = std::get_if<std::int32_t>(&value))
            out += std::to_string(*i);
        else
            out += "\"" + std::get<std::string>(value) + "\"";
        out += "\n";
    }
    return out.empty() ? "  (nothing)\n" : out;
}

int intOf(const Values& v, const std::string& key) {
    auto it = v.find(key);
    if (it == v.end()) return 0;
    auto* i = std::get_if<std::int32_t>(&it->second);
    return i ? *i : 0;
}

// The paid option's label mark, as the reference run saved it beside its slot mark (the
// label is the story's text, which may change).
std::string optionLabel = "(no paid option bought)";

void findOptionLabel(const std::vector<Values>& flushes) {
    for (std::size_t i = 1; i < flushes.size(); ++i) {
        const bool slot = std::any_of(flushes[i].begin(), flushes[i].end(), [](const auto& kv) {
            return kv.first.rfind("boughtOption0:", 0) == 0;
        });
        if (!slot) continue;
        for (const auto& [key, value] : flushes[i])
            if (!flushes[i - 1].count(key) && !Progress::IsProgressKey(key) &&
                value == Values::mapped_type(1))
                optionLabel = key;
        return;
    }
}

// What the scripted play may ever have saved: the gems are what the purchases and the
// chapter's end say they must be. An empty string when it holds.
std::string halfDone(const Values& v) {
    if (v.empty()) return {};
    if (!v.count("gems")) return "progress without a gem balance";
    const bool option = v.count(optionLabel) > 0;
    const bool slot = std::any_of(v.begin(), v.end(), [](const auto& kv) {
        return kv.first.rfind("boughtOption0:", 0) == 0;
    });
    if (option != slot)
        return option ? "the paid option's label mark without its slot mark"
                      : "the paid option's slot mark without its label mark";
    const bool finished = intOf(v, "chapterUnlocked1") == 1;
    const bool bought = intOf(v, "chapterBought1") != 0;
    const int expected = 5 - (option ? 2 : 0) + (finished ? 1 : 0) - (bought ? 3 : 0);
    if (intOf(v, "gems") != expected)
        return "gems " + std::to_string(intOf(v, "gems")) + " where the purchases make " +
               std::to_string(expected);
    if (finished && !v.count("chapterUnlockTime1")) return "chapter 2 unlocked without its moment";
    if (finished) {
        auto resume = v.find("lastPlayedPassage0");
        if (resume == v.end() || resume->second != Values::mapped_type(std::string("Start")))
            return "chapter 1 finished, and its resume point is not its start";
    }
    if (bought && !finished) return "chapter 2 bought before it was unlocked";
    return {};
}

// The reference run: the same script on a store in memory, keeping what every flush saved,
// and how many flushes each command had finished.
struct Reference {
    std::vector<Values> flushes;
    std::vector<std::size_t> flushesAfter;  // per command
    // Per command, the resume points and read marks the game held once it was done,
    // saved or not.
    std::vector<Values> heldAfter;
    double seconds = 0;
};

std::string resumeKey(int chapter) {
    return "lastPlayedPassage" + std::to_string(chapter);
}
std::string readKey(int chapter) {
    return "readPassages" + std::to_string(chapter);
}

Values resumeAndReadMarks(const SettingsStore& store) {
    Values v;
    for (int c = 0; c <= 14; ++c)
        for (const std::string& key : {resumeKey(c), readKey(c)})
            if (store.HasKey(key)) v[key] = store.GetString(key);
    return v;
}

std::string textOf(const Values& v, const std::string& key) {
    auto it = v.find(key);
    const std::string* s = it == v.end() ? nullptr : std::get_if<std::string>(&it->second);
    return s ? *s : std::string();
}

// The passage names of a read-marks text, one a line.
std::vector<std::string> namesOf(const std::string& marks) {
    std::vector<std::string> names;
    std::size_t at = 0;
    while (at < marks.size()) {
        std::size_t end = marks.find('\n', at);
        if (end == std::string::npos) end = marks.size();
        if (end > at) names.push_back(marks.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

// What a run killed after command `acked` must have kept of its reading: the resume point
// of the last change of place it passed (or a newer one), with the read marks saved with
// it. An empty string when it holds.
std::string readingLost(const Reference& r, int acked, const Values& found) {
    if (acked < 0) return {};
    const Values& held = r.heldAfter[static_cast<std::size_t>(acked)];
    const std::size_t after = r.flushesAfter[static_cast<std::size_t>(acked)];
    for (int c = 0; c <= 14; ++c) {
        const std::string key = resumeKey(c);
        const std::string resume = textOf(held, key);
        if (resume.empty() || resume == "Start") continue;
        // The flush that saved this resume point: the change of place itself.
        std::size_t saved = r.flushes.size();
        for (std::size_t i = 0; i < after && saved == r.flushes.size(); ++i)
            if (textOf(r.flushes[i], key) == resume) saved = i;
        if (saved == r.flushes.size())
            return "the change of place at '" + resume +
                   "' was never saved before the next command";
        const std::string onDisk = textOf(found, key);
        bool newer = onDisk == resume;
        for (std::size_t i = after; i < r.flushes.size() && !newer; ++i)
            newer = textOf(r.flushes[i], key) == onDisk;
        if (!newer)
            return "the resume point on disk, '" + onDisk +
                   "', is older than the change of place at '" + resume + "'";
        const std::string marks = "\n" + textOf(found, readKey(c)) + "\n";
        for (const std::string& name : namesOf(textOf(r.flushes[saved], readKey(c))))
            if (marks.find("\n" + name + "\n") == std::string::npos)
                return "'" + name + "', shown before the change of place at '" + resume +
                       "', is not marked read";
    }
    return {};
}

Reference reference(const std::vector<std::string>& script) {
    Reference r;
    StaticState::ResetAll();
    const auto start = std::chrono::steady_clock::now();
    {
        MemorySettingsStore store;
        r.flushes.push_back({});
        store.SetAfterFlush([&](const Values& v) { r.flushes.push_back(comparable(v)); });
        PlaySession::Options o = options("");
        o.store = &store;
        PlaySession session(o);
        if (!session.ok()) {
            std::fprintf(stderr, "crash test: %s\n", session.error().c_str());
            std::exit(2);
        }
        for (const std::string& c : script) {
            std::string error;
            if (!session.Run(c, error)) {
                std::fprintf(stderr, "crash test: %s: %s\n", c.c_str(), error.c_str());
                std::exit(2);
            }
            r.flushesAfter.push_back(r.flushes.size());
            r.heldAfter.push_back(resumeAndReadMarks(store));
        }
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    StaticState::ResetAll();
    return r;
}

[[noreturn]] void playAndAck(const std::vector<std::string>& script, const std::string& saveDir,
                             int ack) {
    StaticState::ResetAll();
    PlaySession session(options(saveDir));
    if (!session.ok()) _exit(3);
    int started = -1;
    if (::write(ack, &started, sizeof started) < 0) _exit(4);
    for (int k = 0; k < static_cast<int>(script.size()); ++k) {
        std::string error;
        if (!session.Run(script[static_cast<std::size_t>(k)], error)) _exit(5);
        if (::write(ack, &k, sizeof k) < 0) _exit(4);
    }
    _exit(0);
}

// The store as the next start opens it, read for every key the reference run saved.
std::optional<Values> readStore(const fs::path& file, const Values& keys) {
    LogCapture log;
    SqliteSettingsStore store(file, std::chrono::milliseconds(0), salvageProgress);
    if (!store.IsPersistent()) return std::nullopt;
    Values v;
    for (const auto& [key, kind] : keys) {
        if (!store.HasKey(key)) continue;
        if (std::holds_alternative<std::int32_t>(kind))
            v[key] = store.GetInt(key);
        else
            v[key] = store.GetString(key);
    }
    if (log.ContainsText("moved it aside")) return std::nullopt;
    return comparable(v);
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 300;
    unsigned seed = std::random_device{}();
    std::string scriptFile = STAGEBOOK_CRASH_SCRIPT;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--trials")
            trials = std::atoi(argv[i + 1]);
        else if (a == "--seed")
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--script")
            scriptFile = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: %s [--trials N] [--seed S] [--script FILE]\n", argv[0]);
            return 2;
        }
    }
    const std::vector<std::string> script = readScript(scriptFile);
    if (script.empty()) {
        std::fprintf(stderr, "crash test: no commands in %s\n", scriptFile.c_str());
        return 2;
    }
    const Reference ref = reference(script);
    findOptionLabel(ref.flushes);
    for (const Values& v : ref.flushes)
        if (std::string why = halfDone(v); !why.empty()) {
            std::fprintf(stderr, "crash test: the game itself saved a half-done state: %s\n%s",
                         why.c_str(), show(v).c_str());
            return 1;
        }
    std::printf("crash test: %zu commands, %zu flushes, %.2f s a run; %d trials, seed %u\n",
                script.size(), ref.flushes.size() - 1, ref.seconds, trials, seed);

    Values allKeys;
    for (const Values& v : ref.flushes) allKeys.insert(v.begin(), v.end());

    // One run to its end on a real store, whose flushes wait for the disk, to spread the
    // kill moments over: the whole run, a little past its end included.
    double startSeconds = 0, runSeconds = 0;
    {
        TempFolder save("crash");
        int fds[2];
        if (!save.ok() || ::pipe(fds) != 0) return 2;
        const auto start = std::chrono::steady_clock::now();
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            playAndAck(script, save.path().string(), fds[1]);
        }
        ::close(fds[1]);
        int k = 0;
        if (::read(fds[0], &k, sizeof k) == sizeof k)
            startSeconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        int status = 0;
        ::waitpid(child, &status, 0);
        ::close(fds[0]);
        runSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() -
            startSeconds;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr,
                         "crash test: the script does not play to its end on a real store\n");
            return 2;
        }
    }
    std::printf("crash test: on a real store, %.3f s to start and %.3f s to play\n", startSeconds,
                runSeconds);
    std::mt19937 random(seed);
    // One trial in ten ends while the game starts; the others while it plays.
    std::uniform_int_distribution<long> whileStarting(0, static_cast<long>(startSeconds * 1e6));
    std::uniform_int_distribution<long> whilePlaying(0, static_cast<long>(runSeconds * 1.1e6));
    int lost = 0, killedMidway = 0;
    std::vector<int> killedAfter(script.size() + 1);  // by the last command finished, +1
    for (int t = 0; t < trials; ++t) {
        TempFolder save("crash");
        int fds[2];
        if (!save.ok() || ::pipe(fds) != 0) return 2;
        pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            playAndAck(script, save.path().string(), fds[1]);
        }
        ::close(fds[1]);
        int acked = -2, k = 0;
        if (t % 10 == 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(whileStarting(random)));
        } else {
            if (::read(fds[0], &k, sizeof k) == sizeof k) acked = k;
            std::this_thread::sleep_for(std::chrono::microseconds(whilePlaying(random)));
        }
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        while (::read(fds[0], &k, sizeof k) == sizeof k) acked = k;
        ::close(fds[0]);
        if (WIFSIGNALED(status)) {
            ++killedMidway;
            ++killedAfter[static_cast<std::size_t>(std::max(acked + 1, 0))];
        } else if (WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "trial %d: the run failed by itself (exit %d)\n", t,
                         WEXITSTATUS(status));
            ++lost;
            continue;
        }
        // The flushes the run had surely finished: those of the commands it acknowledged.
        std::size_t surely = acked >= 0 ? ref.flushesAfter[static_cast<std::size_t>(acked)] : 0;
        std::optional<Values> found = readStore(save.path() / "progress.db", allKeys);
        bool matches = false;
        if (found) {
            for (std::size_t i = surely == 0 ? 0 : surely - 1; i < ref.flushes.size() && !matches;
                 ++i)
                matches = ref.flushes[i] == *found;
        }
        if (found && matches) {
            if (std::string why = readingLost(ref, acked, *found); !why.empty()) {
                ++lost;
                std::fprintf(stderr, "trial %d: after command %d (%s): %s\n", t, acked,
                             script[static_cast<std::size_t>(acked)].c_str(), why.c_str());
            }
        }
        if (!matches) {
            ++lost;
            std::fprintf(
                stderr,
                "trial %d: after command %d (%s) the store holds what no flush since "
                "flush %zu saved%s\n%s",
                t, acked, acked >= 0 ? script[static_cast<std::size_t>(acked)].c_str() : "start",
                surely, found ? "" : " (it could not be read)", found ? show(*found).c_str() : "");
            if (found)
                if (std::string why = halfDone(*found); !why.empty())
                    std::fprintf(stderr, "  and it is half done: %s\n", why.c_str());
        }
    }
    std::string spread;
    for (std::size_t i = 0; i < killedAfter.size(); ++i)
        spread += (i ? " " : "") + std::to_string(killedAfter[i]);
    std::printf(
        "crash test: %d trials, %d killed before the end (while starting, then after "
        "each command: %s), %d with lost or half-done progress\n",
        trials, killedMidway, spread.c_str(), lost);
    return lost == 0 ? 0 : 1;
}
