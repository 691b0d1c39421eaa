// The stagebook command: plays the game, takes screenshots, and runs the authors' tools.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "platform/folder_resources.h"
#include "cli/content_root.h"
#include "frontend/sdl/frontend.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/resources.h"
#include "platform/static_state.h"

namespace {

const char* kUsage =
    "usage: stagebook [play] [--content DIR]\n"
    "       stagebook shot --demo --out FILE.png [--size WxH] [--content DIR]\n"
    "\n"
    "  play   plays in a window where there is a display, in the terminal otherwise\n"
    "  shot   draws a scene headless and writes it as a PNG picture\n";

struct Args {
    std::string command = "play";
    std::string content;
    std::string out;
    bool demo = false;
    int width = 1080, height = 1920;
};

bool parseSize(const std::string& s, int& w, int& h) {
    int a = 0, b = 0;
    char x = 0;
    if (std::sscanf(s.c_str(), "%d%c%d", &a, &x, &b) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    w = a;
    h = b;
    return true;
}

// Returns an error message, or "" when the arguments are fine.
std::string parse(int argc, char** argv, Args& a) {
    int i = 1;
    if (i < argc && argv[i][0] != '-') a.command = argv[i++];
    for (; i < argc; ++i) {
        std::string opt = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (opt == "--content") {
            if (!value(a.content)) return "--content needs a folder";
        } else if (opt == "--out") {
            if (!value(a.out)) return "--out needs a file name";
        } else if (opt == "--demo") {
            a.demo = true;
        } else if (opt == "--size") {
            std::string s;
            if (!value(s) || !parseSize(s, a.width, a.height)) return "--size needs WIDTHxHEIGHT";
        } else if (opt == "--help" || opt == "-h") {
            a.command = "help";
        } else {
            return "unknown option " + opt;
        }
    }
    return "";
}

int shot(const Args& a) {
    if (!a.demo) {
        std::fprintf(stderr, "stagebook shot: say what to draw (--demo)\n%s", kUsage);
        return 2;
    }
    if (a.out.empty()) {
        std::fprintf(stderr, "stagebook shot: --out FILE.png is required\n");
        return 2;
    }
    sb::Engine engine;
    engine.SetScreenSize({static_cast<float>(a.width), static_cast<float>(a.height)});
    engine.RegisterScene("demo", sb::BuildDemoScene);
    engine.LoadScene("demo");
    engine.Step(1.0 / 60);
    auto resolve = [](const std::string& p) { return sb::Resources::Current()->ResolveFile(p); };
    if (!sb::sdl::SaveScreenshot(engine, a.out, resolve)) return 1;
    std::printf("wrote %s\n", a.out.c_str());
    return 0;
}

int play(const Args&) {
    sb::Engine engine;
    engine.RegisterScene("demo", sb::BuildDemoScene);
    engine.LoadScene("demo");
    auto resolve = [](const std::string& p) { return sb::Resources::Current()->ResolveFile(p); };
    if (sb::sdl::DisplayAvailable()) {
        sb::sdl::WindowOptions options;
        options.title = "stagebook";
        return sb::sdl::RunWindow(engine, resolve, options);
    }
    std::printf("No display: the demo scene shows a Boston background, Emma, and a text box\n"
                "with \"Welcome to Boston, Emma!\" in English, Russian and Arabic.\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Args args;
    std::string error = parse(argc, argv, args);
    if (!error.empty()) {
        std::fprintf(stderr, "stagebook: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (args.command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    sb::StaticState::ResetAll();
    sb::Log::SetEchoToStderr(std::getenv("STAGEBOOK_LOG") != nullptr || args.command != "play");
    sb::FolderResources resources(sb::FindContentRoot(args.content, argv[0]));
    sb::Resources::Install(&resources);
    TTF_Init();
    int code = 2;
    if (args.command == "play") {
        code = play(args);
    } else if (args.command == "shot") {
        code = shot(args);
    } else {
        std::fprintf(stderr, "stagebook: unknown command %s\n%s", args.command.c_str(), kUsage);
    }
    sb::Resources::Install(nullptr);
    TTF_Quit();
    SDL_Quit();
    return code;
}
