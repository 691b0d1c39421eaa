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
    using Sink = std::function<void(std::string_view line)>;

    // Writes one line to every sink. Never throws.
    static void Write(std::string_view line);

    // Adds a sink and returns its id, for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);

    // Echo lines on standard error (off by default; the command-line tools turn it on).
    static void SetEchoToStderr(bool echo);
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
