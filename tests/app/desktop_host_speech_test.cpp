// Self-voicing on the desktop: the host hands what the game asks to speak to the voices
// installed, and with none installed only logs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/desktop_host.h"
#include "host/host_bridge.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/services/speech.h"

using namespace sb;

namespace {

class RecordingSpeech : public Speech {
  public:
    bool Speak(const std::string& text, const std::string& languageCode) override {
        said.push_back(languageCode + ":" + text);
        return true;
    }
    void Stop() override { said.push_back("(stop)"); }
    std::vector<std::string> said;
};

TEST(DesktopHostSpeech, SpeaksInTheLanguageAskedAndStopsOnRequest) {
    StaticState::ResetAll();
    Engine engine;
    DesktopHost host(engine);
    HostChannel::Install(&host);
    LogCapture log;

    HostBridge::Speak("Hello", "en");  // no voices: the log line is all
    EXPECT_TRUE(log.ContainsText("Desktop host: Speak(\"Hello\", \"en\")"));

    RecordingSpeech voices;
    Speech::Install(&voices);
    HostBridge::StopSpeaking();
    HostBridge::Speak("Bonjour", "fr");
    HostBridge::Speak("مرحبا", "ar");
    Speech::Install(nullptr);
    EXPECT_EQ(voices.said, (std::vector<std::string>{"(stop)", "fr:Bonjour", "ar:مرحبا"}));
    HostChannel::Install(nullptr);
}

}  // namespace
