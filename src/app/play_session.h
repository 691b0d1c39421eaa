// One run of the game without a window: the real game (from the loading screen, or
// straight in the main scene) on a fixed frame step, with the desktop host, a progress
// store in a folder of the caller's and a clock the caller can move on. Commands come one at a
// time, as a player would act; after each, the session can say what the player sees. Headless
// scripted play, the terminal player and the scene tests all drive the game through it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sb {

class AudioBackend;
class DesktopHost;
class Engine;
class SceneObject;
class SettingsStore;

class PlaySession {
  public:
    struct Options {
        std::string contentDir;          // the game's content folder
        std::string generatedDir;        // what the build generated (the bundled templates), or ""
        std::string saveDir;             // where the progress store lives ("" keeps it in memory)
        SettingsStore* store = nullptr;  // a store of the caller's instead, kept alive by it
        std::string storiesDir;          // story documents to play instead of the bundled story
        std::string story;               // the story to take from an archive of several, by name
        bool storyFileAlone = false;     // storiesDir holds one story file, played on its own
        double frameStep = 1.0 / 60;
        // A clock that only moves with advance-clock (scripts and tests); otherwise the
        // system clock.
        bool manualClock = true;
        // Where sound goes; null keeps it silent.
        AudioBackend* audio = nullptr;
        // Open on the loading screen, as the game does; press Continue and wait to reach
        // the main scene. Off, the session starts in the main scene (most tests want that).
        bool startOnLoadingScreen = false;
        // Frames stepped before the first command, so that the opening scene has settled. A
        // window that shows the opening itself wants none.
        double warmUpSeconds = 0.5;
        // The desktop host serves a native ad of its own once asked for one; off, it has
        // none and the menus' slots show cross-promotions.
        bool serveNativeAds = false;
        // Makes the host the game talks to; unset, the desktop host. A frontend whose platform
        // does some requests itself (the browser's vibration) hands a host of its own.
        std::function<std::unique_ptr<DesktopHost>(Engine&)> makeHost;
        // The screen in pixels, portrait; phones differ, and the layout must hold on each.
        int screenWidth = 1080, screenHeight = 1920;
    };

    explicit PlaySession(const Options& options);
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    // False, with `error` saying why, when the session could not start (no content, a
    // story document that does not import, an unusable save folder).
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Runs one command: tap, tap-top, option N, press NAME, back, close-ad (the
    // interstitial's close control when one shows, nothing otherwise), slide NAME STEP (a
    // slider's knob dragged to a step), scroll LINES (the wheel or the keys; positive
    // towards the top), wait SECONDS,
    // advance-clock HOURS, go PASSAGE (jumps to a passage of the chapter being played,
    // for authors), advance N (up to N times: tap on, or pick the first option, waiting
    // out scene changes and ads; it stops at the chapter's end, or at a change room, which
    // it confirms), set NAME VALUE (a reading setting; set alone lists them all), or
    // history (the lines the chapter has shown). False, with `error` set, for an unknown
    // command, control or setting.
    bool Run(const std::string& command, std::string& error);
    // What the last command answered in words beyond the screen (advance: where it
    // stopped; history; set), or "".
    const std::string& output() const { return output_; }
    // What the player sees now, a few lines of text.
    std::string Describe() const;
    // What a player would call the screen: "home", "chapters", "story", "change room",
    // "shop", "ad: interstitial (closes in 4 s)", "loading (45%)" and so on.
    std::string ScreenName() const;

    // What Enter alone does in the terminal on the screen that shows now: the command it
    // stands for ("press Continue" on the loading screen, "press PlayButton" at home, "tap"
    // in the story...) and, in a word or two, what that does for the player.
    struct EnterKey {
        std::string command, meaning;
    };
    EnterKey Enter() const;

    // Steps the frame loop for this long.
    void Wait(double seconds);
    // How one frame is stepped: by default the engine alone. A window drawing a script's
    // play sets its own, so that every frame of the script is shown.
    void SetFrameStep(std::function<void(double)> step);
    Engine& engine();

    // The visible controls a player could press, by object name and label, and the name a
    // script calls each by (`call`, which press accepts and which does not change while the
    // control shows).
    struct Control {
        std::string name, label;
        SceneObject* object;
        std::string call;
    };
    std::vector<Control> VisibleControls() const;

  private:
    bool advance(int limit, std::string& error);
    struct State;
    std::unique_ptr<State> s_;
    std::string error_;
    std::string output_;
};

}  // namespace sb
