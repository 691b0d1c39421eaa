// platform/services: the outside world. The system browser and the host channel, each with
// the recording double tests use.
//
// The raw channel to the phone's host application: the game calls host methods by name
// with text arguments, and the host calls game operations back by object and operation
// name with one text. Without a host (the desktop, unless one is installed) Current()
// is null and callers skip their host requests.
//
// Callbacks may be posted from any thread; the frame loop takes them on the main thread
// between frames and delivers them in the order they were posted.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace sb {

// A call the host rejected. It goes up to the caller, whose remaining steps are skipped.
class HostError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct HostCallback {
    std::string objectName;
    std::string operationName;
    std::string text;
    bool operator==(const HostCallback&) const = default;
};

class HostChannel {
  public:
    virtual ~HostChannel() = default;

    // Null when no host is installed.
    static HostChannel* Current();
    // Installs a host the caller keeps alive; nullptr removes it.
    static void Install(HostChannel* host);

    // Both may throw HostError.
    virtual void Call(const std::string& method, const std::vector<std::string>& args) = 0;
    virtual bool CallBool(const std::string& method, const std::vector<std::string>& args) = 0;

    // Queues a callback from the host. Thread-safe.
    static void PostCallback(std::string objectName, std::string operationName, std::string text);
    // Returns the queued callbacks, oldest first, and empties the queue. Thread-safe.
    static std::vector<HostCallback> TakeCallbacks();
};

}  // namespace sb
