#include "story/chapter_shape.h"

#include <algorithm>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>

#include "platform/text/unicode.h"
#include "story/chapter_paths.h"
#include "story/location_table.h"

namespace sb {
namespace {

struct Edge {
    int to = 0;
    int price = 0;      // 0 for a free option or a plain link
    int label = -1;     // index of the paid label, -1 when free
    bool conditional = false;  // offered only when a condition holds
};

// The chapter as adjacency lists. An end passage has no way on, whatever it links to: the
// game closes the chapter there.
struct Graph {
    int start = -1;
    std::vector<std::vector<Edge>> out;
    std::vector<bool> isEnd;
    std::vector<bool> mayEnd;  // every way on stands behind a condition: may end here
    std::vector<std::int64_t> frames;
    std::vector<std::string> labels;  // paid labels, by index
};

Graph buildGraph(const ChapterTemplate& t) {
    Graph g;
    const int n = static_cast<int>(t.passages.size());
    std::unordered_map<std::string_view, int> index;
    index.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) index.emplace(t.passages[i].name, i);
    std::map<std::string, int> labelIndex;
    g.out.resize(n);
    g.isEnd.resize(n);
    g.mayEnd.resize(n);
    g.frames.resize(n);
    for (int i = 0; i < n; ++i) {
        const TemplatePassage& p = t.passages[i];
        g.isEnd[i] = p.kind == PassageKind::End;
        g.mayEnd[i] = !g.isEnd[i] && p.mayEnd;
        g.frames[i] = ReadingFrames(p);
        if (g.isEnd[i]) continue;
        for (std::size_t k = 0; k < p.next.size(); ++k) {
            auto it = index.find(p.next[k]);
            if (it == index.end()) continue;
            Edge e;
            e.to = it->second;
            e.conditional = k < p.possibleNext.size() && p.possibleNext[k];
            if (p.kind == PassageKind::Branch && k < p.options.size() && p.options[k].price) {
                e.price = *p.options[k].price;
                auto [l, fresh] = labelIndex.emplace(p.options[k].label, static_cast<int>(g.labels.size()));
                if (fresh) g.labels.push_back(p.options[k].label);
                e.label = l->second;
            }
            g.out[i].push_back(e);
        }
    }
    if (auto it = index.find(t.firstPassage); it != index.end()) g.start = it->second;
    return g;
}

// Depth-first over the passages in `keep`, from the start: whether a loop closes among
// them, and the order in which they finish (reversed, a topological order when there is no
// loop).
bool findLoop(const Graph& g, const std::vector<bool>& keep, std::vector<int>& finished) {
    enum : char { White, Grey, Black };
    std::vector<char> colour(g.out.size(), White);
    bool loop = false;
    if (g.start < 0 || !keep[g.start]) return false;
    std::vector<std::pair<int, std::size_t>> stack{{g.start, 0}};
    colour[g.start] = Grey;
    while (!stack.empty()) {
        auto& [v, next] = stack.back();
        if (next < g.out[v].size()) {
            int w = g.out[v][next++].to;
            if (!keep[w]) continue;
            if (colour[w] == Grey) loop = true;
            else if (colour[w] == White) colour[w] = Grey, stack.push_back({w, 0});
            continue;
        }
        colour[v] = Black;
        finished.push_back(v);
        stack.pop_back();
    }
    return loop;
}

std::uint64_t addCapped(std::uint64_t a, std::uint64_t b) {
    return a > ChapterShape::kManyRoutes - b ? ChapterShape::kManyRoutes : a + b;
}

// Figures of the routes below one passage.
struct Below {
    std::uint64_t routes = 0;
    std::uint64_t certain = 0;  // routes without a link behind a condition, to an end passage
    int minLen = 0, maxLen = 0;
    std::int64_t minFrames = 0, maxFrames = 0;
    int minGems = 0, maxGems = 0;
};

// Routes of a graph without loops, by one pass over the passages in reverse topological
// order: each passage combines the figures of the passages it leads to. Gems add up per
// option here, which is exact while no paid label occurs twice.
Below routesWithoutLoops(const Graph& g, const std::vector<bool>& onRoute, const std::vector<int>& finished) {
    std::vector<Below> below(g.out.size());
    for (int v : finished) {
        Below& b = below[v];
        if (g.isEnd[v]) {
            b = {1, 1, 1, 1, g.frames[v], g.frames[v], 0, 0};
            continue;
        }
        // A passage that may end is the last of one possible route, of no passage after it.
        bool first = !g.mayEnd[v];
        if (g.mayEnd[v]) b = {1, 0, 0, 0, 0, 0, 0, 0};
        for (const Edge& e : g.out[v]) {
            if (!onRoute[e.to]) continue;
            const Below& w = below[e.to];
            b.routes = addCapped(b.routes, w.routes);
            if (!e.conditional) b.certain = addCapped(b.certain, w.certain);
            if (first) {
                b.minLen = w.minLen, b.maxLen = w.maxLen;
                b.minFrames = w.minFrames, b.maxFrames = w.maxFrames;
                b.minGems = w.minGems + e.price, b.maxGems = w.maxGems + e.price;
                first = false;
                continue;
            }
            b.minLen = std::min(b.minLen, w.minLen), b.maxLen = std::max(b.maxLen, w.maxLen);
            b.minFrames = std::min(b.minFrames, w.minFrames);
            b.maxFrames = std::max(b.maxFrames, w.maxFrames);
            b.minGems = std::min(b.minGems, w.minGems + e.price);
            b.maxGems = std::max(b.maxGems, w.maxGems + e.price);
        }
        b.minLen += 1, b.maxLen += 1;
        b.minFrames += g.frames[v], b.maxFrames += g.frames[v];
    }
    return below[g.start];
}

// Every loop-free route, one after another, depth first, for what one pass cannot do:
// loops, and labels bought once for several options. Bounded by `steps`.
struct Walk {
    std::uint64_t routes = 0;
    std::uint64_t certain = 0;  // as Below::certain
    int minLen = 0, maxLen = 0;
    std::int64_t minFrames = 0, maxFrames = 0;
    int minGems = 0, maxGems = 0;
    bool cut = false;
};

Walk walkRoutes(const Graph& g, const std::vector<bool>& onRoute, std::uint64_t steps) {
    Walk w;
    std::vector<bool> onPath(g.out.size());
    std::vector<int> bought(g.labels.size());  // options of each label taken on the path
    struct Step {
        int v;
        std::size_t next;  // the next way on to try
        int label;         // the paid label taken to get here, or -1
        int paid;          // gems that took
        bool conditional;  // the link taken to get here stands behind a condition
    };
    int len = 1, gems = 0, conditionalLinks = 0;
    std::int64_t frames = g.frames[g.start];
    std::vector<Step> path{{g.start, 0, -1, 0, false}};
    onPath[g.start] = true;
    auto record = [&](int v) {
        if (conditionalLinks == 0 && g.isEnd[v]) w.certain = addCapped(w.certain, 1);
        if (w.routes == 0) {
            w.minLen = w.maxLen = len;
            w.minFrames = w.maxFrames = frames;
            w.minGems = w.maxGems = gems;
        }
        w.routes = addCapped(w.routes, 1);
        w.minLen = std::min(w.minLen, len), w.maxLen = std::max(w.maxLen, len);
        w.minFrames = std::min(w.minFrames, frames), w.maxFrames = std::max(w.maxFrames, frames);
        w.minGems = std::min(w.minGems, gems), w.maxGems = std::max(w.maxGems, gems);
    };
    if (g.isEnd[g.start] || g.mayEnd[g.start]) record(g.start);
    std::uint64_t taken = 0;
    while (!path.empty()) {
        Step& s = path.back();
        if (s.next < g.out[s.v].size()) {
            const Edge& e = g.out[s.v][s.next++];
            if (!onRoute[e.to] || onPath[e.to]) continue;
            if (++taken > steps) {
                w.cut = true;
                break;
            }
            int paid = 0;
            if (e.label >= 0 && bought[e.label]++ == 0) paid = e.price;
            gems += paid;
            onPath[e.to] = true;
            len += 1;
            frames += g.frames[e.to];
            conditionalLinks += e.conditional;
            path.push_back({e.to, 0, e.label, paid, e.conditional});
            if (g.isEnd[e.to] || g.mayEnd[e.to]) record(e.to);
            continue;
        }
        onPath[s.v] = false;
        len -= 1;
        frames -= g.frames[s.v];
        gems -= s.paid;
        if (s.label >= 0) --bought[s.label];
        conditionalLinks -= s.conditional;
        path.pop_back();
    }
    return w;
}

// Fewest passages from the start to an end, and whether some route costs nothing: both by
// a breadth-first pass, exact whatever loops there are.
std::optional<int> shortest(const Graph& g, const std::vector<bool>& onRoute, bool freeOnly) {
    std::vector<int> dist(g.out.size(), -1);
    std::vector<int> queue{g.start};
    dist[g.start] = 1;
    for (std::size_t head = 0; head < queue.size(); ++head) {
        int v = queue[head];
        if (g.isEnd[v] || g.mayEnd[v]) return dist[v];
        for (const Edge& e : g.out[v])
            if (onRoute[e.to] && dist[e.to] < 0 && (!freeOnly || e.price == 0))
                dist[e.to] = dist[v] + 1, queue.push_back(e.to);
    }
    return std::nullopt;
}

// The least reading from the start to an end, by Dijkstra's method over passage weights:
// exact whatever loops there are, as no frame count is negative.
std::optional<std::int64_t> quickestReading(const Graph& g, const std::vector<bool>& onRoute) {
    using Item = std::pair<std::int64_t, int>;
    std::vector<std::int64_t> best(g.out.size(), -1);
    std::priority_queue<Item, std::vector<Item>, std::greater<>> queue;
    best[g.start] = g.frames[g.start];
    queue.push({best[g.start], g.start});
    while (!queue.empty()) {
        auto [frames, v] = queue.top();
        queue.pop();
        if (frames != best[v]) continue;
        if (g.isEnd[v] || g.mayEnd[v]) return frames;
        for (const Edge& e : g.out[v]) {
            if (!onRoute[e.to]) continue;
            const std::int64_t f = frames + g.frames[e.to];
            if (best[e.to] < 0 || f < best[e.to]) best[e.to] = f, queue.push({f, e.to});
        }
    }
    return std::nullopt;
}

// The cheapest price of each paid label that the reachable passages offer, added to `cheapest`.
void cheapestLabels(const Graph& g, const std::vector<bool>& reached, std::map<std::string, int>& cheapest) {
    for (std::size_t v = 0; v < g.out.size(); ++v)
        for (const Edge& e : g.out[v]) {
            if (e.label < 0 || !reached[v]) continue;
            auto [it, fresh] = cheapest.emplace(g.labels[e.label], e.price);
            if (!fresh) it->second = std::min(it->second, e.price);
        }
}

// The endings the start reaches, and of those the ones that are only possible: reached only
// through a link behind a condition, or ending only when no condition holds.
void countEndings(const Graph& g, const std::vector<bool>& reached, ChapterShape& s) {
    std::vector<bool> certain(g.out.size());
    if (g.start >= 0) {
        std::vector<int> queue{g.start};
        certain[g.start] = true;
        for (std::size_t head = 0; head < queue.size(); ++head)
            for (const Edge& e : g.out[queue[head]])
                if (!e.conditional && !certain[e.to]) certain[e.to] = true, queue.push_back(e.to);
    }
    for (std::size_t v = 0; v < g.out.size(); ++v) {
        if (!reached[v]) continue;
        s.conditional = s.conditional || g.mayEnd[v] ||
                        std::any_of(g.out[v].begin(), g.out[v].end(),
                                    [](const Edge& e) { return e.conditional; });
        if (!g.isEnd[v] && !g.mayEnd[v]) continue;
        s.endings += 1;
        s.possibleEndings += g.mayEnd[v] || !certain[v];
    }
}

int sumOf(const std::map<std::string, int>& cheapest) {
    int gems = 0;
    for (const auto& [label, price] : cheapest) gems += price;
    return gems;
}

}  // namespace

std::int64_t ReadingFrames(const TemplatePassage& p) {
    switch (p.kind) {
        case PassageKind::SceneChange: return 0;
        case PassageKind::Branch:
        case PassageKind::ChangeRoom: return 1;
        case PassageKind::Plain:
        case PassageKind::End: break;
    }
    return 2 * static_cast<std::int64_t>(Unicode::Length(p.text)) + 1;
}

std::int64_t FramesToSeconds(std::int64_t frames) { return (frames + 30) / 60; }

ChapterShape AnalyseChapter(const ChapterTemplate& t, const ShapeLimits& limits) {
    ChapterShape s;
    s.chapter = t.chapter;
    s.name = t.name;
    s.passages = static_cast<int>(t.passages.size());
    for (const TemplatePassage& p : t.passages) {
        s.choices += p.kind == PassageKind::Branch;
        s.changeRooms += p.kind == PassageKind::ChangeRoom;
        for (const TemplateOption& o : p.options) s.paidOptions += o.price.has_value();
        if (p.kind == PassageKind::SceneChange)
            s.locationChanges += std::any_of(p.itemsToActivate.begin(), p.itemsToActivate.end(),
                                             [](const std::string& i) { return FindLocation(i) != nullptr; });
    }
    const Graph g = buildGraph(t);
    // The same ways through as check finds. Without a start passage check holds every
    // passage reached (it reports the missing start instead); here none is.
    ChapterPaths paths = TraceChapterPaths(t);
    s.reached = g.start < 0 ? std::vector<bool>(t.passages.size(), false) : std::move(paths.reached);
    s.canEnd = std::move(paths.canEnd);
    s.reachable = static_cast<int>(std::count(s.reached.begin(), s.reached.end(), true));

    std::map<std::string, int> cheapest;
    cheapestLabels(g, s.reached, cheapest);
    s.gemsAllOptions = sumOf(cheapest);
    std::vector<int> labelUses(g.labels.size());

    std::vector<int> finished;
    s.loops = findLoop(g, s.reached, finished);
    countEndings(g, s.reached, s);
    if (g.start < 0 || !s.canEnd[g.start]) return s;

    std::vector<bool> onRoute(g.out.size());
    bool sharedLabel = false;
    for (std::size_t v = 0; v < g.out.size(); ++v) {
        onRoute[v] = s.reached[v] && s.canEnd[v];
        if (!onRoute[v]) continue;
        for (const Edge& e : g.out[v])
            if (e.label >= 0 && s.canEnd[e.to]) sharedLabel = sharedLabel || labelUses[e.label]++ > 0;
    }
    std::vector<int> order;
    const bool routeLoops = findLoop(g, onRoute, order);
    if (!routeLoops) {
        Below b = routesWithoutLoops(g, onRoute, order);
        s.routes = b.routes;
        s.possibleRoutes = b.routes - b.certain;
        s.shortestRoute = b.minLen, s.longestRoute = b.maxLen;
        s.readingFramesMin = b.minFrames, s.readingFramesMax = b.maxFrames;
        s.gemsCheapestRoute = b.minGems, s.gemsDearestRoute = b.maxGems;
        if (!sharedLabel) return s;
    }
    Walk w = walkRoutes(g, onRoute, limits.routeSteps);
    s.cut = w.cut;
    s.routesExact = !(routeLoops && w.cut);
    if (w.routes > 0) {
        // Without loops, one pass priced every route as if each option were bought anew:
        // its cheapest stays a price some route can be had for, where the walk was cut.
        s.gemsCheapestRoute = routeLoops ? w.minGems : std::min(*s.gemsCheapestRoute, w.minGems);
        s.gemsDearestRoute = w.maxGems;
        if (routeLoops) {
            s.routes = w.routes;
            s.possibleRoutes = w.routes - w.certain;
            s.longestRoute = w.maxLen;
            s.readingFramesMax = w.maxFrames;
        }
    }
    if (routeLoops) {
        s.shortestRoute = shortest(g, onRoute, false);
        s.readingFramesMin = quickestReading(g, onRoute);
    }
    if (shortest(g, onRoute, true)) s.gemsCheapestRoute = 0;
    return s;
}

int GemsForAllOptions(const std::vector<const ChapterTemplate*>& chapters) {
    std::map<std::string, int> cheapest;
    for (const ChapterTemplate* t : chapters) {
        const Graph g = buildGraph(*t);
        if (g.start >= 0) cheapestLabels(g, TraceChapterPaths(*t).reached, cheapest);
    }
    return sumOf(cheapest);
}

}  // namespace sb
