/*
 * Backs two authors' commands that share one reading step and then part: one draws story graphs,
 * the other reports shape and economy as text or JSON. Both check their options, import the wanted
 * chapters and stop with 1 when none could be kept. The report analyses each kept chapter, sums
 * the shapes, reckons the economy from the game's own numbers and hands everything to one of two
 * printers. Those printers pair shapes with chapters by index, so both lists must keep the same
 * order and length. Exit codes are 2 for bad options, 1 for failures and 0 otherwise.
 */
#include "cli/explore_commands.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/scene_data.h"
#include "cli/story_commands.h"
#include "menus/main_menu_script.h"
#include "platform/text/json_writer.h"
#include "story/chapter_shape.h"
#include "story/story_economy.h"
#include "story/story_import.h"
#include "tools/story_map.h"

namespace sb {
namespace {

// Sets both the range --chapter accepts and what "all" covers. RunMap's range message spells out
// 14 itself, so the two change together.
constexpr int kChapters = 14;

// The chapters read for one language, those with a document. A chapter with errors is
// still drawn and reported as far as it could be read, since the map is where an author
// sees what is wrong; its errors are printed as check prints them, and `failed` tells.
std::vector<ImportedChapter> readChapters(Resources& content, const std::string& code,
                                          const std::string& data, const std::vector<int>& list,
                                          bool& failed) {
    // Callers start `failed` at false. It is raised here and not lowered again, so one bad chapter
    // marks the whole run.
    std::vector<ImportedChapter> out;
    for (int n : list) {
        ImportedChapter c = ImportStoryChapter(content, code, data, n);
        // A chapter without a document is passed over in silence: a story with documents for 1 to
        // 3 gives three entries and no failure.
        if (c.missing) continue;
        if (c.hasErrors()) {
            PrintStoryProblems(c, false);
            failed = true;
        }
        // A chapter with errors can still be kept, but one without passages is dropped, as it has
        // nothing to draw or measure. The order of `list` carries over.
        if (!c.result.passages.empty()) out.push_back(std::move(c));
    }
    return out;
}

bool languageOption(const Options& o, std::string& code) {
    // `code` is filled even when the language is refused. Both callers answer false with exit code
    // 2 and print nothing of their own.
    code = o.get("--lang", "en");
    return KnownStoryLanguage(code);
}

// "map.svg" for chapter 3 of all: "map-3.svg".
std::string numberedFile(const std::string& file, int chapter) {
    std::filesystem::path p(file);
    std::filesystem::path name = p.stem().string() + "-" + std::to_string(chapter) + p.extension().string();
    return (p.parent_path() / name).string();
}

EconomyRules gameEconomy() {
    // When the menu file cannot be read or lacks its key, earlyOpenPrice keeps the default
    // EconomyRules gives it. In the same way, without a rewards list nothing is appended to
    // dailyRewards.
    EconomyRules r;
    r.startGems = MainMenuScript::kFirstGems;
    r.chapterReward = MainMenuScript::kChapterGems;
    r.waitHours = MainMenuScript::kWaitHours;
    JsonDocument menu = ReadSceneData("scene/main_menu.json", "explore");
    if (menu.ok() && menu.Root().Has("chapterGemPrice"))
        r.earlyOpenPrice = static_cast<int>(menu.Root()["chapterGemPrice"].Int());
    JsonDocument daily = ReadSceneData("scene/daily_reward.json", "explore");
    if (daily.ok() && daily.Root().Has("rewards"))
        for (JsonValue v : daily.Root()["rewards"].Elements()) r.dailyRewards.push_back(static_cast<int>(v.Int()));
    return r;
}

std::string count(long long n, const char* one, const char* many) {
    // Exactly 1 takes the singular, so 0 takes the plural as well: "0 choices", "1 choice", "2
    // choices".
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Six ints in a row let swapped arguments compile, so callers must keep this order. The values 12,
// 11, 3, 1, 0, 1 read "12 passages, 11 reachable, 3 choices, 1 paid option, 0 location changes, 1
// change room".
std::string counts(int passages, int reachable, int choices, int paid, int locations, int rooms) {
    return count(passages, "passage", "passages") + ", " + std::to_string(reachable) + " reachable, " +
           count(choices, "choice", "choices") + ", " + count(paid, "paid option", "paid options") + ", " +
           count(locations, "location change", "location changes") + ", " +
           count(rooms, "change room", "change rooms");
}

// "4 min 10 s", "1 h 02 min", "12 s".
std::string duration(std::int64_t seconds) {
    char buf[64];
    // What is below the smaller unit shown is cut off, not rounded: 3725 gives "1 h 02 min", since
    // 3725 % 3600 is 125 and 125 / 60 is 2. 250 gives "4 min 10 s".
    if (seconds >= 3600)
        std::snprintf(buf, sizeof buf, "%lld h %02lld min", static_cast<long long>(seconds / 3600),
                      static_cast<long long>(seconds % 3600 / 60));
    else if (seconds >= 60)
        std::snprintf(buf, sizeof buf, "%lld min %02lld s", static_cast<long long>(seconds / 60),
                      static_cast<long long>(seconds % 60));
    else
        std::snprintf(buf, sizeof buf, "%lld s", static_cast<long long>(seconds));
    return buf;
}

std::string routesText(const ChapterShape& s) {
    // kManyRoutes acts as a ceiling, so a count equal to it is worded "more than"; other counts
    // are printed as they are.
    std::string n = s.routes == ChapterShape::kManyRoutes ? "more than " + std::to_string(s.routes)
                                                           : std::to_string(s.routes);
    if (!s.routesExact) n = "at least " + n;
    // Five routes, counted exactly in a chapter with loops, begin as "5 loop-free routes (the
    // chapter has loops)".
    std::string out = n + (s.loops ? " loop-free" : "") + (s.routes == 1 ? " route" : " routes");
    if (s.loops) out += " (the chapter has loops)";
    // At most one caveat is added, and an inexact count goes before a cut walk.
    if (!s.routesExact)
        out += "; too many to walk them all, so the longest route and reading and the dearest route are of those walked";
    else if (s.cut)
        out += "; one button text on several paid options, on too many routes to follow: the dearest route is of those walked";
    return out;
}

// What the story's state decides: the routes and endings that are possible, not certain.
void possibleText(const ChapterShape& s) {
    // "Those routes" are the ones on the line printText has just written, so this must run after
    // it. With no routes there is nothing to refer to, and just the endings are printed.
    if (s.routes > 0)
        std::printf(
            "  %llu of those routes possible, not certain: a link behind a condition on the way, "
            "or an end only when no condition holds\n",
            static_cast<unsigned long long>(s.possibleRoutes));
    std::printf(
        "  %s, %d possible, not certain: reached only through a link behind a condition, or "
        "ending only when no condition holds\n",
        count(s.endings, "ending", "endings").c_str(), s.possibleEndings);
}

// Sums over the chapters that were read. Times stay in frames here, so they are turned into
// seconds once, on the sum, rather than chapter by chapter.
struct Totals {
    int passages = 0, reachable = 0, choices = 0, paidOptions = 0, locationChanges = 0, changeRooms = 0;
    std::int64_t readingMin = 0, readingMax = 0;  // frames
    int gemsCheapest = 0, gemsDearest = 0;
    bool everyChapterEnds = true;
};

Totals add(const std::vector<ChapterShape>& shapes) {
    Totals t;
    for (const ChapterShape& s : shapes) {
        t.passages += s.passages, t.reachable += s.reachable, t.choices += s.choices;
        t.paidOptions += s.paidOptions, t.locationChanges += s.locationChanges;
        t.changeRooms += s.changeRooms;
        // One chapter that cannot end makes this false for the rest of the loop. Its absent times
        // and gem costs count as 0 below, and the text report uses the flag to say that its times
        // leave such chapters out.
        t.everyChapterEnds = t.everyChapterEnds && s.readingFramesMin.has_value();
        t.readingMin += s.readingFramesMin.value_or(0), t.readingMax += s.readingFramesMax.value_or(0);
        t.gemsCheapest += s.gemsCheapestRoute.value_or(0), t.gemsDearest += s.gemsDearestRoute.value_or(0);
    }
    return t;
}

void printText(const std::string& code, const std::vector<ChapterShape>& shapes,
               const std::vector<ImportedChapter>& chapters, const Totals& t, const StoryEconomy& e) {
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ChapterShape& s = shapes[i];
        const std::string& title = chapters[i].result.title;
        // An untitled chapter prints its name alone, without a space and a pair of empty quotes.
        std::printf("%s%s%s%s\n", s.name.c_str(), title.empty() ? "" : " \"", title.c_str(), title.empty() ? "" : "\"");
        std::printf("  %s\n", counts(s.passages, s.reachable, s.choices, s.paidOptions, s.locationChanges,
                                      s.changeRooms).c_str());
        // shortestRoute answers for all the optional figures: the other branch dereferences the
        // longest route, the reading times and the gem costs without testing each. AnalyseChapter
        // has to set them together.
        if (!s.shortestRoute) {
            std::printf("  no route from the start reaches an end%s\n", s.loops ? " (the chapter has loops)" : "");
        } else {
            if (*s.shortestRoute == *s.longestRoute)
                std::printf("  %s, of %s\n", routesText(s).c_str(),
                            count(*s.shortestRoute, "passage", "passages").c_str());
            else
                std::printf("  %s, from %d to %d passages\n", routesText(s).c_str(), *s.shortestRoute,
                            *s.longestRoute);
            std::printf("  reading %s to %s\n", duration(FramesToSeconds(*s.readingFramesMin)).c_str(),
                        duration(FramesToSeconds(*s.readingFramesMax)).c_str());
            std::printf("  gems: %d for every paid option, %d on the cheapest route, %d on the dearest\n",
                        s.gemsAllOptions, *s.gemsCheapestRoute, *s.gemsDearestRoute);
        }
        if (s.conditional) possibleText(s);
    }
    std::printf("story (%s, %s)\n", code.c_str(),
                count(static_cast<long long>(shapes.size()), "chapter", "chapters").c_str());
    std::printf("  %s\n", counts(t.passages, t.reachable, t.choices, t.paidOptions, t.locationChanges,
                                  t.changeRooms).c_str());
    std::printf("  reading %s to %s%s\n", duration(FramesToSeconds(t.readingMin)).c_str(),
                duration(FramesToSeconds(t.readingMax)).c_str(),
                t.everyChapterEnds ? "" : " (over the chapters that can end)");
    // The cost of every paid option comes from the economy, which looks at all chapters at once.
    // Adding up the chapters' own figures could count a label twice.
    std::printf("  gems: %d for every paid option (one purchase per label), %d on the cheapest routes, %d on the dearest\n",
                e.gemsAllOptions, t.gemsCheapest, t.gemsDearest);
    std::printf("economy\n");
    std::printf("  a fresh install has %d gems; finishing every chapter once adds %d: %d\n", e.startGems,
                e.chapterRewards, e.gemsAfterChapters);
    // This case also keeps the division by waits below away from zero. waitHours is the total, so
    // 13 waits with 39 hours print as "13 waits of 3 h before chapters open: 39 h".
    if (e.waits == 0)
        std::printf("  no chapter waits to open\n");
    else
        std::printf("  %s of %d h before chapters open: %d h\n", count(e.waits, "wait", "waits").c_str(),
                    e.waitHours / e.waits, e.waitHours);
    std::printf("  the daily reward, collected on %s of those hours, adds %d: %d earned\n",
                count(e.dailyRewardDays, "day", "days").c_str(), e.dailyRewards, e.gemsEarned);
    std::printf("  every paid option costs %d; opening %d chapters early at %d costs %d: %d in all\n",
                e.gemsAllOptions, e.waits, e.earlyOpenPrice, e.gemsOpenEarly, e.gemsToBuyEverything);
    // The sign is printed for a surplus too: "+40", "-40", "+0". The hint about finding more gems
    // appears just for a shortfall.
    std::printf("  balance %+d%s\n", e.balance,
                e.balance < 0 ? " (to find in reward videos, the two social pages or the shop)" : "");
}

void optionalInt(JsonWriter& w, const char* key, const std::optional<std::int64_t>& v) {
    // An absent value keeps its key and is written as null, so a reader can tell "no route to an
    // end" from a cost of 0.
    w.Key(key);
    if (v) w.Int(*v);
    else w.Null();
}

void writeJson(const std::string& code, const std::vector<ChapterShape>& shapes,
               const std::vector<ImportedChapter>& chapters, const Totals& t, const StoryEconomy& e) {
    JsonWriter w(JsonWriter::Style::Pretty);
    w.BeginObject();
    w.Key("language").String(code);
    w.Key("chapters").BeginArray();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const ChapterShape& s = shapes[i];
        auto seconds = [](const std::optional<std::int64_t>& f) -> std::optional<std::int64_t> {
            // An absent time stays absent through the conversion; otherwise optionalInt would have
            // a number to write instead of null.
            if (!f) return std::nullopt;
            return FramesToSeconds(*f);
        };
        w.BeginObject();
        w.Key("chapter").Int(s.chapter).Key("name").String(s.name).Key("title").String(chapters[i].result.title);
        w.Key("passages").Int(s.passages).Key("reachable").Int(s.reachable).Key("choices").Int(s.choices);
        w.Key("paidOptions").Int(s.paidOptions).Key("locationChanges").Int(s.locationChanges);
        w.Key("changeRooms").Int(s.changeRooms);
        // The count is unsigned and the cast is to a signed 64-bit number. Above
        // 9223372036854775807 it would come out negative, so it is held at that value first.
        w.Key("routes").Int(static_cast<std::int64_t>(std::min<std::uint64_t>(s.routes, std::numeric_limits<std::int64_t>::max())));
        // These three keys are left out for a chapter without conditions, so a reader must allow
        // for missing keys here and for null further down.
        if (s.conditional) {
            w.Key("possibleRoutes")
                .Int(static_cast<std::int64_t>(std::min<std::uint64_t>(
                    s.possibleRoutes, std::numeric_limits<std::int64_t>::max())));
            w.Key("endings").Int(s.endings).Key("possibleEndings").Int(s.possibleEndings);
        }
        w.Key("loops").Bool(s.loops).Key("routesCut").Bool(s.cut).Key("routesExact").Bool(s.routesExact);
        optionalInt(w, "shortestRoute", s.shortestRoute);
        optionalInt(w, "longestRoute", s.longestRoute);
        w.Key("readingSeconds").BeginObject();
        optionalInt(w, "min", seconds(s.readingFramesMin));
        optionalInt(w, "max", seconds(s.readingFramesMax));
        w.EndObject();
        w.Key("gemsAllOptions").Int(s.gemsAllOptions);
        optionalInt(w, "gemsCheapestRoute", s.gemsCheapestRoute);
        optionalInt(w, "gemsDearestRoute", s.gemsDearestRoute);
        w.EndObject();
    }
    w.EndArray();
    w.Key("story").BeginObject();
    w.Key("chapters").Int(static_cast<std::int64_t>(shapes.size()));
    w.Key("passages").Int(t.passages).Key("reachable").Int(t.reachable).Key("choices").Int(t.choices);
    w.Key("paidOptions").Int(t.paidOptions).Key("locationChanges").Int(t.locationChanges);
    w.Key("changeRooms").Int(t.changeRooms);
    w.Key("readingSeconds").BeginObject();
    // The story's times and gem sums are plain numbers even when some chapter cannot end, because
    // such a chapter added 0 to them.
    w.Key("min").Int(FramesToSeconds(t.readingMin)).Key("max").Int(FramesToSeconds(t.readingMax));
    w.EndObject();
    w.Key("gemsAllOptions").Int(e.gemsAllOptions);
    w.Key("gemsCheapestRoute").Int(t.gemsCheapest).Key("gemsDearestRoute").Int(t.gemsDearest);
    w.Key("economy").BeginObject();
    w.Key("startGems").Int(e.startGems).Key("chapterRewards").Int(e.chapterRewards);
    w.Key("gemsAfterChapters").Int(e.gemsAfterChapters);
    w.Key("waits").Int(e.waits).Key("waitHours").Int(e.waitHours);
    w.Key("dailyRewardDays").Int(e.dailyRewardDays).Key("dailyRewards").Int(e.dailyRewards);
    w.Key("gemsEarned").Int(e.gemsEarned);
    w.Key("earlyOpenPrice").Int(e.earlyOpenPrice).Key("gemsOpenEarly").Int(e.gemsOpenEarly);
    w.Key("gemsAllOptions").Int(e.gemsAllOptions).Key("gemsToBuyEverything").Int(e.gemsToBuyEverything);
    w.Key("balance").Int(e.balance);
    w.EndObject();
    w.EndObject();
    w.EndObject();
    std::printf("%s\n", w.str().c_str());
}

}  // namespace

int RunMap(const Options& o, Resources& content, const std::string& defaultData) {
    std::string code;
    // Options are settled before a folder is made or a chapter is read, so a mistyped command
    // changes nothing on disk.
    if (!languageOption(o, code)) return 2;
    for (const char* required : {"--chapter", "--out"})
        if (!o.has(required)) {
            std::fprintf(stderr, "stagebook map: %s is required\n", required);
            return 2;
        }
    const std::string out = o.get("--out");
    auto format = DrawingFormatOf(out);
    if (!format) {
        std::fprintf(stderr, "stagebook map: --out names a .svg or .png file, not '%s'\n", out.c_str());
        return 2;
    }
    std::vector<int> list;
    const bool all = o.get("--chapter") == "all";
    if (all) {
        for (int n = 1; n <= kChapters; ++n) list.push_back(n);
    } else {
        const std::string v = o.get("--chapter");
        int n = 0;
        std::size_t used = 0;
        try {
            n = std::stoi(v, &used);
        } catch (...) {
            used = 0;
        }
        // stoi stops at the first character that is not a digit, and `used` catches the rest: "3x"
        // gives n 3 but used 1 of 2. An empty value has used equal to its size, and is refused
        // because n is still 0.
        if (used != v.size() || n < 1 || n > kChapters) {
            std::fprintf(stderr, "stagebook map: --chapter must be a number from 1 to 14 or all, not '%s'\n", v.c_str());
            return 2;
        }
        list.push_back(n);
    }
    // The folder of the maps is made as import makes its own, before any drawing.
    const std::filesystem::path folder = std::filesystem::path(out).parent_path();
    std::error_code ec;
    // create_directories returns false when it made nothing, so a folder that already exists must
    // be ruled out first. A bare file name has no parent and needs no folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec) &&
        !std::filesystem::create_directories(folder, ec)) {
        std::fprintf(stderr, "stagebook map: could not make the folder %s\n", folder.string().c_str());
        return 1;
    }
    const std::string data = o.get("--data", defaultData);
    bool failed = false;
    std::vector<ImportedChapter> chapters = readChapters(content, code, data, list, failed);
    if (chapters.empty()) {
        // With `failed` set, the chapters' errors have been printed already, and saying that no
        // document was found would be untrue.
        if (!failed)
            std::fprintf(stderr, "stagebook map: no story document for %s chapter %s under %s\n",
                         code.c_str(), o.get("--chapter").c_str(), data.c_str());
        return 1;
    }
    for (const ImportedChapter& c : chapters) {
        // With "all", each chapter needs a file of its own or the last would overwrite the others.
        // A single chapter goes to exactly the name given.
        const std::string file = all ? numberedFile(out, c.chapter) : out;
        std::string error;
        if (!DrawGraph(BuildStoryMap(c.result, AnalyseChapter(c.result)), *format, file, error)) {
            std::fprintf(stderr, "stagebook map: %s\n", error.c_str());
            failed = true;
            // A drawing that fails does not hold up the remaining chapters; files already written
            // stay, and the exit code becomes 1.
            continue;
        }
        std::printf("wrote %s\n", file.c_str());
    }
    return failed ? 1 : 0;
}

int RunExplore(const Options& o, Resources& content, const std::string& defaultData) {
    std::string code;
    if (!languageOption(o, code)) return 2;
    std::vector<int> list;
    for (int n = 1; n <= kChapters; ++n) list.push_back(n);
    const std::string data = o.get("--data", defaultData);
    bool failed = false;
    std::vector<ImportedChapter> chapters = readChapters(content, code, data, list, failed);
    if (chapters.empty()) {
        if (!failed)
            std::fprintf(stderr, "stagebook explore: no story document for %s under %s\n", code.c_str(),
                         data.c_str());
        return 1;
    }
    std::vector<ChapterShape> shapes;
    std::vector<const ChapterTemplate*> templates;
    for (const ImportedChapter& c : chapters) {
        shapes.push_back(AnalyseChapter(c.result));
        // These pointers lead into `chapters`, which must not grow or be moved from until the
        // economy is reckoned.
        templates.push_back(&c.result);
    }
    const Totals totals = add(shapes);
    // The count is of chapters read, not kChapters: with three documents the economy is that of a
    // three-chapter story.
    const StoryEconomy economy =
        ReckonEconomy(static_cast<int>(shapes.size()), GemsForAllOptions(templates), gameEconomy());
    if (o.has("--json")) writeJson(code, shapes, chapters, totals, economy);
    else printText(code, shapes, chapters, totals, economy);
    // The report is printed even when a chapter had errors; the exit code alone carries that to a
    // calling script.
    return failed ? 1 : 0;
}

}  // namespace sb
