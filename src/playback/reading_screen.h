// The story screen's reading aids: the Skip control, the captions of the sound cues over
// the text box, the history of the lines this chapter has shown, and holding the cues
// while the in-story menu (or any panel) covers the story. One lives on the story screen.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace sb {

class Image;
class ScrollRect;
class Text;

class ReadingScreen : public Component {
  public:
    static ReadingScreen* Instance;

    // Scene data.
    SceneObject* skipButton = nullptr;  // shown while "skip read passages" is on
    Image* skipImage = nullptr;
    SceneObject* captionBox = nullptr;
    Text* captionText = nullptr;
    SceneObject* historyPanel = nullptr;
    ScrollRect* historyView = nullptr;
    Text* historyEmpty = nullptr;
    // The history's scroll bar: a track beside the lines and the thumb that shows where
    // the view is; hidden while every line fits.
    SceneObject* historyBar = nullptr;
    SceneObject* historyThumb = nullptr;
    // Shown at the text box's end corner once a line has typed out and waits for a tap;
    // it bobs gently unless reduced motion is on.
    SceneObject* waitMarker = nullptr;

    ReadingScreen();
    ~ReadingScreen() override;
    // Published when it awakes with its scene, not when built: a scene built only to be
    // compared (a relayout's) never takes the slot.
    void Awake() override;
    void Update() override;
    void OnDisable() override;

    // The in-story menu's History control, and the panel's close control.
    void OpenHistory();
    void CloseHistory();

    // One line of the history as the player reads it.
    struct Line {
        std::string speaker;  // empty for narration
        std::string text;
        bool chosen = false;  // an option the player chose: the heroine's own line
    };
    // The lines this chapter has shown in its current play, oldest first, in the current
    // language, from the live chapter.
    static std::vector<Line> HistoryLines();
    // True while the passage shown has typed out and waits for the player's tap.
    static bool LineWaitsForTap();
    // The catalogue keys of the captions of what sounds now (none while captions are off).
    static std::vector<std::string> CaptionKeys();

  private:
    void showCaptions();
    void showWaitMarker();
    void scrollHistory();
    void fillHistory();
    bool cuesHeld_ = false;
    double markerSince_ = -1;
};

}  // namespace sb
