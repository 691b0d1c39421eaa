#include "cli/play_command.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <fstream>
#include <iostream>
#include <string>

#include "app/play_session.h"
#include "frontend/sdl/frontend.h"
#include "frontend/sdl/mixer_backend.h"
#include "menus/main_menu_script.h"
#include "platform/core/log_file.h"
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
int headless(PlaySession& session, const std::string& scriptFile) {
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
    while (std::getline(script, line)) {
        ++number;
        std::string command = Unicode::Trim(line);
        if (command.empty() || command[0] == '#') continue;
        std::string error;
        if (!session.Run(command, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", scriptFile.c_str(), number, error.c_str());
            return 1;
        }
        std::printf("> %s\n%s", command.c_str(), session.Describe().c_str());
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
        PassagScript* node = ChapterScript::currentPassage;
        bool busy = MainMenuScript::showingAd || (node && node->animateText);
        std::string now = session.Describe();
        stable = (!busy && now == last) ? stable + 1 : 0;
        last = now;
    }
}

int terminal(PlaySession& session) {
    std::printf("stagebook in the terminal. Enter: tap. A digit: that option. Or a command:\n"
                "tap, tap-top, option N, press NAME, back, wait SECONDS, quit.\n\n%s",
                session.Describe().c_str());
    std::string line;
    while (std::printf("> "), std::fflush(stdout), std::getline(std::cin, line)) {
        std::string command = Unicode::Trim(line);
        if (command == "quit" || command == "exit") break;
        if (command.empty()) command = "tap";
        if (command.size() == 1 && command[0] >= '1' && command[0] <= '3') command = "option " + command;
        std::string error;
        if (!session.Run(command, error)) {
            std::printf("%s\n", error.c_str());
            continue;
        }
        settle(session);
        std::printf("%s", session.Describe().c_str());
    }
    return 0;
}

}  // namespace

int RunPlay(const Options& o, const std::string& contentDir, const std::string& generatedDir) {
    PlaySession::Options po;
    po.contentDir = contentDir;
    po.generatedDir = generatedDir;
    po.storiesDir = o.get("--stories");
    const bool scripted = o.has("--headless");
    // A script without --save plays on a store in memory, never on the player's own.
    po.saveDir = o.has("--save") ? o.get("--save") : scripted ? "" : defaultSaveDir();
    if (scripted && !o.has("--script")) {
        std::fprintf(stderr, "stagebook play: --headless needs --script FILE\n");
        return 2;
    }
    std::error_code ec;
    if (o.has("--script") && !std::filesystem::is_regular_file(o.get("--script"), ec)) {
        std::fprintf(stderr, "stagebook play: cannot read the script %s\n", o.get("--script").c_str());
        return 2;
    }
    if (o.has("--stories") && !std::filesystem::is_directory(o.get("--stories"), ec)) {
        std::fprintf(stderr, "stagebook play: the stories folder %s is not a folder\n",
                     o.get("--stories").c_str());
        return 2;
    }
    // The game keeps its log beside the progress it saves; a session without a save
    // folder leaves no file behind.
    std::unique_ptr<LogFile> logFile;
    if (!po.saveDir.empty()) {
        std::filesystem::create_directories(po.saveDir, ec);
        logFile = std::make_unique<LogFile>(std::filesystem::path(po.saveDir) / "stagebook.log");
    }
    bool window = !scripted && sdl::DisplayAvailable();
    std::unique_ptr<sdl::MixerBackend> mixer;
    if (window) {
        mixer = std::make_unique<sdl::MixerBackend>();
        po.audio = mixer.get();
    }
    po.manualClock = scripted;
    // The game opens on its loading screen; scripts begin on the main menu.
    po.startOnLoadingScreen = !scripted;
    PlaySession session(po);
    if (!session.ok()) {
        std::fprintf(stderr, "stagebook play: %s\n", session.error().c_str());
        return 1;
    }
    if (scripted) return headless(session, o.get("--script"));
    if (!window) return terminal(session);
    return sdl::RunWindow(session.engine(), sdl::ContentResolver(), {});
}

}  // namespace sb
