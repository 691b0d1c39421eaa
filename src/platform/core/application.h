// The application as the game sees it: a request to quit, which the app loop reads after
// each frame and acts on, and the moment the application goes to the background or is
// about to end, when everything not yet saved is saved.
#pragma once

#include <string_view>

namespace sb {

class Application {
  public:
    static void Quit();
    // True once the game asked to quit, or a signal to end (SIGTERM, SIGINT, SIGHUP) came
    // in after CatchEndSignals.
    static bool QuitRequested();
    static void ClearQuitRequest();

    // The application goes to the background or is about to end (the window closes, the
    // phone pauses the app, a signal asks the process to end): the progress store is
    // flushed now, since a paused app may be ended without another word. True when
    // everything was saved. Hosts call it, and a host's callback to kHostObject with
    // kPausedOperation reaches it between frames.
    static bool Pause();
    static constexpr std::string_view kHostObject = "Application";
    static constexpr std::string_view kPausedOperation = "AppPaused";

    // From now on SIGTERM, SIGINT and SIGHUP ask the app loops to end (QuitRequested), so
    // that they close as a closed window does and save on the way out. A second signal
    // ends the process at once. Blocking reads are interrupted rather than resumed.
    static void CatchEndSignals();
    // The signal that asked to end, or 0.
    static int EndSignal();
};

}  // namespace sb
