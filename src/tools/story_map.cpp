#include "tools/story_map.h"

#include <algorithm>
#include <set>

#include "platform/text/unicode.h"
#include "stage/location_table.h"

namespace sb {
namespace {

constexpr std::size_t kExcerptChars = 44;
constexpr std::size_t kEdgeLineChars = 26;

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
        std::string label = "<B>" + HtmlLabelText(p.name) + "</B>";
        if (p.kind == PassageKind::SceneChange) {
            std::vector<std::string> places, cast;
            for (const std::string& item : p.itemsToActivate)
                (FindLocation(item) ? places : cast).push_back(item);
            std::string who;
            for (const std::string& c : cast) who += (who.empty() ? "" : " · ") + c;
            label = "<FONT POINT-SIZE=\"9\">" + HtmlLabelText(p.name) + "</FONT>";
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
                         "\">" + shown(p.charName) + "</FONT>";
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
    if (!t.firstPassage.empty()) {
        DrawingNode start;
        start.id = uniqueId(ids, "start");
        start.label = "<B>start</B>";
        start.attributes = {{"shape", "circle"},    {"style", "filled"}, {"fillcolor", kStart},
                            {"fontcolor", "white"}, {"color", kStart},   {"fontsize", "10"}};
        d.nodes.insert(d.nodes.begin(), start);
        d.edges.insert(d.edges.begin(),
                       {start.id, t.firstPassage, "", {{"color", kStart}, {"penwidth", "2"}}});
    }
    return d;
}

}  // namespace sb
