// The shape of a chapter: small graphs whose answers are known by hand, a chapter too big
// to walk, and the bundled story, whose figures are pinned so a change of shape shows.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/storage/folder_resources.h"
#include "story/chapter_shape.h"
#include "story/story_import.h"

namespace sb {
namespace {

// Lets the tables write a free option as {"Walk", "A"} and a paid one as {"Taxi", "B", 3}. No
// price means free.
struct Opt {
    Opt(std::string l, std::string t, std::optional<int> p = std::nullopt)
        : label(std::move(l)), target(std::move(t)), price(p) {}
    std::string label, target;
    std::optional<int> price;
};

// A passage with exactly one link. Its kind keeps the default unless a test changes it afterwards.
TemplatePassage plain(const std::string& name, const std::string& next, const std::string& text = "") {
    TemplatePassage p;
    p.name = name;
    p.text = text;
    p.next = {next};
    return p;
}

// Every target goes both into the links and into the options, in the same order. Two options with
// one target therefore give two equal links, which count as two routes.
TemplatePassage branch(const std::string& name, const std::vector<Opt>& options) {
    TemplatePassage p;
    p.name = name;
    p.kind = PassageKind::Branch;
    for (const Opt& o : options) {
        p.next.push_back(o.target);
        p.options.push_back({o.label, o.price, o.target});
    }
    return p;
}

TemplatePassage end(const std::string& name = "CHAPTEREND", const std::string& text = "") {
    TemplatePassage p;
    p.name = name;
    p.kind = PassageKind::End;
    p.text = text;
    return p;
}

// The passages keep the order they are given in, which matters where a test reads per-passage
// results by index. The start is found by name.
ChapterTemplate chapter(std::vector<TemplatePassage> passages, const std::string& start = "Start") {
    ChapterTemplate t;
    t.name = "enChapter1";
    t.chapter = 1;
    t.firstPassage = start;
    t.passages = std::move(passages);
    return t;
}

// The figures in the order the tables list them. Lengths count passages and include both the start
// and the end, so Start, A, CHAPTEREND is 3. An absent length or price means that no route reaches
// the end, which differs from a price of 0.
struct Expected {
    int reachable;
    std::uint64_t routes;
    bool loops;
    std::optional<int> shortest, longest;
    int gemsAll;
    std::optional<int> cheapest, dearest;
};

struct Case {
    const char* name;
    ChapterTemplate chapter;
    Expected expected;
};

// A route visits no passage twice, so a loop adds no routes of its own. In "a loop with a second
// way out" the routes are Start, Ask, end with 3 passages and Start, Ask, B, end with 4.
TEST(ChapterShape, SmallGraphsGiveTheirKnownFigures) {
    // Gems are paid once per label. With Gown at 4 and later at 1, owning every option costs 1,
    // since the cheaper offer is enough. The dearest route still costs 4: it buys Gown at the
    // first choice and has it at the second.
    const Case cases[] = {
        {"a chain", chapter({plain("Start", "A"), plain("A", "CHAPTEREND"), end()}),
         {3, 1, false, 3, 3, 0, 0, 0}},
        {"a diamond",
         chapter({branch("Start", {{"Left", "L"}, {"Right", "R"}}), plain("L", "Join"), plain("R", "Join"),
                  plain("Join", "CHAPTEREND"), end()}),
         {5, 2, false, 4, 4, 0, 0, 0}},
        {"a diamond with one longer side",
         chapter({branch("Start", {{"Left", "L"}, {"Right", "R"}}), plain("L", "L2"), plain("L2", "Join"),
                  plain("R", "Join"), plain("Join", "CHAPTEREND"), end()}),
         {6, 2, false, 4, 5, 0, 0, 0}},
        {"two options to one passage are two routes",
         chapter({branch("Start", {{"Yes", "A"}, {"Sure", "A"}}), plain("A", "CHAPTEREND"), end()}),
         {3, 2, false, 3, 3, 0, 0, 0}},
        {"a loop back to the choice",
         chapter({plain("Start", "Ask"), branch("Ask", {{"Again", "Wait"}, {"Go", "CHAPTEREND"}}),
                  plain("Wait", "Ask"), end()}),
         {4, 1, true, 3, 3, 0, 0, 0}},
        {"a loop with a second way out",
         chapter({plain("Start", "Ask"), branch("Ask", {{"Wait", "B"}, {"Go", "CHAPTEREND"}}),
                  branch("B", {{"Back", "Ask"}, {"On", "CHAPTEREND"}}), end()}),
         {4, 2, true, 3, 4, 0, 0, 0}},
        {"an unreachable island",
         chapter({plain("Start", "CHAPTEREND"), plain("Island", "Shore"), plain("Shore", "CHAPTEREND"), end()}),
         {2, 1, false, 2, 2, 0, 0, 0}},
        {"a dead end that loops on itself",
         chapter({branch("Start", {{"Home", "CHAPTEREND"}, {"Cave", "Cave"}}),
                  branch("Cave", {{"Deeper", "Deep"}, {"Stay", "Cave"}}), plain("Deep", "Cave"), end()}),
         {4, 1, true, 2, 2, 0, 0, 0}},
        {"no way to the end at all",
         chapter({plain("Start", "Stuck"), plain("Stuck", "Start"), end()}),
         {2, 0, true, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt}},
        {"a paid branch beside a free one",
         chapter({branch("Start", {{"Walk", "A"}, {"Taxi", "B", 3}}), plain("A", "CHAPTEREND"),
                  plain("B", "CHAPTEREND"), end()}),
         {4, 2, false, 3, 3, 3, 0, 3}},
        {"only paid options",
         chapter({branch("Start", {{"Silver", "CHAPTEREND", 2}, {"Gold", "CHAPTEREND", 5}}), end()}),
         {2, 2, false, 2, 2, 7, 2, 5}},
        {"one label on two paid options is bought once",
         chapter({branch("Start", {{"Gown", "A", 2}, {"Jeans", "A"}}),
                  branch("A", {{"Gown", "CHAPTEREND", 2}, {"Jeans", "CHAPTEREND"}}), end()}),
         {3, 4, false, 3, 3, 2, 0, 2}},
        {"one label at two prices costs the cheaper once",
         chapter({branch("Start", {{"Gown", "A", 4}, {"Jeans", "A"}}),
                  branch("A", {{"Gown", "CHAPTEREND", 1}, {"Jeans", "CHAPTEREND"}}), end()}),
         {3, 4, false, 3, 3, 1, 0, 4}},
        {"a paid option in an unreachable passage costs nothing to buy",
         chapter({plain("Start", "CHAPTEREND"), branch("Lost", {{"Buy", "CHAPTEREND", 9}, {"No", "CHAPTEREND"}}),
                  end()}),
         {2, 1, false, 2, 2, 0, 0, 0}},
        {"the link of an end passage is never followed",
         chapter({plain("Start", "CHAPTEREND"), [] {
                      // Built in place because the helper makes end passages without links. After
                      // has to stay unreached, so the reachable count is 2.
                      TemplatePassage e = end();
                      e.next = {"After"};
                      return e;
                  }(),
                  plain("After", "CHAPTEREND")}),
         {2, 1, false, 2, 2, 0, 0, 0}},
        {"a start that is the end", chapter({end("Start")}), {1, 1, false, 1, 1, 0, 0, 0}},
        {"no start passage", chapter({plain("A", "CHAPTEREND"), end()}, ""),
         {0, 0, false, std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChapterShape s = AnalyseChapter(c.chapter);
        EXPECT_EQ(s.reachable, c.expected.reachable);
        EXPECT_EQ(s.routes, c.expected.routes);
        EXPECT_EQ(s.loops, c.expected.loops);
        // None of these graphs is large enough to meet the default bound on the walk, so the
        // figures are complete.
        EXPECT_FALSE(s.cut);
        EXPECT_EQ(s.shortestRoute, c.expected.shortest);
        EXPECT_EQ(s.longestRoute, c.expected.longest);
        EXPECT_EQ(s.gemsAllOptions, c.expected.gemsAll);
        EXPECT_EQ(s.gemsCheapestRoute, c.expected.cheapest);
        EXPECT_EQ(s.gemsDearestRoute, c.expected.dearest);
    }
}

// Both lists are indexed like the passages: Start, Cave, Island, CHAPTEREND. Cave is reached but
// cannot end, while Island can end but is not reached, so neither list follows from the other.
TEST(ChapterShape, MarksUnreachablePassagesAndDeadEndsPassageByPassage) {
    ChapterTemplate t = chapter({branch("Start", {{"Home", "CHAPTEREND"}, {"Cave", "Cave"}}),
                                 plain("Cave", "Cave"), plain("Island", "CHAPTEREND"), end()});
    ChapterShape s = AnalyseChapter(t);
    EXPECT_EQ(s.reached, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(s.canEnd, (std::vector<bool>{true, false, true, true}));
}

TEST(ChapterShape, ReadingTimeTypesTwoFramesACharacterAndTapsOncePerPassage) {
    TemplatePassage scene = plain("Start", "Hello");
    // A scene change costs no reading time at all, while a change of room still costs one frame,
    // as the checks below show.
    scene.kind = PassageKind::SceneChange;
    scene.itemsToActivate = {"BOSTON", "EMMA"};
    TemplatePassage room = plain("Room", "CHAPTEREND");
    room.kind = PassageKind::ChangeRoom;
    // "Привет" is six characters in twelve bytes: characters are counted, not bytes.
    ChapterTemplate t = chapter({scene, plain("Hello", "Ask", "Привет"),
                                 branch("Ask", {{"Short", "CHAPTEREND"}, {"Dress", "Room"}}), room,
                                 end("CHAPTEREND", "Bye.")});
    EXPECT_EQ(ReadingFrames(t.passages[0]), 0);
    // Six characters at two frames each, plus one frame for the tap: 13. The four characters of
    // "Bye." give 9 in the same way.
    EXPECT_EQ(ReadingFrames(t.passages[1]), 13);
    EXPECT_EQ(ReadingFrames(t.passages[2]), 1);
    EXPECT_EQ(ReadingFrames(t.passages[3]), 1);
    EXPECT_EQ(ReadingFrames(t.passages[4]), 9);
    ChapterShape s = AnalyseChapter(t);
    // The shortest reading takes the option that goes straight to the end, 23 frames. The longest
    // goes through Room, which adds its one frame for 24.
    EXPECT_EQ(s.readingFramesMin, 0 + 13 + 1 + 9);
    EXPECT_EQ(s.readingFramesMax, 0 + 13 + 1 + 1 + 9);
    EXPECT_EQ(s.locationChanges, 1);
    EXPECT_EQ(s.changeRooms, 1);
    EXPECT_EQ(s.choices, 1);
    // Sixty frames make a second, and the result is rounded to the nearest one: 29 frames fall to
    // 0 and 30 rise to 1.
    EXPECT_EQ(FramesToSeconds(29), 0);
    EXPECT_EQ(FramesToSeconds(30), 1);
    EXPECT_EQ(FramesToSeconds(3600), 60);
}

// Visiting 2^70 routes one by one would never finish, so the count has to be built up passage by
// passage. Past what it can hold, it stops at kManyRoutes and is not marked as cut.
TEST(ChapterShape, ManyChoicesInARowAreCountedWithoutWalkingThem) {
    // Seventy two-way choices in a row: 2^70 routes, more than 64 bits hold.
    std::vector<TemplatePassage> passages;
    // Each round adds three passages: the choice, its left side and its right side. Both sides
    // lead to the next choice, and those of the last round lead to the end.
    for (int i = 0; i < 70; ++i) {
        const std::string here = i == 0 ? "Start" : "Q" + std::to_string(i);
        const std::string next = i == 69 ? "CHAPTEREND" : "Q" + std::to_string(i + 1);
        passages.push_back(branch(here, {{"Left", "L" + std::to_string(i)}, {"Right", "R" + std::to_string(i)}}));
        passages.push_back(plain("L" + std::to_string(i), next));
        passages.push_back(plain("R" + std::to_string(i), next));
    }
    passages.push_back(end());
    ChapterShape s = AnalyseChapter(chapter(passages));
    EXPECT_EQ(s.routes, ChapterShape::kManyRoutes);
    EXPECT_FALSE(s.cut);
    // Every route passes a choice and one side in each of the 70 rounds, and then the end: 2 * 70
    // + 1 = 141.
    EXPECT_EQ(s.shortestRoute, 141);
    EXPECT_EQ(s.longestRoute, 141);

    // Keeps the first 40 rounds of three passages each, which also drops the end passage.
    passages.resize(3 * 40);
    // The two sides of round 39 still point to the removed Q40, so they are linked to the end,
    // which is added again below.
    passages[3 * 39 + 1].next = {"CHAPTEREND"};
    passages[3 * 39 + 2].next = {"CHAPTEREND"};
    passages.push_back(end());
    // Forty choices give 2^40 routes, which fits in 64 bits, so the exact number is expected here.
    EXPECT_EQ(AnalyseChapter(chapter(passages)).routes, std::uint64_t{1} << 40);
}

TEST(ChapterShape, SharedLabelsOnTooManyRoutesKeepTheExactCount) {
    // Thirty two-way choices whose paid sides all carry one label: the count is one pass,
    // the price of a route needs the walk, which a small bound stops.
    std::vector<TemplatePassage> passages;
    for (int i = 0; i < 30; ++i) {
        const std::string here = i == 0 ? "Start" : "Q" + std::to_string(i);
        const std::string next = i == 29 ? "CHAPTEREND" : "Q" + std::to_string(i + 1);
        // Both options lead straight to the next choice, so the routes differ only in what was
        // bought. With one label on every paid side, the price of a route is not the sum of its
        // choices.
        passages.push_back(branch(here, {{"Gown", next, 2}, {"Jeans", next}}));
    }
    passages.push_back(end());
    ShapeLimits limits;
    limits.routeSteps = 1000;
    ChapterShape cut = AnalyseChapter(chapter(passages), limits);
    // The bound of 1000 steps stops the walk that prices the routes, but not the count. The count
    // stays exact although the result is marked as cut.
    EXPECT_EQ(cut.routes, std::uint64_t{1} << 30);
    EXPECT_TRUE(cut.routesExact);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.gemsAllOptions, 2);
    EXPECT_EQ(cut.gemsDearestRoute, 2) << "one purchase of Gown, however often it is offered";
    EXPECT_EQ(cut.gemsCheapestRoute, 0);
}

TEST(ChapterShape, AWalkTooLongForItsBoundSaysItWasCut) {
    // Every passage leads one on, seven on, or to the end, round a ring: far too many
    // loop-free routes for a walk of a thousand steps.
    std::vector<TemplatePassage> passages;
    const int n = 24;
    // Index 0 has to be called Start, because that is the name under which the chapter looks for
    // its first passage.
    auto name = [](int i) { return i == 0 ? std::string("Start") : "P" + std::to_string(i); };
    // The remainder closes the ring: from P20 the leap of seven goes to index 27, which is P3.
    for (int i = 0; i < n; ++i)
        passages.push_back(branch(name(i), {{"On", name((i + 1) % n)}, {"Leap", name((i + 7) % n)},
                                            {"Stop", "CHAPTEREND"}}));
    passages.push_back(end());
    ShapeLimits limits;
    limits.routeSteps = 1000;
    ChapterShape s = AnalyseChapter(chapter(passages), limits);
    EXPECT_TRUE(s.loops);
    EXPECT_TRUE(s.cut);
    // With loops the number of routes comes from the walk itself. Once the walk is cut, the count
    // is only what was found so far: at least one route, and no more than the steps allowed.
    EXPECT_FALSE(s.routesExact);
    EXPECT_GT(s.routes, 0u);
    EXPECT_LE(s.routes, 1000u);
    // The shortest route is Start, then Stop, then the end.
    EXPECT_EQ(s.shortestRoute, 2) << "the shortest route is found whatever the bound";
    EXPECT_EQ(s.readingFramesMin, 2) << "a choice and the end: one frame each";
    EXPECT_EQ(s.gemsCheapestRoute, 0);
}

// Labels are shared across the chapters passed in together. Gown at 3 is paid once and Cab adds 2,
// so both chapters cost 5 and not the 8 that their separate totals add up to.
TEST(ChapterShape, LabelsBoughtInOneChapterAreFreeInTheNext) {
    ChapterTemplate one = chapter({branch("Start", {{"Gown", "CHAPTEREND", 3}, {"No", "CHAPTEREND"}}), end()});
    ChapterTemplate two = chapter({branch("Start", {{"Gown", "CHAPTEREND", 3}, {"Cab", "CHAPTEREND", 2}}), end()});
    EXPECT_EQ(GemsForAllOptions({&one}), 3);
    EXPECT_EQ(GemsForAllOptions({&two}), 5);
    EXPECT_EQ(GemsForAllOptions({&one, &two}), 5);
}

}  // namespace
}  // namespace sb
