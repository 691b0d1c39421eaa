#include "platform/core/application.h"

#include "platform/core/static_state.h"

namespace sb {
namespace {

bool quitRequested = false;
const bool registered = StaticState::Register([] { quitRequested = false; });

}  // namespace

void Application::Quit() {
    (void)registered;
    quitRequested = true;
}

bool Application::QuitRequested() {
    return quitRequested;
}

void Application::ClearQuitRequest() {
    quitRequested = false;
}

}  // namespace sb
