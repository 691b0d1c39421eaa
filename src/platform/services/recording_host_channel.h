// A host for tests: records every call (method and arguments, in order), answers CallBool
// from a table (false for methods not in it), and can be told to reject a method, which
// then throws HostError after being recorded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/services/host_channel.h"

namespace sb {

class RecordingHostChannel : public HostChannel {
  public:
    struct RecordedCall {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const RecordedCall&) const = default;
    };

    void Call(const std::string& method, const std::vector<std::string>& args) override;
    bool CallBool(const std::string& method, const std::vector<std::string>& args) override;

    void SetAnswer(const std::string& method, bool answer) { answers_[method] = answer; }
    void FailMethod(const std::string& method) { failing_.insert(method); }
    void StopFailing(const std::string& method) { failing_.erase(method); }

    const std::vector<RecordedCall>& calls() const { return calls_; }
    // The methods called, in order, without their arguments.
    std::vector<std::string> methods() const;
    std::size_t CountOf(const std::string& method) const;
    void Clear() { calls_.clear(); }

  private:
    void record(const std::string& method, const std::vector<std::string>& args);

    std::vector<RecordedCall> calls_;
    std::map<std::string, bool> answers_;
    std::set<std::string> failing_;
};

}  // namespace sb
