// The application as the game sees it: a request to quit, which the app loop reads after
// each frame and acts on.
#pragma once

namespace sb {

class Application {
  public:
    static void Quit();
    static bool QuitRequested();
    static void ClearQuitRequest();
};

}  // namespace sb
