// The engine log: plain lines, as the game's diagnostics are written.
// Lines go to every installed sink; tests capture them with LogCapture.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

class Log {
public:
    // A warning is a line a player or an author should see: progress not saved, a file
    // not written, a picture missing. Every other line is a diagnostic.
    enum class Level { Diagnostic, Warning };
    using Sink = std::function<void(std::string_view line)>;
    using LevelSink = std::function<void(Level level, std::string_view line)>;

    // Writes one diagnostic line to every sink. Never throws.
    static void Write(std::string_view line);
    // Writes one warning line to every sink. Never throws.
    static void Warn(std::string_view line);

    // Adds a sink and returns its id, for RemoveSink.
    static int AddSink(Sink sink);
    static int AddLevelSink(LevelSink sink);
    static void RemoveSink(int id);

    // Which lines are echoed on standard error: none (the default, for tests and for the
    // game inside another program), warnings (the command line's default), or all.
    enum class Echo { None, Warnings, All };
    static void SetEchoToStderr(Echo echo);
    static void SetEchoToStderr(bool echo) { SetEchoToStderr(echo ? Echo::All : Echo::None); }
};

// Collects every log line written while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool Contains(std::string_view line) const;          // an exact line
    bool ContainsText(std::string_view fragment) const;  // a line holding the fragment
    void Clear() { lines_.clear(); }

private:
    int id_;
    std::vector<std::string> lines_;
};

}  // namespace sb
