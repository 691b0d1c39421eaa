// The game in the browser: the page (page/index.html) downloads the data, mounts the save
// folder from IndexedDB and starts this program with what it found; the browser then calls
// one frame at a time. The game is the desktop's: the same session, the SDL window (on the
// page's canvas) and the SDL_mixer audio, whose sounds are made between frames here.
//
// Arguments from the page:
//   --save owned     the save folder is this tab's: flushes are written back to IndexedDB
//   --save shared    another tab owns it: it is read, and nothing is written back
//   --save none      the browser refused storage: progress lives in memory
//   --script TEXT    headless script commands, one a line, played as `stagebook shot` plays
//                    them (the transcript goes to the console); the page then holds its frame
//   --size WxH       the size of the window at the start
//   --stats on       keep frame times; a script's end prints the figures of `play --stats`
#include <emscripten.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/play_session.h"
#include "frontend/sdl/frontend.h"
#include "frontend/sdl/mixer_backend.h"
#include "frontend/web/indexed_db_store.h"
#include "frontend/web/web_host.h"
#include "platform/core/application.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene_object.h"
#include "platform/text/unicode.h"

namespace sb::web {
namespace {

constexpr const char* kSaveFolder = "/save";
// What sound making and picture rasterising may take of a frame, in seconds.
constexpr double kSoundBudget = 0.004;
constexpr double kPictureBudget = 0.006;

// clang-format off
EM_JS(void, jsLog, (int warning, const char* line), {
    const text = UTF8ToString(line);
    if (warning) console.warn(text); else console.log(text);
});
EM_JS(void, jsFirstFrame, (), {
    if (Module.stagebookFirstFrame) Module.stagebookFirstFrame();
});
EM_JS(void, jsScriptDone, (int failed), {
    if (Module.stagebookScriptDone) Module.stagebookScriptDone(failed);
});
// clang-format on

struct App {
    std::string saveMode = "owned";
    std::vector<std::string> script;
    bool scripted = false;
    std::size_t next = 0;
    bool warmedUp = false;
    bool scriptOver = false;
    bool stats = false;
    int width = 540, height = 960;

    WebBrowser browser;
    std::unique_ptr<WebSpeech> speech;
    std::unique_ptr<IndexedDbStore> store;
    std::unique_ptr<sdl::MixerBackend> mixer;
    std::unique_ptr<PlaySession> session;
    std::unique_ptr<sdl::Window> view;
    double last = 0;
    // With --stats: the whole of each call of the page's frame (the frame, then picture and
    // sound making), and the longest picture and sound steps.
    std::vector<float> pageFrameMs;
    double pictureMaxMs = 0;
    double soundMaxMs = 0;
};

App* app = nullptr;

void readArguments(App& a, int argc, char** argv) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--save") {
            a.saveMode = value;
        } else if (key == "--script") {
            a.scripted = true;
            std::istringstream lines(value);
            std::string line;
            while (std::getline(lines, line)) {
                std::string command = Unicode::Trim(line);
                if (!command.empty() && command[0] != '#') a.script.push_back(command);
            }
        } else if (key == "--stats") {
            a.stats = value == "on";
        } else if (key == "--size") {
            int w = 0, h = 0;
            if (std::sscanf(value.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
                a.width = w;
                a.height = h;
            }
        }
    }
}

// The script is over: the frame drawn last showed the step before the last one, since a
// frame is drawn before its end-of-frame work. One more frame of no time draws what the last
// step left, as `stagebook shot` draws it; then the page holds it.
void endScript(App& a, bool failed) {
    a.scriptOver = true;
    // Every picture the scene asked for is drawn first, as the headless shot waits for them.
    while (a.view->Pump(1.0)) {
    }
    a.view->Frame(0);
    if (!failed) std::printf("script: done\n");
    if (a.stats) std::printf("%s", a.view->Stats().Report().c_str());
    std::fflush(stdout);
    jsScriptDone(failed ? 1 : 0);
}

// One command of the script, its frames drawn as they are stepped; the transcript is the
// one `stagebook play --script` prints.
void runScriptCommand(App& a) {
    const std::string& command = a.script[a.next++];
    std::string error;
    if (!a.session->Run(command, error)) {
        std::printf("script: command %zu (%s): %s\n", a.next, command.c_str(), error.c_str());
        endScript(a, true);
        return;
    }
    std::printf("> %s\n%s%s", command.c_str(), a.session->output().c_str(),
                a.session->Describe().c_str());
    if (a.next == a.script.size()) endScript(a, false);
}

void frame() {
    App& a = *app;
    const double now = emscripten_get_now();
    double dt = a.last > 0 ? (now - a.last) / 1000.0 : 0;
    a.last = now;
    // A tab in the background gets no frames: the story must not jump ahead when it is back.
    dt = std::clamp(dt, 0.0, 0.1);
    if (a.scripted) {
        // A script plays on the game's fixed step, as headless play does; once it is over the
        // page holds what it shows.
        if (!a.warmedUp) {
            a.warmedUp = true;
            a.session->Wait(0.5);
            std::printf("%s", a.session->Describe().c_str());
        } else if (!a.scriptOver && a.next < a.script.size()) {
            runScriptCommand(a);
        } else if (!a.scriptOver) {
            endScript(a, false);
        }
    } else {
        a.view->Frame(dt);
    }
    const double pictures = emscripten_get_now();
    a.view->Pump(kPictureBudget);
    const double sounds = emscripten_get_now();
    if (a.mixer) a.mixer->Pump(kSoundBudget);
    if (a.stats) {
        const double end = emscripten_get_now();
        a.pictureMaxMs = std::max(a.pictureMaxMs, sounds - pictures);
        a.soundMaxMs = std::max(a.soundMaxMs, end - sounds);
        a.pageFrameMs.push_back(static_cast<float>(end - now));
    }
}

}  // namespace
}  // namespace sb::web

extern "C" {

// The back gesture of the browser, caught by the page: the game's back key.
EMSCRIPTEN_KEEPALIVE void stagebook_back() {
    if (sb::web::app && sb::web::app->session) sb::web::app->session->engine().input().QueueBack();
}

// The page is hidden or closed: everything not yet saved is saved now (and written back to
// IndexedDB), since no frame may follow.
EMSCRIPTEN_KEEPALIVE void stagebook_page_hidden() {
    if (sb::web::app && sb::web::app->session) sb::Application::Pause();
}

// For tests of the page: what the player sees now, in the words of a headless script.
EMSCRIPTEN_KEEPALIVE const char* stagebook_describe() {
    static std::string text;
    text = sb::web::app && sb::web::app->session ? sb::web::app->session->Describe() : "";
    return text.c_str();
}

// For tests of the page: where the control a script calls `call` is, as "x,y" in the
// scene's pixels from the top left, or "" when none shows. The test taps there as a player.
EMSCRIPTEN_KEEPALIVE const char* stagebook_control(const char* call) {
    static std::string text;
    text.clear();
    if (!sb::web::app || !sb::web::app->session) return text.c_str();
    sb::PlaySession& session = *sb::web::app->session;
    const float height = session.engine().screenSize().y;
    for (const sb::PlaySession::Control& c : session.VisibleControls())
        if (c.call == call || c.name == call) {
            const sb::Vec3 p = c.object->position();
            text = std::to_string(p.x) + "," + std::to_string(height - p.y);
            break;
        }
    return text.c_str();
}

// For tests of the page: the size the scene is laid out for, as "WxH" in the scene's pixels
// (the desktop window's layout for a canvas of this many pixels), or "" before the game runs.
EMSCRIPTEN_KEEPALIVE const char* stagebook_layout() {
    static std::string text;
    text.clear();
    if (!sb::web::app || !sb::web::app->session) return text.c_str();
    const sb::Vec2 size = sb::web::app->session->engine().screenSize();
    text =
        std::to_string(static_cast<int>(size.x)) + "x" + std::to_string(static_cast<int>(size.y));
    return text.c_str();
}

// The frame figures of `play --stats`, on the console (with --stats on).
EMSCRIPTEN_KEEPALIVE void stagebook_stats() {
    if (!sb::web::app || !sb::web::app->view) return;
    sb::web::App& a = *sb::web::app;
    std::printf("%s", a.view->Stats().Report().c_str());
    std::vector<float> ms = a.pageFrameMs;
    std::sort(ms.begin(), ms.end());
    if (!ms.empty())
        std::printf(
            "page frames (frame, pictures, sounds): %zu, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
            ms.size(), ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)],
            ms.back());
    std::printf("picture making between frames: longest step %.2f ms\n", a.pictureMaxMs);
    std::printf("sound making between frames: longest step %.2f ms\n", a.soundMaxMs);
    std::fflush(stdout);
}

// The page could not write the save back (quota, storage taken away): the game plays on.
EMSCRIPTEN_KEEPALIVE void stagebook_storage_refused() {
    sb::Log::Warn(
        "Saves: the browser refused to keep the progress; the game plays on without saving");
}

}  // extern "C"

int main(int argc, char** argv) {
    using namespace sb;
    using namespace sb::web;
    app = new App();
    App& a = *app;
    readArguments(a, argc, argv);
    Log::AddLevelSink([](Log::Level level, std::string_view line) {
        const std::string text(line);
        jsLog(level == Log::Level::Warning ? 1 : 0, text.c_str());
    });
    Browser::Install(&a.browser);
    if (WebSpeech::Available()) {
        a.speech = std::make_unique<WebSpeech>();
        Speech::Install(a.speech.get());
    }

    PlaySession::Options po;
    po.contentDir = "/content";
    po.generatedDir = "/generated";
    po.makeHost = [](Engine& engine) { return std::make_unique<WebHost>(engine); };
    if (a.saveMode != "none") {
        a.store = std::make_unique<IndexedDbStore>(std::string(kSaveFolder) + "/progress.db",
                                                   a.saveMode == "owned");
        po.store = a.store.get();
        po.saveDir = kSaveFolder;
    }
    if (a.saveMode == "shared")
        Log::Warn("Saves: another tab plays on this save; this tab plays without saving");
    if (a.scripted) {
        // As `stagebook shot --script` plays: the main scene, a clock that only scripts move,
        // and the same random picks.
        Random::Seed(1);
        po.manualClock = true;
        po.startOnLoadingScreen = false;
        po.warmUpSeconds = 0;
    } else {
        // The device opens after the first frame; the browser lets it sound from the
        // first tap on.
        a.mixer = std::make_unique<sdl::MixerBackend>(false, false);
        po.audio = a.mixer.get();
        po.manualClock = false;
        po.startOnLoadingScreen = true;
        po.warmUpSeconds = 0;
    }
    a.session = std::make_unique<PlaySession>(po);
    if (!a.session->ok()) {
        Log::Warn("The game could not start: " + a.session->error());
        return 1;
    }
    sdl::WindowOptions wo;
    wo.width = a.width;
    wo.height = a.height;
    wo.keepFrameTimes = a.stats;
    wo.afterFirstFrame = [] {
        jsFirstFrame();
        if (app->mixer) app->mixer->Open();
    };
    a.view = std::make_unique<sdl::Window>(a.session->engine(), sdl::ContentResolver(), wo);
    if (!a.view->ok()) {
        Log::Warn("The game could not open its canvas");
        return 1;
    }
    if (a.scripted)
        a.session->SetFrameStep([](double dt) {
            app->view->Frame(dt);
            app->view->Pump(kPictureBudget);
        });
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
