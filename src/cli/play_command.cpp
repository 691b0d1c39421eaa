#include "cli/play_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>

#include "app/play_session.h"
#include "app/screen_fit.h"
#include "cli/story_file.h"
#include "frontend/sdl/frontend.h"
#include "frontend/sdl/mixer_backend.h"
#include "menus/main_menu_script.h"
#include "platform/core/application.h"
#include "platform/core/log_file.h"
#include "platform/services/speech.h"
#include "platform/storage/folder_lock.h"
#include "platform/storage/resources.h"
#include "platform/storage/sqlite_settings_store.h"
#include "platform/text/unicode.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"

namespace sb {
namespace {

std::string defaultSaveDir() {
    return SqliteSettingsStore::DefaultPath().parent_path().string();
}

// Runs a script: one command a line; blank lines and lines starting with # are skipped.
// `goOn`, when given, can end the run early (the window it plays in was closed).
int headless(PlaySession& session, const std::string& scriptFile,
             const std::function<bool()>& goOn = {}) {
    std::error_code ec;
    std::ifstream script;
    if (std::filesystem::is_regular_file(scriptFile, ec)) script.open(scriptFile);
    if (!script.is_open() || !script) {
        std::fprintf(stderr, "stagebook play: cannot read the script %s\n", scriptFile.c_str());
        return 2;
    }
    std::printf("%s", session.Describe().c_str());
    std::string line;
    int number = 0;
    while ((!goOn || goOn()) && !Application::QuitRequested() && std::getline(script, line)) {
        ++number;
        std::string command = Unicode::Trim(line);
        if (command.empty() || command[0] == '#') continue;
        std::string error;
        if (!session.Run(command, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", scriptFile.c_str(), number, error.c_str());
            return 1;
        }
        std::printf("> %s\n%s%s", command.c_str(), session.output().c_str(),
                    session.Describe().c_str());
    }
    return 0;
}

// Steps on until the screen is still: the text has typed out and no scene change or
// chapter start is under way, an ad included (some twenty seconds at most).
void settle(PlaySession& session) {
    std::string last;
    int stable = 0;
    for (int i = 0; i < 250 && stable < 12; ++i) {
        session.Wait(0.1);
        // An ad counts its seconds down: it is for the player to close, not to wait out.
        if (session.ScreenName().rfind("ad:", 0) == 0) return;
        PassagScript* node = ChapterScript::currentPassage;
        bool busy = MainMenuScript::showingAd || (node && node->animateText);
        std::string now = session.Describe();
        stable = (!busy && now == last) ? stable + 1 : 0;
        last = now;
    }
}

// The screen, then what Enter alone does on it.
std::string screenWithEnter(const PlaySession& session) {
    return session.Describe() + "Enter: " + session.Enter().meaning + "\n";
}

int terminal(PlaySession& session) {
    std::printf(
        "stagebook in the terminal. Enter: what the line under the screen says (continue,\n"
        "play, go on...). A digit: that option. Or a command:\n"
        "tap, tap-top, option N, press NAME, back, close-ad, wait SECONDS, advance N,\n"
        "set NAME VALUE, history, quit.\n\n%s",
        screenWithEnter(session).c_str());
    std::string line;
    // The loop ends at the end of input (the terminal closed, or Ctrl-D) and at a signal to
    // end; the session saves as it closes.
    while (!Application::QuitRequested() &&
           (std::printf("> "), std::fflush(stdout), std::getline(std::cin, line))) {
        std::string command = Unicode::Trim(line);
        if (command == "quit" || command == "exit") break;
        if (command.empty()) command = session.Enter().command;
        if (command.size() == 1 && command[0] >= '1' && command[0] <= '3')
            command = "option " + command;
        std::string error;
        if (!session.Run(command, error)) {
            std::printf("%s\n", error.c_str());
            continue;
        }
        std::string answer = session.output();
        settle(session);
        std::printf("%s%s", answer.c_str(), screenWithEnter(session).c_str());
    }
    return 0;
}

// The texture budget in bytes from --texture-budget MIB; false for a value that is not a
// whole number of MiB from 8 to 4096.
bool textureBudget(const Options& o, std::size_t& bytes) {
    bytes = sdl::TextureCache::kDefaultBudget;
    if (!o.has("--texture-budget")) return true;
    const std::string v = o.get("--texture-budget");
    char* end = nullptr;
    long mib = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || mib < 8 || mib > 4096) return false;
    bytes = static_cast<std::size_t>(mib) << 20;
    return true;
}

// A run a signal ended exits as one the signal ended, once its progress is saved.
int endCode(int code) {
    const int signal = Application::EndSignal();
    if (!signal) return code;
    const bool saved = Application::Pause();
    std::fprintf(stderr, "stagebook play: ended by signal %d (%s)%s\n", signal, strsignal(signal),
                 saved ? "" : "; the progress could not be saved");
    return 128 + signal;
}

}  // namespace

int RunPlay(const Options& o, const std::string& contentDir, const std::string& generatedDir) {
    // Ended by the system or the terminal, the game closes as a closed window does, saving
    // on its way out.
    Application::CatchEndSignals();
    int code = 0;
    std::unique_ptr<StoryFile> story = StoryFileFromOptions(o, "play", code);
    if (code) return code;
    if (o.has("--story") && !story && !o.has("--stories")) {
        std::fprintf(stderr,
                     "stagebook play: --story picks a story of a STORY file or of --stories DIR\n");
        return 2;
    }
    PlaySession::Options po;
    po.contentDir = contentDir;
    // A story file is played alone, as chapter 1: the bundled chapters stay out of it.
    po.generatedDir = story ? "" : generatedDir;
    po.storiesDir = story ? story->dataDir() : o.get("--stories");
    po.story = o.get("--story");
    po.storyFileAlone = story != nullptr;
    const bool headlessOnly = o.has("--headless");
    const bool scripted = o.has("--script");
    // A script or a story file without --save plays on a store in memory, never on the
    // player's own.
    po.saveDir = o.has("--save") ? o.get("--save") : (scripted || story) ? "" : defaultSaveDir();
    if (headlessOnly && !scripted) {
        std::fprintf(stderr, "stagebook play: --headless needs --script FILE\n");
        return 2;
    }
    sdl::WindowOptions wo;
    wo.keepFrameTimes = o.has("--stats");
    if (o.has("--size") && !ParseSize(o.get("--size"), wo.width, wo.height)) {
        std::fprintf(stderr, "stagebook play: --size needs WIDTHxHEIGHT, each from 64 to 8192\n");
        return 2;
    }
    if (!textureBudget(o, wo.textureBudget)) {
        std::fprintf(stderr,
                     "stagebook play: --texture-budget needs a number of MiB from 8 to 4096\n");
        return 2;
    }
    std::error_code ec;
    if (o.has("--script") && !std::filesystem::is_regular_file(o.get("--script"), ec)) {
        std::fprintf(stderr, "stagebook play: cannot read the script %s\n",
                     o.get("--script").c_str());
        return 2;
    }
    if (o.has("--stories") && !std::filesystem::is_directory(o.get("--stories"), ec)) {
        std::fprintf(stderr, "stagebook play: the stories folder %s is not a folder\n",
                     o.get("--stories").c_str());
        return 2;
    }
    // The game keeps its log beside the progress it saves; a session without a save
    // folder leaves no file behind.
    // A second game on the same save leaves the first one's log alone.
    std::unique_ptr<LogFile> logFile;
    if (!po.saveDir.empty()) {
        std::filesystem::create_directories(po.saveDir, ec);
        if (!FolderLock(po.saveDir).busy())
            logFile =
                std::make_unique<LogFile>(std::filesystem::path(po.saveDir) / "stagebook.log");
    }
    // A script plays in the window where there is a display, headless otherwise.
    bool window = !headlessOnly && sdl::DisplayAvailable();
    std::unique_ptr<sdl::MixerBackend> mixer;
    if (window) {
        mixer = std::make_unique<sdl::MixerBackend>(false, false);
        po.audio = mixer.get();
        wo.afterFirstFrame = [&mixer] { mixer->Open(); };
    }
    po.manualClock = scripted;
    // The game opens on its loading screen; scripts begin on the main menu.
    po.startOnLoadingScreen = !scripted;
    // Built for the window's shape from the start; a resize lays it out again.
    if (window) {
        const ScreenFit fit =
            FitScreen({static_cast<float>(wo.width), static_cast<float>(wo.height)});
        po.screenWidth = static_cast<int>(fit.layout.x);
        po.screenHeight = static_cast<int>(fit.layout.y);
    }
    // The window shows the opening frames itself, from the first one.
    const double warmUp = po.warmUpSeconds;
    if (window) po.warmUpSeconds = 0;
    PlaySession session(po);
    if (!session.ok()) {
        std::fprintf(stderr, "stagebook play: %s\n",
                     (story ? story->Explain(session.error()) : session.error()).c_str());
        return 1;
    }
    const bool stats = o.has("--stats");
    if (!window) {
        code = scripted ? headless(session, o.get("--script")) : terminal(session);
        if (stats) {
            sdl::FrameStats s;
            s.peakRssBytes = sdl::PeakRssBytes();
            std::printf("%s", s.Report().c_str());
        }
        return endCode(code);
    }
    sdl::Window view(session.engine(), sdl::ContentResolver(), wo);
    if (!view.ok()) return 1;
    if (scripted) {
        // The script's frames are shown in real time, one every frame step, as a player
        // would see them: what the window costs is measured at the pace it is played.
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        session.SetFrameStep([&view, &last, frequency](double dt) {
            view.Frame(dt);
            const double spent =
                static_cast<double>(SDL_GetPerformanceCounter() - last) / frequency;
            if (spent < dt) SDL_Delay(static_cast<Uint32>((dt - spent) * 1000.0));
            last = SDL_GetPerformanceCounter();
        });
        session.Wait(warmUp);
        code = headless(session, o.get("--script"), [&view] { return !view.closed(); });
        session.SetFrameStep({});
    } else {
        // Self-voicing speaks in the window only: scripts and the terminal stay silent.
        std::unique_ptr<Speech> voices = Speech::OpenSystemVoices();
        Speech::Install(voices.get());
        view.Run();
        Speech::Install(nullptr);
    }
    if (stats) std::printf("%s", view.Stats().Report().c_str());
    return endCode(code);
}

}  // namespace sb
