// How the story reads, from the player's reading settings: how fast text types, how long
// auto-forward waits, the Skip control's state, when the story waits for the player (a
// menu or panel over it), and self-voicing of what a passage shows.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "progress/reading_progress.h"

namespace sb {

class SceneObject;

class PassagScript;

class Reading {
  public:
    // Typing: `glyphs` characters every `frames` frames; instant shows the text at once.
    struct Rate {
        int frames = 2;
        std::size_t glyphs = 1;
        bool instant = false;
    };
    static Rate RateOf(TextSpeed speed);
    // Seconds auto-forward waits once a text is typed: longer texts take longer to read.
    static double AutoForwardWait(std::size_t glyphs);
    // Seconds the Skip control stays on each read passage, so the player sees it pass.
    static constexpr double kSkipStep = 0.1;

    // On while the Skip control moves through read passages; any stop turns it off.
    static bool skipping;
    // The Skip control: on, off again.
    static void ToggleSkip();

    // True while the in-story menu, the history or any panel covers the story: taps do
    // not reach it, and typing, auto-forward, skipping and the cues wait.
    static bool StoryWaits();
    // The panel over the story (a shop, a video panel, the in-story menu, the change room,
    // the history), or null.
    static SceneObject* CoveringPanel();

    // The settings by the names scripts give them: "text-speed fast", "auto on",
    // "text-size 150", "music-volume 40", ... False, with `error` saying what is offered,
    // for an unknown name or value. The change applies at once.
    static bool Set(const std::string& name, const std::string& value, std::string& error);
    // Every setting (or only those a player changed) as "name value", in the order of the
    // Reading page.
    static std::vector<std::string> Describe(bool changedOnly = false);

    // Volumes and the cue pause applied to the audio manager, from the stored settings.
    static void ApplyVolumes();

    // Self-voicing: what the passage shows, in order: speaker, text, then each option. The
    // speech of the passage before is cut first. Nothing when self-voicing is off.
    static void Voice(const PassagScript& node);
    // Text as a voice reads it: Arabic is stored shaped in display order, so it is put
    // back in reading order with its plain letters.
    static std::string Speakable(const std::string& text, bool arabic);
};

}  // namespace sb
