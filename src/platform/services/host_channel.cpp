/*
 * Holds the current host pointer and a mutex-guarded queue of callbacks. PostCallback appends
 * under the lock; TakeCallbacks swaps the whole queue out under it, so a callback posted while a
 * batch is being handled lands in the next one. The lock covers the queue, not the installed
 * pointer.
 */
#include "platform/services/host_channel.h"

#include <mutex>

#include "platform/core/static_state.h"

namespace sb {
namespace {

HostChannel*& installed() {
    static HostChannel* host = nullptr;
    return host;
}

struct CallbackQueue {
    std::mutex mutex;
    std::vector<HostCallback> items;
};

CallbackQueue& queue() {
    static CallbackQueue q;
    return q;
}

const bool registered = StaticState::Register([] {
    HostChannel::Install(nullptr);
    // Ignoring the returned list discards callbacks left over from before the reset.
    HostChannel::TakeCallbacks();
});

}  // namespace

HostChannel* HostChannel::Current() {
    (void)registered;
    return installed();
}

void HostChannel::Install(HostChannel* host) {
    installed() = host;
}

void HostChannel::PostCallback(std::string objectName, std::string operationName,
                               std::string text) {
    CallbackQueue& q = queue();
    std::lock_guard lock(q.mutex);
    q.items.push_back({std::move(objectName), std::move(operationName), std::move(text)});
}

std::vector<HostCallback> HostChannel::TakeCallbacks() {
    CallbackQueue& q = queue();
    std::vector<HostCallback> taken;
    std::lock_guard lock(q.mutex);
    taken.swap(q.items);
    return taken;
}

}  // namespace sb
