#include "platform/core/application.h"

#include <csignal>

#include "platform/core/static_state.h"
#include "platform/storage/settings_store.h"

namespace sb {
namespace {

bool quitRequested = false;
volatile std::sig_atomic_t endSignal = 0;
const bool registered = StaticState::Register([] {
    quitRequested = false;
    endSignal = 0;
});

extern "C" void onEndSignal(int signal) {
    endSignal = signal;
}

}  // namespace

void Application::Quit() {
    (void)registered;
    quitRequested = true;
}

bool Application::QuitRequested() {
    return quitRequested || endSignal != 0;
}

void Application::ClearQuitRequest() {
    quitRequested = false;
}

bool Application::Pause() {
    return SettingsStore::Current().Flush();
}

void Application::CatchEndSignals() {
    struct sigaction action {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a terminal player waiting for a line gets its read back and ends.
    action.sa_flags = SA_RESETHAND;
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaction(s, &action, nullptr);
}

int Application::EndSignal() {
    return endSignal;
}

}  // namespace sb
