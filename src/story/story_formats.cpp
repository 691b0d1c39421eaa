#include "story/story_formats.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <vector>

#include "platform/text/json_writer.h"
#include "platform/text/unicode.h"

namespace sb {
namespace {

struct Passage {
    std::string name;
    std::vector<std::string> tags;
    std::string text;
};

// The texts between "[[" and "]]", in order.
std::vector<std::string> linksOf(const std::string& text) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t open = text.find("[[", pos);
        if (open == std::string::npos) break;
        std::size_t close = text.find("]]", open + 2);
        if (close == std::string::npos) break;
        out.push_back(text.substr(open + 2, close - open - 2));
        pos = close + 2;
    }
    return out;
}

std::string writeDocument(const std::string& title, const std::string& ifid,
                          const std::string& start, const std::vector<Passage>& passages) {
    JsonWriter w(JsonWriter::Style::Compact);
    w.BeginObject();
    w.Key("passages").BeginArray();
    std::string startPid;
    for (std::size_t i = 0; i < passages.size(); ++i) {
        const Passage& p = passages[i];
        std::string pid = std::to_string(i + 1);
        if (p.name == start) startPid = pid;
        w.BeginObject();
        w.Key("text").String(p.text);
        w.Key("links").BeginArray();
        for (const std::string& inner : linksOf(p.text)) {
            w.BeginObject();
            w.Key("name").String(inner);
            w.Key("link").String(LinkTarget(inner));
            w.EndObject();
        }
        w.EndArray();
        w.Key("name").String(p.name);
        w.Key("pid").String(pid);
        w.Key("tags").BeginArray();
        for (const std::string& t : p.tags) w.String(t);
        w.EndArray();
        w.EndObject();
    }
    w.EndArray();
    w.Key("name").String(title);
    if (!startPid.empty()) w.Key("startnode").String(startPid);
    if (!ifid.empty()) w.Key("ifid").String(ifid);
    w.EndObject();
    return w.str();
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
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' ||
                          s.back() == '\t'))
        s.pop_back();
    return s;
}

// Reads one Twee 3 header (the text after "::"): a name with backslash escapes, then an
// optional [tag list], then optional {metadata}, which is ignored.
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
    p.name = Unicode::Trim(name);
    if (p.name.empty()) {
        error = "a passage header has no name";
        return false;
    }
    while (i < h.size() && h[i] == ' ') ++i;
    if (i < h.size() && h[i] == '[') {
        std::size_t close = h.find(']', i);
        if (close == std::string::npos) {
            error = "the tag list of passage '" + p.name + "' is not closed";
            return false;
        }
        p.tags = splitTags(h.substr(i + 1, close - i - 1));
    }
    return true;
}

std::optional<std::string> fromTwee(const std::string& text, std::string& error) {
    std::vector<Passage> passages;
    std::string title, ifid, start = "Start";
    Passage* current = nullptr;
    std::vector<Passage> special;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    bool any = false;
    while (pos <= text.size()) {
        std::size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++lineNo;
        if (line.rfind("::", 0) == 0) {
            Passage p;
            if (!parseHeader(line.substr(2), p, error)) {
                error = "line " + std::to_string(lineNo) + ": " + error;
                return std::nullopt;
            }
            any = true;
            if (p.name == "StoryTitle" || p.name == "StoryData") {
                special.push_back(std::move(p));
                current = &special.back();
            } else {
                passages.push_back(std::move(p));
                current = &passages.back();
            }
        } else if (current) {
            if (!current->text.empty() || !line.empty()) {
                if (!current->text.empty()) current->text += '\n';
                current->text += line;
            }
        } else if (!Unicode::Trim(line).empty()) {
            error = "line " + std::to_string(lineNo) + ": text before the first passage header";
            return std::nullopt;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    if (!any) {
        error = "no passage headers (lines starting with ::)";
        return std::nullopt;
    }
    for (Passage& p : passages) p.text = trimEnd(p.text);
    for (Passage& s : special) {
        if (s.name == "StoryTitle") title = Unicode::Trim(s.text);
        if (s.name == "StoryData") {
            std::string data = Unicode::Trim(s.text);
            // Only the two members we use; the rest of the metadata is the editor's.
            auto member = [&](const char* key) -> std::string {
                std::string k = std::string("\"") + key + "\"";
                std::size_t at = data.find(k);
                if (at == std::string::npos) return "";
                std::size_t q1 = data.find('"', data.find(':', at + k.size()) + 1);
                std::size_t q2 = q1 == std::string::npos ? q1 : data.find('"', q1 + 1);
                if (q1 == std::string::npos || q2 == std::string::npos) return "";
                return data.substr(q1 + 1, q2 - q1 - 1);
            };
            ifid = member("ifid");
            if (std::string s2 = member("start"); !s2.empty()) start = s2;
        }
    }
    return writeDocument(title, ifid, start, passages);
}

std::string attr(xmlNode* n, const char* name) {
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    if (!v) return "";
    std::string s(reinterpret_cast<const char*>(v));
    xmlFree(v);
    return s;
}

void collect(xmlNode* n, xmlNode*& story, std::vector<xmlNode*>& passageNodes) {
    for (; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE) {
            std::string tag(reinterpret_cast<const char*>(n->name));
            if (tag == "tw-storydata" && !story) story = n;
            if (tag == "tw-passagedata") passageNodes.push_back(n);
        }
        collect(n->children, story, passageNodes);
    }
}

std::optional<std::string> fromHtml(const std::string& text, std::string& error) {
    htmlDocPtr doc = htmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    if (!doc) {
        error = "the HTML could not be read";
        return std::nullopt;
    }
    xmlNode* story = nullptr;
    std::vector<xmlNode*> nodes;
    collect(xmlDocGetRootElement(doc), story, nodes);
    if (!story) {
        xmlFreeDoc(doc);
        error = "no tw-storydata element: this is not a published story";
        return std::nullopt;
    }
    std::string startPid = attr(story, "startnode");
    std::string start;
    std::vector<Passage> passages;
    for (xmlNode* n : nodes) {
        Passage p;
        p.name = attr(n, "name");
        p.tags = splitTags(attr(n, "tags"));
        xmlChar* content = xmlNodeGetContent(n);
        if (content) {
            p.text = reinterpret_cast<const char*>(content);
            xmlFree(content);
        }
        if (attr(n, "pid") == startPid) start = p.name;
        passages.push_back(std::move(p));
    }
    std::string title = attr(story, "name"), ifid = attr(story, "ifid");
    xmlFreeDoc(doc);
    return writeDocument(title, ifid, start, passages);
}

}  // namespace

StoryFormat DetectStoryFormat(const std::string& text) {
    std::size_t i = 0;
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;  // a byte-order mark
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' ||
                               text[i] == '\n'))
        ++i;
    if (i >= text.size()) return StoryFormat::Unknown;
    if (text[i] == '{' || text[i] == '[') return StoryFormat::Json;
    if (text.compare(i, 2, "::") == 0) return StoryFormat::Twee;
    if (text[i] == '<') return StoryFormat::Html;
    return StoryFormat::Unknown;
}

std::optional<std::string> ToPassageJson(const std::string& text, std::string& error) {
    switch (DetectStoryFormat(text)) {
        case StoryFormat::Json: return text;
        case StoryFormat::Twee: return fromTwee(text, error);
        case StoryFormat::Html: return fromHtml(text, error);
        case StoryFormat::Unknown: break;
    }
    error = text.empty() ? "the document is empty"
                         : "not a story document: neither JSON, Twee nor published HTML";
    return std::nullopt;
}

std::string LinkTarget(const std::string& inner) {
    if (std::size_t bar = inner.find('|'); bar != std::string::npos) return inner.substr(bar + 1);
    if (std::size_t arrow = inner.rfind("->"); arrow != std::string::npos)
        return inner.substr(arrow + 2);
    if (std::size_t back = inner.find("<-"); back != std::string::npos) return inner.substr(0, back);
    return inner;
}

std::string LinkLabel(const std::string& inner) {
    if (std::size_t bar = inner.find('|'); bar != std::string::npos) return inner.substr(0, bar);
    if (std::size_t arrow = inner.rfind("->"); arrow != std::string::npos)
        return inner.substr(0, arrow);
    if (std::size_t back = inner.find("<-"); back != std::string::npos) return inner.substr(back + 2);
    return inner;
}

}  // namespace sb
