// Where the scene benchmarks start: the real main scene, in chapter 1 at the Blue Note,
// where Chris begins a long line.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "app/play_session.h"
#include "platform/core/scene_object.h"
#include "platform/text/unicode.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb::bench {

inline PlaySession::Options SessionOptions() {
    PlaySession::Options o;
    o.contentDir = STAGEBOOK_CONTENT_DIR;
    o.generatedDir = STAGEBOOK_GENERATED_CONTENT_DIR;
    return o;
}

// False, with `error` set, when a step of the way is not there any more.
inline bool IntoBlueNote(PlaySession& session, std::string& error) {
    for (const char* c : {"close-ad", "press Play", "press Play", "wait 1.5", "close-ad", "wait 2",
                          "go NoteScene", "wait 1.5", "close-ad", "wait 2", "go GuitarCast"})
        if (!session.Run(c, error)) return false;
    return true;
}

// True when the session is at the Blue Note; otherwise the benchmark is skipped, saying why.
inline bool StartAtBlueNote(PlaySession& session, benchmark::State& state) {
    std::string error;
    if (session.ok() && IntoBlueNote(session, error)) return true;
    state.SkipWithError(session.ok() ? error.c_str() : session.error().c_str());
    return false;
}

// Shows the passage again once it has typed out, so that every measured frame types; the
// restart itself is not timed.
inline void KeepTyping(benchmark::State& state) {
    PassagScript* node = ChapterScript::currentPassage;
    if (node && node->animateText) return;
    state.PauseTiming();
    if (node) {
        node->gameObject()->SetActive(false);
        node->gameObject()->SetActive(true);
    }
    state.ResumeTiming();
}

// Plays a script of bench/scripts; false, with `error` set, at the first command that fails.
inline bool PlayScript(PlaySession& session, const std::string& name, std::string& error) {
    std::ifstream in(std::string(STAGEBOOK_BENCH_DIR) + "/scripts/" + name);
    if (!in) {
        error = "no script " + name;
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::string command = Unicode::Trim(line);
        if (command.empty() || command[0] == '#') continue;
        if (!session.Run(command, error)) return false;
    }
    return true;
}

}  // namespace sb::bench
