/*
 * Logs each host call, then throws HostError if the method is marked as failing. Both kinds of
 * call go through record, so a rejected call still shows in the log and in the counts.
 */
#include "platform/services/recording_host_channel.h"

namespace sb {

void RecordingHostChannel::record(const std::string& method, const std::vector<std::string>& args) {
    calls_.push_back({method, args});
    if (failing_.count(method)) throw HostError("host rejected " + method);
}

void RecordingHostChannel::Call(const std::string& method, const std::vector<std::string>& args) {
    record(method, args);
}

bool RecordingHostChannel::CallBool(const std::string& method,
                                    const std::vector<std::string>& args) {
    record(method, args);
    // Looked up with find, since operator[] would add an entry for a method that has no answer.
    auto it = answers_.find(method);
    return it != answers_.end() && it->second;
}

std::vector<std::string> RecordingHostChannel::methods() const {
    std::vector<std::string> out;
    out.reserve(calls_.size());
    for (const auto& c : calls_) out.push_back(c.method);
    return out;
}

std::size_t RecordingHostChannel::CountOf(const std::string& method) const {
    std::size_t n = 0;
    for (const auto& c : calls_) n += c.method == method;
    return n;
}

}  // namespace sb
