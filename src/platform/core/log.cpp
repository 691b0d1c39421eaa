#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace sb {
namespace {

struct Sinks {
    std::vector<std::pair<int, Log::LevelSink>> list;
    int next = 1;
    Log::Echo echo = Log::Echo::None;
};

Sinks& sinks() {
    static Sinks s;
    return s;
}

void write(Log::Level level, std::string_view line) {
    Sinks& s = sinks();
    if (s.echo == Log::Echo::All || (s.echo == Log::Echo::Warnings && level == Log::Level::Warning))
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    // A sink may add or remove sinks while it runs; iterate over a copy.
    auto copy = s.list;
    for (auto& [id, sink] : copy) {
        try {
            sink(level, line);
        } catch (...) {
        }
    }
}

}  // namespace

void Log::Write(std::string_view line) {
    write(Level::Diagnostic, line);
}

void Log::Warn(std::string_view line) {
    write(Level::Warning, line);
}

int Log::AddSink(Sink sink) {
    return AddLevelSink([sink = std::move(sink)](Level, std::string_view line) { sink(line); });
}

int Log::AddLevelSink(LevelSink sink) {
    Sinks& s = sinks();
    int id = s.next++;
    s.list.emplace_back(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& l = sinks().list;
    l.erase(std::remove_if(l.begin(), l.end(), [id](auto& p) { return p.first == id; }), l.end());
}

void Log::SetEchoToStderr(Echo echo) { sinks().echo = echo; }

LogCapture::LogCapture() {
    id_ = Log::AddSink([this](std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() { Log::RemoveSink(id_); }

bool LogCapture::Contains(std::string_view line) const {
    return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
}

bool LogCapture::ContainsText(std::string_view fragment) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
}

}  // namespace sb
