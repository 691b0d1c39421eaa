// Runs the stagebook command as a user runs it, for tests of its command line.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace sb::testing {

struct CommandRun {
    int code;            // the exit code, -1 when it did not exit normally
    std::string output;  // standard output and standard error together
};

// `args` is appended to the program's path as a shell would read it. With `seconds`, a
// run still going after that long is ended (and does not exit normally).
inline CommandRun RunStagebook(const std::string& args, int seconds = 0) {
    std::string cmd = (seconds > 0 ? "timeout -s KILL " + std::to_string(seconds) + " " : "") +
                      std::string("'") + STAGEBOOK_BINARY + "' " + args + " 2>&1";
    CommandRun r{-1, ""};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace sb::testing
