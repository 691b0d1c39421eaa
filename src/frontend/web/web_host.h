// What the game asks of its platform, answered by the browser: the host (the desktop host's
// ad overlays, with vibration through navigator.vibrate and analytics on the console),
// outside links in a new tab, and self-voicing through the browser's speech synthesis.
#pragma once

#include <string>
#include <vector>

#include "app/desktop_host.h"
#include "platform/services/browser.h"
#include "platform/services/speech.h"

namespace sb::web {

// Ads show as the desktop host shows them, over the game in the canvas. Vibration also asks
// the browser (where it can vibrate), and every analytics event is written to the console as
// "analytics: NAME [args]" besides the host's log line.
class WebHost : public DesktopHost {
  public:
    using DesktopHost::DesktopHost;
    void Call(const std::string& method, const std::vector<std::string>& args) override;
    bool CallBool(const std::string& method, const std::vector<std::string>& args) override;

  private:
    void tellBrowser(const std::string& method, const std::vector<std::string>& args);
};

// Opens http, https and mailto addresses in a new tab, cut off from the game's page;
// refuses every other address with a log line, as the desktop does.
class WebBrowser : public Browser {
  public:
    void OpenURL(const std::string& url) override;
};

// The browser's speech synthesis, in the voice of the language where the browser has one.
class WebSpeech : public Speech {
  public:
    // False where the browser has no speech synthesis.
    static bool Available();
    bool Speak(const std::string& text, const std::string& languageCode) override;
    void Stop() override;
};

}  // namespace sb::web
