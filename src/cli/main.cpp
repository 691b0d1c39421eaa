// The stagebook command: plays the game, takes screenshots, and runs the authors' tools.
#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/demo_scene.h"
#include "app/play_session.h"
#include "app/screen_fit.h"
#include "app/stage_scene.h"
#include "cli/content_root.h"
#include "cli/explore_commands.h"
#include "cli/options.h"
#include "cli/play_command.h"
#include "cli/story_commands.h"
#include "cli/story_file.h"
#include "frontend/sdl/frontend.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/layered_resources.h"
#include "platform/text/unicode.h"
#include "stage/ref_script.h"
#include "story/location_table.h"

namespace {

const char* kUsage =
    "usage: stagebook [play] [--save DIR] [--stories DIR | STORY [--story NAME]] [--size WxH]\n"
    "                 [--stats] [--texture-budget MIB]\n"
    "       stagebook play [--headless] --script FILE [--save DIR] [--stories DIR | STORY\n"
    "                      [--story NAME]] [--size WxH] [--stats]\n"
    "       stagebook shot --demo --out FILE.png [--size WxH]\n"
    "       stagebook shot --script FILE --out FILE.png [--size WxH] [--seed N] [--save DIR]\n"
    "                      [--stories DIR | STORY [--story NAME]]\n"
    "                                      (plays a headless script, then draws)\n"
    "       stagebook shot --stage LOCATION [--chars NAME,NAME] --out FILE.png [--size WxH]\n"
    "       stagebook import --lang CODE|all --data DIR --out DIR [--chapter N] [--story NAME]\n"
    "       stagebook check [--lang CODE|all] --data DIR [--chapter N] [--story NAME]\n"
    "       stagebook check DIR/CODE/CHAPTER<N>.txt ... | DIR ... | STORY ...\n"
    "       stagebook convert STORY OUT.json [--story NAME]\n"
    "       stagebook map [--lang CODE] [--data DIR] --chapter N|all --out FILE.svg|FILE.png\n"
    "       stagebook explore [--lang CODE] [--data DIR] [--json]\n"
    "\n"
    "  STORY   one story document of any accepted form (Twee, Twine HTML or JSON), played\n"
    "          alone as chapter 1, on a save of its own unless --save says otherwise\n"
    "  play    plays in a window where there is a display, in the terminal otherwise; a\n"
    "          --script plays its commands in the window, or headless without a display;\n"
    "          --stats prints at exit the frames drawn, frame times, texture bytes and memory;\n"
    "          --size is the window's size in pixels (the game lays out for its shape)\n"
    "  shot    draws a scene headless and writes it as a PNG picture\n"
    "  import  turns story documents into chapter templates, one line per chapter\n"
    "  check   reads story documents and reports every error and warning\n"
    "  convert writes the passage document the game reads from Twee, Twine HTML or JSON\n"
    "  --story picks one story of a Twine archive that holds several\n"
    "  map     draws a chapter's passages, choices and prices as a graph (--chapter all:\n"
    "          one file per chapter, FILE-<N>.svg)\n"
    "  explore reports each chapter's shape, routes, reading time and gems, and the\n"
    "          story's economy; --json gives the same as one JSON document\n"
    "map and explore read the bundled story, in English, unless --data and --lang say otherwise.\n"
    "Every command also takes --content DIR, the game's content folder, and --quiet (no\n"
    "warnings on standard error) or --verbose (every diagnostic line as well). The game\n"
    "keeps the log of its last two runs in its save folder (stagebook.log, stagebook.log.1).\n";

sb::sdl::Resolver resolver() { return sb::sdl::ContentResolver(); }

// The names of a comma-separated list, blanks around each trimmed; empty ones dropped.
std::vector<std::string> splitNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        std::string name = sb::Unicode::Trim(std::string_view(list).substr(start, comma - start));
        if (!name.empty()) names.push_back(name);
        start = comma + 1;
    }
    return names;
}

// Checked before the stage is built, which takes a while: its characters are many pictures.
bool stageRequestFits(const std::string& location, const std::vector<std::string>& chars) {
    if (!sb::FindLocation(sb::Unicode::ToUpper(location))) {
        std::fprintf(stderr, "stagebook shot: %s is not a location\n", location.c_str());
        return false;
    }
    if (chars.size() > 2) {
        std::fprintf(stderr, "stagebook shot: the stage has two slots, not %zu\n", chars.size());
        return false;
    }
    return true;
}

// Puts the location and the characters on the stage the way a change-scene passage does,
// and lets the splash play out, so the picture shows what the player sees afterwards.
bool setUpStage(sb::Engine& engine, const std::string& location,
                const std::vector<std::string>& chars) {
    for (const std::string& c : chars)
        if (sb::RefScript::CastIndex(c) < 0) {
            std::fprintf(stderr, "stagebook shot: %s is not a character\n", c.c_str());
            return false;
        }
    sb::RefScript* stage = sb::RefScript::Instance;
    if (!stage) {
        std::fprintf(stderr, "stagebook shot: the stage could not be built\n");
        return false;
    }
    stage->ActivateItem(location);
    for (const std::string& c : chars) stage->ActivateItem(c);
    for (int frame = 0; frame < 200; ++frame) engine.Step(1.0 / 60);
    stage->CenterCamera();
    engine.Step(1.0 / 60);
    return true;
}

// Draws at `pixels`, the scene laid out as a window of that size lays it out.
int saveShot(sb::Engine& engine, const std::string& out, sb::Vec2 pixels) {
    if (!sb::sdl::SaveScreenshot(engine, out, resolver(), pixels)) {
        std::fprintf(stderr, "stagebook shot: the picture could not be written to %s\n", out.c_str());
        return 1;
    }
    std::printf("wrote %s\n", out.c_str());
    return 0;
}

// Plays a headless script on the real main scene, then draws what the player sees.
int scriptShot(const sb::Options& o, const std::string& content, const std::string& generated,
               sb::Vec2 pixels) {
    const sb::Vec2 layout = sb::FitScreen(pixels).layout;
    int code = 0;
    std::unique_ptr<sb::StoryFile> story = sb::StoryFileFromOptions(o, "shot", code);
    if (code) return code;
    if (o.has("--story") && !story && !o.has("--stories")) {
        std::fprintf(stderr, "stagebook shot: --story picks a story of a STORY file or of --stories DIR\n");
        return 2;
    }
    // Boxes that grow with their text are sized by the layout the picture is drawn with.
    sb::sdl::LayoutMeasure measure;
    sb::PlaySession::Options po;
    po.screenWidth = static_cast<int>(layout.x);
    po.screenHeight = static_cast<int>(layout.y);
    po.contentDir = content;
    po.generatedDir = story ? "" : generated;
    if (story) po.storiesDir = story->dataDir();
    po.storyFileAlone = story != nullptr;
    po.story = o.get("--story");
    // As `play --headless` does: a store in memory unless a save folder is named.
    po.saveDir = o.get("--save");
    if (!story) po.storiesDir = o.get("--stories");
    sb::PlaySession session(po);
    if (!session.ok()) {
        std::fprintf(stderr, "stagebook shot: %s\n",
                     (story ? story->Explain(session.error()) : session.error()).c_str());
        return 1;
    }
    std::error_code ec;
    std::ifstream script;
    if (std::filesystem::is_regular_file(o.get("--script"), ec)) script.open(o.get("--script"));
    if (!script.is_open() || !script) {
        std::fprintf(stderr, "stagebook shot: cannot read the script %s\n", o.get("--script").c_str());
        return 2;
    }
    std::string line, error;
    for (int number = 1; std::getline(script, line); ++number) {
        std::string command = sb::Unicode::Trim(line);
        if (command.empty() || command[0] == '#') continue;
        if (!session.Run(command, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", o.get("--script").c_str(), number, error.c_str());
            return 1;
        }
    }
    return saveShot(session.engine(), o.get("--out"), pixels);
}

int shot(const sb::Options& o, const std::string& content, const std::string& generated) {
    int w = 1080, h = 1920;
    if (o.has("--size") && !sb::ParseSize(o.get("--size"), w, h)) {
        std::fprintf(stderr, "stagebook shot: --size needs WIDTHxHEIGHT\n");
        return 2;
    }
    // The picture is of a screen of that size: the scene lays out for its shape, and is
    // drawn at the screen's own resolution.
    const sb::Vec2 pixels{static_cast<float>(w), static_cast<float>(h)};
    // The random picks (which app a slot promotes first) come from one seed, so the same
    // command draws the same picture every time.
    std::uint32_t seed = 1;
    if (o.has("--seed")) {
        const std::string& text = o.get("--seed");
        char* end = nullptr;
        unsigned long v = std::strtoul(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || text[0] == '-' || v > UINT32_MAX) {
            std::fprintf(stderr, "stagebook shot: --seed needs a whole number, not %s\n",
                         text.c_str());
            return 2;
        }
        seed = static_cast<std::uint32_t>(v);
    }
    sb::Random::Seed(seed);
    if (o.has("--script") && o.has("--out") && !o.has("--demo") && !o.has("--stage"))
        return scriptShot(o, content, generated, pixels);
    if (o.has("--demo") == o.has("--stage")) {
        std::fprintf(stderr, "stagebook shot: say what to draw (--demo, --stage LOCATION or --script FILE)\n%s",
                     kUsage);
        return 2;
    }
    if ((o.has("--save") || o.has("--stories") || o.has("--story")) && !o.has("--script")) {
        std::fprintf(stderr, "stagebook shot: --save, --stories and --story go with --script\n");
        return 2;
    }
    if (o.has("--chars") && !o.has("--stage")) {
        std::fprintf(stderr, "stagebook shot: --chars goes with --stage\n");
        return 2;
    }
    if (!o.has("--out")) {
        std::fprintf(stderr, "stagebook shot: --out FILE.png is required\n");
        return 2;
    }
    sb::Engine engine;
    engine.SetScreenSize(sb::FitScreen(pixels).layout);
    if (o.has("--stage")) {
        const std::vector<std::string> chars = splitNames(o.get("--chars"));
        if (!stageRequestFits(o.get("--stage"), chars)) return 2;
        engine.RegisterScene("stage", sb::BuildStageScene);
        engine.LoadScene("stage");
        if (!setUpStage(engine, o.get("--stage"), chars)) return 2;
    } else {
        engine.RegisterScene("demo", sb::BuildDemoScene);
        engine.LoadScene("demo");
        engine.Step(1.0 / 60);
    }
    return saveShot(engine, o.get("--out"), pixels);
}


}  // namespace

int main(int argc, char** argv) {
    sb::Options o;
    int first = 1;
    if (argc > 1 && argv[1][0] != '-') o.command = argv[first++];
    else o.command = "play";
    if (o.command == "help" || (argc > 1 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::set<std::string> withValue{"--content"}, switches{"--quiet", "--verbose"};
    if (o.command == "shot") withValue.insert({"--out", "--size", "--stage", "--chars", "--script", "--seed", "--save", "--stories", "--story"}), switches.insert("--demo");
    else if (o.command == "import") withValue.insert({"--lang", "--data", "--out", "--chapter", "--story"});
    else if (o.command == "check") withValue.insert({"--lang", "--data", "--chapter", "--story"});
    else if (o.command == "convert") withValue.insert("--story");
    else if (o.command == "map") withValue.insert({"--lang", "--data", "--chapter", "--out"});
    else if (o.command == "explore") withValue.insert({"--lang", "--data"}), switches.insert("--json");
    else if (o.command == "play") withValue.insert({"--script", "--save", "--stories", "--story", "--texture-budget", "--size"}), switches.insert({"--headless", "--stats"});
    else {
        std::fprintf(stderr, "stagebook: unknown command %s\n%s", o.command.c_str(), kUsage);
        return 2;
    }
    std::string error;
    if (!sb::ParseOptions(argc, argv, first, withValue, switches, o, error)) {
        std::fprintf(stderr, "stagebook: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // play and shot --script take one story file; check takes any number, convert two.
    const bool takesFiles = o.command == "check" || o.command == "convert" || o.command == "play" ||
                            (o.command == "shot" && o.has("--script"));
    if (!o.positional.empty() && !takesFiles) {
        std::fprintf(stderr, "stagebook: unexpected argument %s\n%s", o.positional[0].c_str(), kUsage);
        return 2;
    }

    if (o.has("--quiet") && o.has("--verbose")) {
        std::fprintf(stderr, "stagebook: --quiet and --verbose do not go together\n");
        return 2;
    }
    std::error_code ec;
    if (o.has("--content") && !std::filesystem::is_directory(o.get("--content"), ec)) {
        std::fprintf(stderr, "stagebook: the content folder %s is not a folder\n",
                     o.get("--content").c_str());
        return 2;
    }

    sb::StaticState::ResetAll();
    // Warnings reach the shell unless asked not to; diagnostics only when asked for.
    using Echo = sb::Log::Echo;
    sb::Log::SetEchoToStderr(o.has("--quiet")                                        ? Echo::None
                             : o.has("--verbose") || std::getenv("STAGEBOOK_LOG") ? Echo::All
                                                                                  : Echo::Warnings);
    sb::FolderResources resources(sb::FindContentRoot(o.get("--content"), argv[0]));
    // What the build generates (the bundled story's chapter templates) sits over content.
    std::unique_ptr<sb::FolderResources> generated;
#ifdef STAGEBOOK_GENERATED_CONTENT_DIR
    if (std::filesystem::is_directory(STAGEBOOK_GENERATED_CONTENT_DIR, ec))
        generated = std::make_unique<sb::FolderResources>(STAGEBOOK_GENERATED_CONTENT_DIR);
#endif
    sb::LayeredResources layered({generated.get(), &resources});
    sb::Resources::Install(&layered);
    int code = 2;
    if (o.command == "import" || o.command == "check") {
        // Pages are counted by the layout the game draws with, not an estimate.
        TTF_Init();
        {
            sb::sdl::LayoutMeasure measure;
            code = o.command == "import" ? sb::RunImport(o, resources) : sb::RunCheck(o, resources);
        }
        TTF_Quit();
    } else if (o.command == "convert") {
        code = sb::RunConvert(o);
    } else if (o.command == "map") {
        code = sb::RunMap(o, resources, (resources.root() / "stories").string());
    } else if (o.command == "explore") {
        code = sb::RunExplore(o, resources, (resources.root() / "stories").string());
    } else {
        TTF_Init();
        code = o.command == "shot" ? shot(o, resources.root().string(), generated ? generated->root().string() : "") : sb::RunPlay(o, resources.root().string(), generated ? generated->root().string() : "");
        TTF_Quit();
        SDL_Quit();
    }
    sb::Resources::Install(nullptr);
    return code;
}
