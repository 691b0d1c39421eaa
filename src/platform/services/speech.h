// Speaking text aloud, for self-voicing: a voice per language where one is installed.
// The desktop host speaks through the installed backend; with none installed (tests,
// headless play) nothing is spoken and nothing is asked of a sound card.
#pragma once

#include <memory>
#include <string>

namespace sb {

class Speech {
  public:
    virtual ~Speech() = default;
    // Queues `text` after what is being spoken, in the voice of `languageCode` ("en",
    // "ar"). False when there is no voice for that language (nothing is spoken).
    virtual bool Speak(const std::string& text, const std::string& languageCode) = 0;
    // Cuts what is being spoken and what waits.
    virtual void Stop() = 0;

    static Speech* Current();  // null when none is installed
    static void Install(Speech* speech);

    // The espeak-ng voices, playing on the default sound device (or, with `toSoundCard`
    // false, synthesised and dropped: checks that need no sound card); null when the
    // build has no espeak-ng or it cannot start (the reason is logged).
    static std::unique_ptr<Speech> OpenSystemVoices(bool toSoundCard = true);
};

}  // namespace sb
