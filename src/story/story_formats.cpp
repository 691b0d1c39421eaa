#include "story/story_formats.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cctype>

#include "platform/text/json_reader.h"
#include "platform/text/json_writer.h"
#include "platform/text/unicode.h"

namespace sb {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

struct Link {
    std::optional<std::string> name, link;
};

// One passage as its source has it. Members a JSON source leaves out stay absent, so the
// parser meets the same gaps it would have met in the source.
struct Passage {
    std::optional<std::string> name;
    std::optional<std::vector<std::string>> tags;
    std::optional<std::string> text;
    std::optional<std::vector<Link>> links;  // absent: the links are found in the text
    std::string pid;                         // the source's own, for its declared start
};

struct Story {
    std::string title, ifid;
    std::string format;  // the story format the source declares
    std::string init;    // what runs before the first passage: StoryInit, startup passages
    std::optional<std::string> start;     // the start passage the source declares, by name
    std::optional<std::string> startPid;  // ... or by the source's passage id
    std::vector<Passage> passages;
};

std::string_view withoutByteOrderMark(const std::string& text) {
    std::string_view v = text;
    if (v.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        v.remove_prefix(kByteOrderMark.size());
    return v;
}

std::string withoutSetter(const std::string& inner) {
    std::size_t at = inner.find("][");
    return at == std::string::npos ? inner : inner.substr(0, at);
}

// Where Twine divides a link's text into label and target: the divider's position and
// length, and whether the target stands before it. Twine takes an empty target as no
// divider at all and tries the next kind.
struct Divider {
    std::size_t at = std::string::npos, length = 0;
    bool targetFirst = false;
};

Divider dividerOf(const std::string& s) {
    if (std::size_t a = s.rfind("->"); a != std::string::npos && a + 2 < s.size())
        return {a, 2, false};
    if (std::size_t b = s.find("<-"); b != std::string::npos && b > 0) return {b, 2, true};
    if (std::size_t c = s.rfind('|'); c != std::string::npos && c + 1 < s.size())
        return {c, 1, false};
    return {};
}

std::vector<std::string> splitTags(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

std::string trimEnd(std::string s) {
    while (!s.empty() &&
           (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

bool hasTag(const Passage& p, const char* tag) {
    if (!p.tags) return false;
    for (const std::string& t : *p.tags)
        if (t == tag) return true;
    return false;
}

// Writes the passage document, leaving out the special passages and saying which.
std::string writeDocument(const Story& story, bool linksFromText, const StoryReadOptions& options,
                          std::vector<std::string>& notes) {
    std::vector<const Passage*> kept;
    std::string skipped;
    int skippedCount = 0;
    for (const Passage& p : story.passages) {
        const std::string name = p.name.value_or("");
        const char* why = IsSpecialPassageName(name) ? ""
                          : hasTag(p, "script")      ? " (script)"
                          : hasTag(p, "stylesheet")  ? " (stylesheet)"
                          : hasTag(p, "widget")      ? " (widget)"
                                                     : nullptr;
        if (!why) {
            kept.push_back(&p);
            continue;
        }
        // The title and the story data are read, not skipped; StoryInit runs first.
        if (name == "StoryTitle" || name == "StoryData" || name == "StoryInit") continue;
        skipped += (skippedCount++ ? ", " : "") + name + why;
    }
    if (skippedCount)
        notes.push_back("left out " + std::to_string(skippedCount) +
                        (skippedCount == 1 ? " passage" : " passages") +
                        " that only a Twine story format reads: " + skipped);

    std::string startName;
    if (story.start) startName = *story.start;
    for (const Passage& p : story.passages)
        if (story.startPid && p.pid == *story.startPid && p.name) startName = *p.name;

    JsonWriter w(options.pretty ? JsonWriter::Style::Pretty : JsonWriter::Style::Compact);
    w.BeginObject();
    w.Key("passages").BeginArray();
    std::string startPid;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const Passage& p = *kept[i];
        const std::string pid = std::to_string(i + 1);
        if (p.name && *p.name == startName && startPid.empty()) startPid = pid;
        w.BeginObject();
        if (p.name) w.Key("name").String(*p.name);
        if (p.tags) {
            w.Key("tags").BeginArray();
            for (const std::string& t : *p.tags) w.String(t);
            w.EndArray();
        }
        if (p.text) w.Key("text").String(*p.text);
        w.Key("links").BeginArray();
        if (p.links) {
            for (const Link& l : *p.links) {
                w.BeginObject();
                if (l.name) w.Key("name").String(*l.name);
                if (l.link) w.Key("link").String(*l.link);
                w.EndObject();
            }
        } else if (linksFromText && p.text) {
            for (const std::string& inner : LinkMarkupOf(*p.text))
                w.BeginObject()
                    .Key("name")
                    .String(inner)
                    .Key("link")
                    .String(LinkTarget(inner))
                    .EndObject();
        }
        w.EndArray();
        w.Key("pid").String(pid);
        w.EndObject();
    }
    w.EndArray();
    if (!story.title.empty()) w.Key("name").String(story.title);
    if (!startPid.empty()) w.Key("startnode").String(startPid);
    if (!story.ifid.empty()) w.Key("ifid").String(story.ifid);
    if (!story.format.empty()) w.Key("format").String(story.format);
    // StoryInit first, then the passages tagged startup, in story order.
    std::string init = story.init;
    for (const Passage& p : story.passages)
        if (p.name && *p.name == "StoryInit" && p.text) init += *p.text + "\n";
    for (const Passage& p : story.passages)
        if (hasTag(p, "startup") && p.text) init += *p.text + "\n";
    if (!init.empty()) w.Key("init").String(init);
    w.EndObject();
    if (!startName.empty() && startPid.empty())
        notes.push_back("the declared start passage '" + startName +
                        "' is not a passage of the story");
    return w.str();
}

// ---- Twee -----------------------------------------------------------------------------

// A Twee 2 position block, "<12,34>", at the end of `s`: its start, or npos.
std::size_t positionBlockAt(const std::string& s) {
    std::string t = trimEnd(s);
    if (t.empty() || t.back() != '>') return std::string::npos;
    std::size_t open = t.rfind('<');
    if (open == std::string::npos) return std::string::npos;
    bool comma = false;
    for (std::size_t i = open + 1; i + 1 < t.size(); ++i) {
        char c = t[i];
        if (c == ',' && !comma)
            comma = true;
        else if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ' ')
            return std::string::npos;
    }
    return comma ? open : std::string::npos;
}

// Reads one header (the text after "::"): a name with backslash escapes, then an optional
// [tag list], then optional {metadata} (Twee 3) or <x,y> position (Twee 2), both ignored.
bool parseHeader(const std::string& h, Passage& p, std::string& error) {
    std::size_t i = 0;
    while (i < h.size() && h[i] == ' ') ++i;
    std::string name;
    for (; i < h.size(); ++i) {
        char c = h[i];
        if (c == '\\' && i + 1 < h.size()) {
            name += h[++i];
        } else if (c == '[' || c == '{') {
            break;
        } else {
            name += c;
        }
    }
    if (std::size_t at = positionBlockAt(name); at != std::string::npos) name.erase(at);
    p.name = Unicode::Trim(name);
    if (p.name->empty()) {
        error = "a passage header has no name";
        return false;
    }
    p.tags.emplace();
    while (i < h.size() && h[i] == ' ') ++i;
    if (i < h.size() && h[i] == '[') {
        std::size_t close = h.find(']', i);
        if (close == std::string::npos) {
            error = "the tag list of passage '" + *p.name + "' is not closed";
            return false;
        }
        p.tags = splitTags(h.substr(i + 1, close - i - 1));
    }
    return true;
}

void readStoryData(const std::string& data, Story& story, std::vector<std::string>& notes) {
    JsonDocument doc = JsonDocument::Parse(data);
    if (!doc.ok() || !doc.Root().IsObject()) {
        notes.push_back("StoryData is not JSON, so its start passage is not read");
        return;
    }
    JsonValue root = doc.Root();
    if (root.Has("ifid")) story.ifid = root["ifid"].Text();
    if (root.Has("start")) story.start = root["start"].Text();
    if (root.Has("format")) story.format = root["format"].Text();
}

std::optional<std::string> fromTwee(std::string_view text, const StoryReadOptions& options,
                                    std::vector<std::string>& notes, std::string& error) {
    Story story;
    Passage* current = nullptr;
    std::size_t lineNo = 0, pos = 0, firstStray = 0, lastStray = 0;
    bool any = false;
    std::string storyData;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line(text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo;
        if (line.rfind("::", 0) == 0) {
            Passage p;
            if (!parseHeader(line.substr(2), p, error)) {
                error = "line " + std::to_string(lineNo) + ": " + error;
                return std::nullopt;
            }
            p.text.emplace();
            p.pid = std::to_string(story.passages.size() + 1);
            any = true;
            story.passages.push_back(std::move(p));
            current = &story.passages.back();
        } else if (current) {
            // Twee escapes a line of text that would read as a header.
            if (line.rfind("\\::", 0) == 0) line.erase(0, 1);
            if (!current->text->empty() || !line.empty()) {
                if (!current->text->empty()) *current->text += '\n';
                *current->text += line;
            }
        } else if (!Unicode::Trim(line).empty()) {
            if (!firstStray) firstStray = lineNo;
            lastStray = lineNo;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    if (!any) {
        error = "no passage headers (lines starting with ::)";
        return std::nullopt;
    }
    if (firstStray)
        notes.push_back((firstStray == lastStray ? "line " + std::to_string(firstStray)
                                                 : "lines " + std::to_string(firstStray) + "-" +
                                                       std::to_string(lastStray)) +
                        ": text before the first passage header is skipped");
    for (Passage& p : story.passages) {
        *p.text = trimEnd(*p.text);
        if (*p.name == "StoryTitle") story.title = Unicode::Trim(*p.text);
        if (*p.name == "StoryData") readStoryData(*p.text, story, notes);
    }
    return writeDocument(story, true, options, notes);
}

// ---- Published HTML and archives ------------------------------------------------------

std::string attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return "";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

bool named(xmlNode* n, const char* tag) {
    return n->type == XML_ELEMENT_NODE &&
           std::string_view(reinterpret_cast<const char*>(n->name)) == tag;
}

void collect(xmlNode* n, const char* tag, std::vector<xmlNode*>& out) {
    for (; n; n = n->next) {
        if (named(n, tag)) {
            out.push_back(n);
            continue;
        }
        collect(n->children, tag, out);
    }
}

std::optional<std::string> fromHtml(std::string_view text, const StoryReadOptions& options,
                                    std::vector<std::string>& notes, std::string& error) {
    htmlDocPtr doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) {
        error = "the HTML could not be read";
        return std::nullopt;
    }
    std::vector<xmlNode*> stories;
    collect(xmlDocGetRootElement(doc), "tw-storydata", stories);
    auto names = [&] {
        std::string list;
        for (std::size_t i = 0; i < stories.size(); ++i)
            list += (i ? ", '" : "'") + attr(stories[i], "name") + "'";
        return list;
    };
    xmlNode* chosen = nullptr;
    if (stories.empty()) {
        error = "no tw-storydata element: this is not a published story";
    } else if (!options.story.empty()) {
        for (xmlNode* s : stories)
            if (!chosen && attr(s, "name") == options.story) chosen = s;
        if (!chosen)
            error =
                "there is no story named '" + options.story + "' here; the stories are " + names();
    } else if (stories.size() > 1) {
        error = "an archive of " + std::to_string(stories.size()) + " stories (" + names() +
                "): pick one with --story NAME";
    } else {
        chosen = stories[0];
    }
    if (!chosen) {
        xmlFreeDoc(doc);
        return std::nullopt;
    }
    Story story;
    story.title = attr(chosen, "name");
    story.ifid = attr(chosen, "ifid");
    story.format = attr(chosen, "format");
    if (std::string start = attr(chosen, "startnode"); !start.empty()) story.startPid = start;
    std::vector<xmlNode*> nodes;
    collect(chosen->children, "tw-passagedata", nodes);
    for (xmlNode* n : nodes) {
        Passage p;
        p.name = attr(n, "name");
        p.tags = splitTags(attr(n, "tags"));
        p.pid = attr(n, "pid");
        xmlChar* content = xmlNodeGetContent(n);
        p.text = content ? reinterpret_cast<const char*>(content) : "";
        if (content) xmlFree(content);
        story.passages.push_back(std::move(p));
    }
    xmlFreeDoc(doc);
    return writeDocument(story, true, options, notes);
}

// ---- JSON -----------------------------------------------------------------------------

bool isScalar(const JsonValue& v) {
    return !v.IsArray() && !v.IsObject();
}

// Twison copies each passage out of Twine's HTML as it stands there, entities and all.
std::string decodeEntities(const std::string& s) {
    if (s.find('&') == std::string::npos) return s;
    static const std::pair<std::string_view, char> entities[] = {{"&amp;", '&'},  {"&lt;", '<'},
                                                                 {"&gt;", '>'},   {"&quot;", '"'},
                                                                 {"&#39;", '\''}, {"&apos;", '\''}};
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        bool done = false;
        if (s[i] == '&')
            for (const auto& [entity, c] : entities)
                if (s.compare(i, entity.size(), entity) == 0) {
                    out += c;
                    i += entity.size();
                    done = true;
                    break;
                }
        if (!done) out += s[i++];
    }
    return out;
}

std::optional<std::string> scalarMember(const JsonValue& o, const char* key, bool& odd) {
    if (!o.Has(key)) return std::nullopt;
    JsonValue v = o[key];
    if (!isScalar(v)) {
        odd = true;
        return std::nullopt;
    }
    return v.Text();
}

// A JSON document in the shape the game reads, or Twine 2's own JSON export (passages of
// name, tags and text, the start by name, no link lists). A document of any other shape
// comes back as it is, for the parser to report what it cannot read.
std::string fromJson(std::string_view text, const StoryReadOptions& options,
                     std::vector<std::string>& notes) {
    const std::string whole(text);
    JsonDocument doc = JsonDocument::Parse(whole);
    if (!doc.ok()) return whole;
    JsonValue root = doc.Root();
    if (!root.IsObject() || !root.Has("passages") || !root["passages"].IsArray()) return whole;
    Story story;
    bool odd = false, anyLinks = false;
    for (JsonValue p : root["passages"].Elements()) {
        if (!p.IsObject() || !p.Has("name")) return whole;
        Passage out;
        out.name = scalarMember(p, "name", odd);
        out.text = scalarMember(p, "text", odd);
        if (p.Has("pid")) out.pid = p["pid"].Text();
        if (p.Has("tags")) {
            if (!p["tags"].IsArray()) return whole;
            out.tags.emplace();
            for (JsonValue t : p["tags"].Elements()) {
                if (!isScalar(t)) return whole;
                out.tags->push_back(t.Text());
            }
        }
        if (p.Has("links")) {
            if (!p["links"].IsArray()) return whole;
            anyLinks = true;
            out.links.emplace();
            for (JsonValue l : p["links"].Elements()) {
                if (!l.IsObject()) return whole;
                out.links->push_back({scalarMember(l, "name", odd), scalarMember(l, "link", odd)});
            }
        }
        if (odd) return whole;
        story.passages.push_back(std::move(out));
    }
    // Twison writes a link list only where the text has links: an ending has none.
    const bool twineExport = !anyLinks && !root.Has("startnode");
    if (!twineExport)
        for (Passage& p : story.passages)
            if (!p.links) p.links.emplace();
    if (root.Has("startnode") && root.Has("creator"))
        for (Passage& p : story.passages) {
            if (p.text) p.text = decodeEntities(*p.text);
            if (p.links)
                for (Link& l : *p.links) {
                    if (l.name) l.name = decodeEntities(*l.name);
                    if (l.link) l.link = decodeEntities(*l.link);
                }
        }
    if (root.Has("name") && isScalar(root["name"])) story.title = root["name"].Text();
    if (root.Has("ifid") && isScalar(root["ifid"])) story.ifid = root["ifid"].Text();
    if (root.Has("startnode") && isScalar(root["startnode"]))
        story.startPid = root["startnode"].Text();
    if (root.Has("start") && isScalar(root["start"])) story.start = root["start"].Text();
    if (root.Has("init") && isScalar(root["init"])) story.init = root["init"].Text();
    for (const char* key : {"format", "storyFormat"})
        if (story.format.empty() && root.Has(key) && isScalar(root[key]))
            story.format = root[key].Text();
    return writeDocument(story, twineExport, options, notes);
}

}  // namespace

StoryFormat DetectStoryFormat(const std::string& text) {
    std::string_view v = withoutByteOrderMark(text);
    std::size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || v[i] == '\t' || v[i] == '\r' || v[i] == '\n')) ++i;
    if (i >= v.size()) return StoryFormat::Unknown;
    if (v[i] == '{' || v[i] == '[') return StoryFormat::Json;
    if (v.substr(i, 2) == "::") return StoryFormat::Twee;
    if (v[i] == '<') return StoryFormat::Html;
    // Twee tools skip what stands before the first header; so do we, with a warning.
    if (v.find("\n::") != std::string_view::npos) return StoryFormat::Twee;
    return StoryFormat::Unknown;
}

std::optional<StoryReading> ReadStoryDocument(const std::string& text,
                                              const StoryReadOptions& options, std::string& error) {
    StoryReading out;
    std::string_view body = withoutByteOrderMark(text);
    std::optional<std::string> json;
    switch (DetectStoryFormat(text)) {
        case StoryFormat::Json:
            json = fromJson(body, options, out.notes);
            break;
        case StoryFormat::Twee:
            json = fromTwee(body, options, out.notes, error);
            break;
        case StoryFormat::Html:
            json = fromHtml(body, options, out.notes, error);
            break;
        case StoryFormat::Unknown:
            error = body.empty() ? "the document is empty"
                                 : "not a story document: neither JSON, Twee nor published HTML";
            break;
    }
    if (!json) return std::nullopt;
    out.json = std::move(*json);
    return out;
}

std::optional<std::string> ToPassageJson(const std::string& text, std::string& error) {
    auto reading = ReadStoryDocument(text, {}, error);
    if (!reading) return std::nullopt;
    return std::move(reading->json);
}

std::vector<std::string> LinkMarkupOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = text.find("[[", pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find("]]", open + 2);
        if (close == std::string::npos) break;
        std::size_t nl = text.find('\n', open + 2);
        if (nl < close) {  // a link never spans lines
            pos = nl;
            continue;
        }
        out.push_back(text.substr(open + 2, close - open - 2));
        pos = close + 2;
    }
    return out;
}

bool IsLinksOnly(std::string_view text) {
    if (text.substr(0, 2) != "[[") return false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line(
            text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos));
        pos = nl == std::string_view::npos ? text.size() : nl + 1;
        for (const std::string& inner : LinkMarkupOf(line))
            if (std::size_t at = line.find("[[" + inner + "]]"); at != std::string::npos)
                line.erase(at, inner.size() + 4);
        if (!Unicode::Trim(line).empty()) return false;
    }
    return true;
}

std::string LinkTarget(const std::string& inner) {
    const std::string s = withoutSetter(inner);
    Divider d = dividerOf(s);
    if (d.at == std::string::npos) return s;
    return d.targetFirst ? s.substr(0, d.at) : s.substr(d.at + d.length);
}

std::string LinkLabel(const std::string& inner) {
    const std::string s = withoutSetter(inner);
    Divider d = dividerOf(s);
    if (d.at == std::string::npos) return s;
    return d.targetFirst ? s.substr(d.at + d.length) : s.substr(0, d.at);
}

std::string LinkSetter(const std::string& inner) {
    std::size_t at = inner.find("][");
    return at == std::string::npos ? "" : inner.substr(at + 2);
}

bool IsSpecialPassageName(const std::string& name) {
    for (const char* special : {"StoryTitle", "StoryData", "StoryInit", "StoryAuthor", "StoryMenu",
                                "StoryCaption", "StoryBanner", "StorySubtitle", "StoryShare"})
        if (name == special) return true;
    return false;
}

}  // namespace sb
