/*
 * Gives access to one installed speech backend and, in builds with espeak-ng, supplies one.
 * OpenSystemVoices starts the library and hands back an object that the caller owns and passes to
 * Install itself; destroying that object shuts the library down. The installed pointer owns
 * nothing, so remove it with Install(nullptr) before the backend goes away.
 */
#include "platform/services/speech.h"

#include <set>

#include "platform/core/log.h"

#ifdef STAGEBOOK_HAVE_ESPEAK
#include <espeak-ng/speak_lib.h>
#endif

namespace sb {
namespace {

Speech* installed = nullptr;

#ifdef STAGEBOOK_HAVE_ESPEAK
class EspeakSpeech : public Speech {
  public:
    bool Speak(const std::string& text, const std::string& languageCode) override {
        // The voice is switched only when the language changes. voice_ is updated after success
        // alone, so a failed switch leaves it naming the last voice that was set.
        if (languageCode != voice_) {
            if (espeak_SetVoiceByName(languageCode.c_str()) != EE_OK) {
                // Said once per language, not once per line.
                if (missing_.insert(languageCode).second)
                    Log::Write("Speech: espeak-ng has no voice for \"" + languageCode + "\"");
                return false;
            }
            voice_ = languageCode;
        }
        // The size counts the terminating zero, hence the + 1.
        espeak_ERROR e = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                      espeakCHARS_UTF8, nullptr, nullptr);
        if (e != EE_OK) Log::Write("Speech: espeak-ng could not speak a line");
        return e == EE_OK;
    }
    void Stop() override { espeak_Cancel(); }
    ~EspeakSpeech() override { espeak_Terminate(); }

  private:
    std::string voice_;
    std::set<std::string> missing_;
};
#endif

}  // namespace

Speech* Speech::Current() {
    return installed;
}

void Speech::Install(Speech* speech) {
    installed = speech;
}

std::unique_ptr<Speech> Speech::OpenSystemVoices(bool toSoundCard) {
#ifdef STAGEBOOK_HAVE_ESPEAK
    // Asynchronous playback: speaking never holds up a frame.
    if (espeak_Initialize(toSoundCard ? AUDIO_OUTPUT_PLAYBACK : AUDIO_OUTPUT_SYNCHRONOUS, 0,
                          nullptr, 0) < 0) {
        Log::Write("Speech: espeak-ng could not start; self-voicing stays silent");
        return nullptr;
    }
    return std::make_unique<EspeakSpeech>();
#else
    (void)toSoundCard;
    Log::Write("Speech: built without espeak-ng; self-voicing stays silent");
    return nullptr;
#endif
}

}  // namespace sb
