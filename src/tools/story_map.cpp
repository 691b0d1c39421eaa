#include "tools/story_map.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <unordered_map>

#include "platform/text/unicode.h"
#include "story/location_table.h"

namespace sb {
namespace {

constexpr std::size_t kExcerptChars = 44;
constexpr std::size_t kNameChars = 32;
constexpr std::size_t kEdgeLineChars = 26;
// Passages linked to nothing stand in rows of this many.
constexpr std::size_t kLooseRow = 8;
// Above this many passages the map is laid out here, in time proportional to its size,
// rather than by the layout library, whose layered layout grows faster than that.
constexpr std::size_t kLayeredLayoutLimit = 1500;
// The grid of that layout, in points: a column and a row.
constexpr double kColumn = 280, kRow = 110;
constexpr std::size_t kColumnsPerRow = 12;

// Left-to-right override: text already in display order is drawn as stored, not
// reordered a second time.
const char* kLtrOverride = "\u202D";
const char* kPopDirection = "\u202C";

const char* kFont = "DejaVu Sans";
const char* kInk = "#2b2540";
const char* kSpeaker = "#b03a62";
const char* kPlace = "#dbe9f6";
const char* kCast = "#eef4fa";
const char* kChangeRoom = "#f6dff0";
const char* kEnd = "#dff3df";
const char* kStart = "#3a8a3a";
const char* kPaid = "#c9970c";
const char* kPaidInk = "#7a5a00";
const char* kGreyFill = "#eeeeee";
const char* kGreyInk = "#9a9a9a";
const char* kDeadEnd = "#d62828";

bool presentationForm(char32_t c) {
    return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF);
}

std::string oneLine(const std::string& text) {
    std::string out;
    for (char c : text) out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
    return Unicode::Trim(out);
}

std::string shown(const std::string& text) {
    std::string safe = HtmlLabelText(text);
    return IsDisplayOrder(text) ? kLtrOverride + safe + kPopDirection : safe;
}

// Words joined into lines of about `width` characters, for edge labels.
std::string wrapped(const std::string& text, std::size_t width) {
    std::string out, line;
    std::size_t lineLen = 0;
    std::size_t start = 0;
    const std::string t = oneLine(text);
    while (start <= t.size()) {
        std::size_t space = t.find(' ', start);
        if (space == std::string::npos) space = t.size();
        std::string word = t.substr(start, space - start);
        start = space + 1;
        if (word.empty()) continue;
        std::size_t len = Unicode::Length(word);
        if (lineLen > 0 && lineLen + 1 + len > width) {
            out += (out.empty() ? "" : "<BR/>") + HtmlLabelText(line);
            line.clear();
            lineLen = 0;
        }
        line += (lineLen ? " " : "") + word;
        lineLen += (lineLen ? 1 : 0) + len;
    }
    if (!line.empty()) out += (out.empty() ? "" : "<BR/>") + HtmlLabelText(line);
    return out;
}

std::size_t startIndex(const ChapterTemplate& t) {
    for (std::size_t i = 0; i < t.passages.size(); ++i)
        if (t.passages[i].name == t.firstPassage) return i;
    return 0;
}

// Where the passages go. Passages linked to nothing, in or out, stand apart in rows that
// wrap. In a small map the layout library lays out the rest in layers, and invisible
// edges stack those rows; a big one is laid out here in rows by the shortest way from the
// start (then from each passage not yet placed), each row wrapping at a fixed width.
void arrange(const ChapterTemplate& t, GraphDrawing& d) {
    const std::size_t n = t.passages.size();
    std::unordered_map<std::string_view, std::size_t> index;
    index.reserve(n);
    for (std::size_t i = 0; i < n; ++i) index.emplace(t.passages[i].name, i);
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<bool> linked(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (t.passages[i].kind == PassageKind::End) continue;
        for (const std::string& target : t.passages[i].next)
            if (auto it = index.find(target); it != index.end()) {
                next[i].push_back(it->second);
                linked[i] = linked[it->second] = true;
            }
    }
    if (!t.firstPassage.empty() && index.count(t.firstPassage))
        linked[index.at(t.firstPassage)] = true;
    std::vector<std::size_t> loose;
    for (std::size_t i = 0; i < n; ++i)
        if (!linked[i]) loose.push_back(i);

    if (n <= kLayeredLayoutLimit) {
        for (std::size_t k = 0; k + kLooseRow < loose.size(); ++k)
            d.edges.push_back({t.passages[loose[k]].name,
                               t.passages[loose[k + kLooseRow]].name,
                               "",
                               {{"style", "invis"}}});
        return;
    }
    // Rows by the shortest way: one pass over the passages and links.
    std::vector<std::size_t> depth(n, SIZE_MAX);
    std::vector<std::size_t> order;
    order.reserve(n);
    std::size_t base = 0;
    auto walk = [&](std::size_t from) {
        std::size_t head = order.size();
        depth[from] = base;
        order.push_back(from);
        std::size_t deepest = base;
        for (; head < order.size(); ++head) {
            const std::size_t at = order[head];
            deepest = std::max(deepest, depth[at]);
            for (std::size_t to : next[at])
                if (depth[to] == SIZE_MAX) {
                    depth[to] = depth[at] + 1;
                    order.push_back(to);
                }
        }
        base = deepest + 1;
    };
    walk(startIndex(t));
    for (std::size_t i = 0; i < n; ++i)
        if (depth[i] == SIZE_MAX && linked[i]) walk(i);
    // Each depth takes as many rows as its passages need.
    std::vector<std::size_t> count(base, 0);
    for (std::size_t i : order) ++count[depth[i]];
    std::vector<std::size_t> firstRow(base + 1, 0);
    for (std::size_t r = 0; r < base; ++r)
        firstRow[r + 1] = firstRow[r] + std::max<std::size_t>(
                                            1, (count[r] + kColumnsPerRow - 1) / kColumnsPerRow);
    std::vector<std::size_t> column(base, 0);
    auto place = [&](std::size_t passage, std::size_t row, std::size_t col) {
        d.nodes[passage].position =
            std::pair{static_cast<double>(col) * kColumn, -static_cast<double>(row) * kRow};
    };
    for (std::size_t i : order) {
        const std::size_t r = depth[i], c = column[r]++;
        place(i, firstRow[r] + c / kColumnsPerRow, c % kColumnsPerRow);
    }
    const std::size_t looseFrom = firstRow[base] + 1;
    for (std::size_t k = 0; k < loose.size(); ++k)
        place(loose[k], looseFrom + k / kLooseRow, k % kLooseRow);
}

std::string uniqueId(const std::set<std::string>& taken, std::string id) {
    while (taken.count(id)) id += "_";
    return id;
}

}  // namespace

bool IsDisplayOrder(const std::string& text) {
    for (char32_t c : Unicode::CodePoints(text))
        if (presentationForm(c)) return true;
    return false;
}

std::string Excerpt(const std::string& text, std::size_t maxChars) {
    std::vector<char32_t> cps = Unicode::CodePoints(oneLine(text));
    if (cps.size() <= maxChars) return Unicode::FromCodePoints(cps);
    const bool fromRight = IsDisplayOrder(text);
    if (fromRight) std::reverse(cps.begin(), cps.end());
    // Cut at the last space within the limit, so no word is broken.
    std::size_t cut = maxChars;
    while (cut > maxChars / 2 && cps[cut] != U' ') --cut;
    if (cps[cut] != U' ') cut = maxChars;
    std::vector<char32_t> kept(cps.begin(), cps.begin() + static_cast<long>(cut));
    while (!kept.empty() && kept.back() == U' ') kept.pop_back();
    kept.push_back(U'\u2026');
    if (fromRight) std::reverse(kept.begin(), kept.end());
    return Unicode::FromCodePoints(kept);
}

GraphDrawing BuildStoryMap(const ChapterTemplate& t, const ChapterShape& shape) {
    GraphDrawing d;
    std::string title = "<B>" + HtmlLabelText(t.name) + "</B>";
    if (!t.title.empty()) title += "<BR/>" + shown(t.title);
    d.graph = {{"rankdir", "TB"},   {"fontname", kFont}, {"fontsize", "16"},   {"labelloc", "t"},
               {"nodesep", "0.35"}, {"ranksep", "0.45"}, {"bgcolor", "white"}, {"pad", "0.3"}};
    d.node = {{"fontname", kFont},         {"fontsize", "11"},     {"shape", "box"},
              {"style", "rounded,filled"}, {"fillcolor", "white"}, {"color", kInk},
              {"fontcolor", kInk},         {"penwidth", "1.2"},    {"margin", "0.12,0.06"}};
    d.edge = {{"fontname", kFont},
              {"fontsize", "10"},
              {"color", "#6b6580"},
              {"fontcolor", kInk},
              {"arrowsize", "0.7"}};
    std::set<std::string> ids;
    for (const TemplatePassage& p : t.passages) ids.insert(p.name);

    for (std::size_t i = 0; i < t.passages.size(); ++i) {
        const TemplatePassage& p = t.passages[i];
        const bool reached = i < shape.reached.size() && shape.reached[i];
        const bool canEnd = i < shape.canEnd.size() && shape.canEnd[i];
        DrawingNode n;
        n.id = p.name;
        // Names and speakers are cut as the text is: a box stays a box.
        const std::string name = Excerpt(p.name, kNameChars);
        std::string label = "<B>" + shown(name) + "</B>";
        if (p.kind == PassageKind::SceneChange) {
            std::vector<std::string> places, cast;
            for (const std::string& item : p.itemsToActivate)
                (FindLocation(item) ? places : cast).push_back(item);
            std::string who;
            for (const std::string& c : cast) who += (who.empty() ? "" : " · ") + c;
            label = "<FONT POINT-SIZE=\"9\">" + shown(name) + "</FONT>";
            for (const std::string& place : places)
                label += "<BR/><B>" + HtmlLabelText(place) + "</B>";
            if (!who.empty()) label += "<BR/>" + HtmlLabelText(who);
            n.attributes = {{"shape", "box3d"},
                            {"style", "filled"},
                            {"fillcolor", places.empty() ? kCast : kPlace}};
        } else if (p.kind == PassageKind::ChangeRoom) {
            label += "<BR/><I>change room</I>";
            n.attributes = {{"shape", "tab"}, {"style", "filled"}, {"fillcolor", kChangeRoom}};
        } else {
            if (!p.charName.empty())
                label += "<BR/><FONT COLOR=\"" + std::string(reached ? kSpeaker : kGreyInk) +
                         "\">" + shown(Excerpt(p.charName, kNameChars)) + "</FONT>";
            std::string words = Excerpt(p.text, kExcerptChars);
            if (!words.empty()) label += "<BR/><FONT POINT-SIZE=\"9\">" + shown(words) + "</FONT>";
            if (p.kind == PassageKind::End)
                n.attributes = {{"peripheries", "2"}, {"fillcolor", kEnd}};
            else if (p.mayEnd)
                label += "<BR/><I>may end here</I>";
        }
        if (!reached)
            n.attributes.insert(n.attributes.end(), {{"style", "rounded,filled,dashed"},
                                                     {"fillcolor", kGreyFill},
                                                     {"fontcolor", kGreyInk},
                                                     {"color", kGreyInk}});
        if (!canEnd)
            n.attributes.insert(n.attributes.end(), {{"color", kDeadEnd}, {"penwidth", "2.6"}});
        n.label = label;
        d.nodes.push_back(std::move(n));

        if (p.kind == PassageKind::End) continue;
        for (std::size_t k = 0; k < p.next.size(); ++k) {
            DrawingEdge e;
            e.from = p.name;
            e.to = p.next[k];
            if (p.kind == PassageKind::Branch && k < p.options.size()) {
                const TemplateOption& o = p.options[k];
                e.label = wrapped(o.label, kEdgeLineChars);
                if (o.price) {
                    e.label += "<BR/><B>◆ " + std::to_string(*o.price) + "</B>";
                    e.attributes = {{"color", kPaid}, {"fontcolor", kPaidInk}, {"penwidth", "2"}};
                }
            }
            // A way on behind a condition is possible, not certain: dotted, and said so.
            if (k < p.possibleNext.size() && p.possibleNext[k]) {
                e.label = e.label.empty() ? "<I>if…</I>" : "<I>if…</I> " + e.label;
                e.attributes.push_back({"style", "dotted"});
            } else if (!reached) {
                e.attributes.push_back({"style", "dashed"});
            }
            d.edges.push_back(std::move(e));
        }
    }
    d.label = title;
    arrange(t, d);
    if (!t.firstPassage.empty()) {
        DrawingNode start;
        start.id = uniqueId(ids, "start");
        start.label = "<B>start</B>";
        start.attributes = {{"shape", "circle"},    {"style", "filled"}, {"fillcolor", kStart},
                            {"fontcolor", "white"}, {"color", kStart},   {"fontsize", "10"}};
        if (d.nodes.front().position) {
            const auto& first = d.nodes[startIndex(t)].position;
            start.position = std::pair{first->first, first->second + kRow * 0.8};
        }
        d.nodes.insert(d.nodes.begin(), start);
        d.edges.insert(d.edges.begin(),
                       {start.id, t.firstPassage, "", {{"color", kStart}, {"penwidth", "2"}}});
    }
    return d;
}

}  // namespace sb
