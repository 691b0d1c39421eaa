#include "platform/application.h"

#include "platform/static_state.h"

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
