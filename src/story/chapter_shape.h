// The shape of a chapter as a graph of passages: which passages the start reaches, from
// which the end can still be reached, how many routes lead from the start to an end, how
// long they take to read and what their paid options cost. It is worked out from the
// chapter template, so it sees exactly what the game plays.
//
// A route is one way through the chapter: the passages from the start passage to an end
// passage and the option taken at every choice. Two options that lead to the same passage
// are two routes. A passage whose every way on stands behind a condition is an end of a
// possible route as well as a way on. A route never visits a passage twice; a chapter whose
// passages form a loop has its loop-free routes counted, and `loops` says that there are more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "story/chapter_template.h"

namespace sb {

struct ShapeLimits {
    // Steps of the route walk that a chapter with loops (or with one paid label on several
    // options) needs; past it the route figures are those of the routes walked so far.
    std::uint64_t routeSteps = 2'000'000;
};

struct ChapterShape {
    static constexpr std::uint64_t kManyRoutes = UINT64_MAX;  // more than a 64-bit count holds

    int chapter = 0;
    std::string name;
    int passages = 0;
    int reachable = 0;  // passages the start passage leads to, the start included
    int choices = 0;    // passages that offer options
    int paidOptions = 0;
    int locationChanges = 0;  // scene changes that name a place
    int changeRooms = 0;

    std::uint64_t routes = 0;  // loop-free routes from the start to an end
    // Of those, the routes that take a link behind a condition or end where every way on
    // stands behind one: possible, not certain, as the story's state decides.
    std::uint64_t possibleRoutes = 0;
    // The endings the start reaches: end passages, and passages where every way on stands
    // behind a condition. An ending is possible when no route reaches it but through a link
    // behind a condition, or when it ends only if no condition holds.
    int endings = 0, possibleEndings = 0;
    // Some reachable passage offers a link behind a condition or may end.
    bool conditional = false;
    bool loops = false;        // some reachable passages form a loop
    bool cut = false;          // the route walk stopped at ShapeLimits::routeSteps
    bool routesExact = true;   // false: `routes` counts the routes walked before the cut
    // In passages, the start and the end included; empty when no route reaches an end.
    std::optional<int> shortestRoute, longestRoute;
    // Frames at 60 a second, over the routes (see ReadingFrames).
    std::optional<std::int64_t> readingFramesMin, readingFramesMax;

    // Gems for buying every paid option of the reachable passages once; options with one
    // label share one purchase, as the game remembers a purchase by its label.
    int gemsAllOptions = 0;
    // Gems that a route's paid options cost, one purchase per label on the route.
    std::optional<int> gemsCheapestRoute, gemsDearestRoute;

    // Per passage, in template order.
    std::vector<bool> reached;  // the start leads here
    std::vector<bool> canEnd;   // from here an end can still be reached
};

// Frames a passage holds the reader at the normal typing speed: two frames per character
// of typed text, and one frame for the tap that moves on. A choice shows its text at once
// and waits for the tap on an option; a change room waits for its confirm; a scene change
// goes on by itself.
std::int64_t ReadingFrames(const TemplatePassage& passage);

// Whole seconds, rounded to the nearest, of a number of frames at 60 a second.
std::int64_t FramesToSeconds(std::int64_t frames);

ChapterShape AnalyseChapter(const ChapterTemplate& chapter, const ShapeLimits& limits = {});

// Gems for buying every paid option of the reachable passages of all the chapters once,
// one purchase per label across them all. The cheapest price is taken for a label that
// carries several.
int GemsForAllOptions(const std::vector<const ChapterTemplate*>& chapters);

}  // namespace sb
