// The terminal game ended as a player or the system ends it: the end of input, or a signal
// to end. Whatever the way, the next start finds the resume point of the last change of
// place and every passage shown marked read, with no Home pressed before.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

// Into the first chapter from the loading screen, then a few passages past its changes
// of place, stopping short of the change room (which saves by itself).
constexpr const char* kPlay =
    "wait 5\npress Continue\nwait 1\npress X\nwait 1\npress X\npress Play\npress Play\n"
    "wait 2\npress X\nadvance 9\n";

struct Ended {
    int exitCode = -1;  // -1 when it did not exit by itself
    int signal = 0;     // the signal that ended it without a handler, or 0
    std::string output;
};

// Plays the terminal game on `saveDir`, then ends it: with `signal`, or by closing its
// input when 0.
Ended playThenEnd(const std::string& saveDir, int signal) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return {};
    pid_t child = ::fork();
    if (child == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(in[1]);
        ::close(out[0]);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::execl(STAGEBOOK_BINARY, STAGEBOOK_BINARY, "play", "--save", saveDir.c_str(),
                static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    const std::string play = kPlay;
    if (::write(in[1], play.data(), play.size()) != static_cast<ssize_t>(play.size())) {
        ::kill(child, SIGKILL);
    }
    Ended e;
    // Read until the advance has answered and the game waits for the next line.
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < deadline) {
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        e.output.append(buf, static_cast<std::size_t>(n));
        const auto at = e.output.find("advance: ");
        if (at != std::string::npos && e.output.find("\n> ", at) != std::string::npos) break;
    }
    if (signal) ::kill(child, signal);
    ::close(in[1]);
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        e.output.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status)) e.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) e.signal = WTERMSIG(status);
    return e;
}

std::string stored(const std::string& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value = "(absent)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr);
        sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
    }
    sqlite3_close(db);
    return value;
}

struct Way {
    const char* name;
    int signal;
    int exitCode;
};

class TerminalGameEnds : public ::testing::TestWithParam<Way> {};

TEST_P(TerminalGameEnds, WithTheResumePointAndEveryPassageShownSaved) {
    sb::testing::ScratchFolder save;
    const Ended e = playThenEnd(save.str(), GetParam().signal);
    ASSERT_NE(e.output.find("advance: stopped at"), std::string::npos) << e.output;
    EXPECT_EQ(e.signal, 0) << "killed by the signal instead of closing\n" << e.output;
    EXPECT_EQ(e.exitCode, GetParam().exitCode) << e.output;

    const std::string where = e.output.substr(e.output.find("advance: stopped at '") + 21);
    const std::string last = where.substr(0, where.find('\''));
    const std::string db = (save.path() / "progress.db").string();
    const std::string resume = stored(db, "lastPlayedPassage0");
    EXPECT_NE(resume, "(absent)");
    EXPECT_NE(resume, "Start");
    const std::string read = "\n" + stored(db, "readPassages0") + "\n";
    EXPECT_NE(read.find("\n" + last + "\n"), std::string::npos)
        << "the passage on screen at the end, " << last << ", is not marked read: " << read;
    const std::string history = stored(db, "chapterHistory0");
    EXPECT_EQ(history.substr(history.rfind('\n') + 1), last);
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminalGameEnds,
                         ::testing::Values(Way{"EndOfInput", 0, 0}, Way{"Sigterm", SIGTERM, 143},
                                           Way{"Sigint", SIGINT, 130}, Way{"Sighup", SIGHUP, 129}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
