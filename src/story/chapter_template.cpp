#include "story/chapter_template.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/core/scene_object.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/json_reader.h"
#include "platform/text/json_writer.h"
#include "platform/text/unicode.h"
#include "platform/ui/ui.h"
#include "progress/languages.h"
#include "stage/ref_script.h"
#include "story/chapter_control.h"
#include "story/chapter_paths.h"
#include "story/chapter_run.h"
#include "story/chapter_script.h"
#include "story/json_parser_script.h"
#include "story/location_table.h"
#include "story/passag_script.h"
#include "story/passage_view.h"
#include "story/story_formats.h"
#include "story/story_script.h"

namespace sb {
namespace {

const char* kindName(PassageKind k) {
    switch (k) {
        case PassageKind::Plain:
            return "plain";
        case PassageKind::Branch:
            return "branch";
        case PassageKind::End:
            return "end";
        case PassageKind::SceneChange:
            return "scene-change";
        case PassageKind::ChangeRoom:
            return "change-room";
    }
    return "plain";
}

std::optional<PassageKind> kindFrom(const std::string& s) {
    for (PassageKind k : {PassageKind::Plain, PassageKind::Branch, PassageKind::End,
                          PassageKind::SceneChange, PassageKind::ChangeRoom})
        if (s == kindName(k)) return k;
    return std::nullopt;
}

void writeStrings(JsonWriter& w, const char* key, const std::vector<std::string>& list) {
    w.Key(key).BeginArray();
    for (const std::string& s : list) w.String(s);
    w.EndArray();
}

void writeActions(JsonWriter& w, const char* key, const std::vector<Action>& list) {
    w.Key(key).BeginArray();
    for (const Action& a : list) {
        w.BeginObject().Key("operation").String(a.operation);
        if (!a.target.empty()) w.Key("target").String(a.target);
        if (!a.argument.empty()) w.Key("argument").String(a.argument);
        w.EndObject();
    }
    w.EndArray();
}

std::vector<std::string> readStrings(const JsonValue& v) {
    std::vector<std::string> out;
    for (JsonValue e : v.Elements()) out.push_back(e.Text());
    return out;
}

std::vector<Action> readActions(const JsonValue& v) {
    std::vector<Action> out;
    for (JsonValue e : v.Elements()) {
        Action a;
        a.operation = e["operation"].Text();
        if (e.Has("target")) a.target = e["target"].Text();
        if (e.Has("argument")) a.argument = e["argument"].Text();
        out.push_back(std::move(a));
    }
    return out;
}

// "Wear the gown {3}" → label "Wear the gown", price 3. A marker that is not a whole
// number of gems is reported; the label keeps its text then.
}  // namespace

std::optional<int> TakePrice(std::string& label, std::string& problem) {
    std::string t = Unicode::Trim(label);
    if (t.empty() || t.back() != '}') return std::nullopt;
    std::size_t open = t.rfind('{');
    if (open == std::string::npos) return std::nullopt;
    std::string inside = Unicode::Trim(t.substr(open + 1, t.size() - open - 2));
    bool digits = !inside.empty() && inside.size() <= 6;
    for (char c : inside) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits || std::stoi(inside) < 1) {
        problem = "the price {" + inside + "} is not a whole number of gems from 1 up";
        return std::nullopt;
    }
    label = Unicode::Trim(t.substr(0, open));
    return std::stoi(inside);
}

namespace {

// Sound cues that passage tags ask for, as the node's start and leave actions.
void addCues(const JsonValue& passage, TemplatePassage& out) {
    if (!passage.Has("tags") || !passage["tags"].IsArray()) return;
    bool ringing = false;
    for (JsonValue t : passage["tags"].Elements()) {
        std::string tag = Unicode::ToUpper(t.Text());
        const char* op = nullptr;
        if (tag == "INCOMING" || tag == "CALL")
            op = "IncomingCall", ringing = true;
        else if (tag == "OUTGOING")
            op = "OutgoingCall", ringing = true;
        else if (tag == "SCHOOLRINGING")
            op = "SchoolRing";
        else if (tag == "KNOCKING")
            op = "Knocking";
        else if (tag == "SUSPENSESTART")
            op = "SuspensfulMusic";
        else if (tag == "SUSPENSEEND")
            op = "StopSuspensfulMusic";
        if (!op) continue;
        bool dup = false;
        for (const Action& a : out.onStart) dup = dup || a.operation == op;
        if (!dup) out.onStart.push_back({"", op, ""});
    }
    if (ringing) out.onDisable.push_back({"", "StopRinging", ""});
}

// The target a link reaches. Twine's forms carry it as "link" and are read by Twine's
// rules; a link of a JSON passage document that has only its text leads to the part after
// its first bar (a leading bar kept, as the parser reads it). Empty when that is no passage.
std::string resolveTarget(const std::string& whole, const std::optional<std::string>& own,
                          const std::string& afterBar, const std::set<std::string>& names) {
    if (own) {
        if (names.count(*own)) return *own;
        if (std::string t = LinkTarget(whole); !whole.empty() && names.count(t)) return t;
        return "";
    }
    return names.count(afterBar) ? afterBar : "";
}

// The target a broken link means, for its message: never its label.
std::string missingTarget(const std::string& whole, const std::optional<std::string>& own,
                          const std::string& afterBar) {
    if (own) return *own != whole ? *own : LinkTarget(whole);
    return afterBar;
}

// The button's label: Twine's rules for Twine's forms, else the part before the first bar.
std::string labelOf(const std::string& whole, const std::optional<std::string>& own) {
    if (own) return LinkLabel(whole.empty() ? *own : whole);
    std::size_t bar = whole.find('|');
    return bar != std::string::npos && bar >= 1 ? whole.substr(0, bar) : whole;
}

// One warning per passage for what its story format has that the game does not play: the
// first construct, with the line it stands on, and how many more there are.
void reportUnsupported(const std::string& passage, const std::vector<std::string>& notes,
                       std::vector<StoryProblem>& problems) {
    if (notes.empty()) return;
    std::string message = notes[0];
    if (notes.size() > 1)
        message += " (and " + std::to_string(notes.size() - 1) + " more in this passage)";
    problems.push_back({passage, message, false});
}

// Why the parser gave up on a passage's text, said as the author would fix it.
std::string whyTextWasNotRead(const JsonValue& doc) {
    JsonValue links = doc["links"];
    for (std::size_t j = 0; j < links.Count(); ++j)
        if (!links.At(j).Has("name")) return "link " + std::to_string(j + 1) + " has no \"name\"";
    if (!doc.Has("text")) return "";  // said already
    std::string text = doc["text"].Text();
    std::size_t k = text.find("\n\n[[");
    if (k == std::string::npos || k == 0) k = text.find("\n[[");
    if (k == std::string::npos || k == 0) return "the passage text could not be read";
    std::string rest = Unicode::Trim(std::string_view(text).substr(0, k));
    if (std::size_t c = rest.find(':'); c != std::string::npos && c >= 1) rest = rest.substr(c + 1);
    std::size_t open = rest.find('('), close = rest.find(')');
    if (open != std::string::npos && close == std::string::npos)
        return "the '(' of the emotion is never closed by a ')'";
    if (open != std::string::npos && close < open)
        return "a ')' comes before the first '(': the emotion is read between the first '(' and "
               "the first ')', so use no other parentheses in the text";
    return "the passage text could not be read";
}

// The chapter begins at the passage named Start; without one, at the start passage the
// story declares (Twine's own start, such as its "Untitled Passage").
void chooseStart(const JsonParserScript& importer, const JsonValue& root, ChapterTemplate& t,
                 std::vector<StoryProblem>& problems) {
    if (SceneObject* r = importer.lastRoot()) {
        auto* chapter = r->GetComponent<ChapterScript>();
        if (chapter && chapter->firstPassage) t.firstPassage = chapter->firstPassage->name();
    }
    std::string declared;
    if (root.Has("startnode")) {
        const std::string pid = root["startnode"].Text();
        for (JsonValue p : root["passages"].Elements())
            if (p.IsObject() && p.Has("pid") && p["pid"].Text() == pid && p.Has("name")) {
                declared = p["name"].Text();
                break;
            }
    }
    if (t.firstPassage.empty()) {
        t.firstPassage = declared;
    } else if (!declared.empty() && declared != t.firstPassage) {
        problems.push_back({"",
                            "the story declares '" + declared +
                                "' as its start, but the chapter begins at '" + t.firstPassage +
                                "', the passage named Start",
                            false});
    }
    if (t.firstPassage.empty() && !t.passages.empty())
        problems.push_back({"", "there is no start passage (a passage named Start)", true});
}

// A story written for Twine has no CHAPTEREND: its passages without links are its endings,
// and each ends the chapter. The author hears once which ones they are.
void noteEndings(const ChapterTemplate& t, std::vector<StoryProblem>& problems) {
    std::string names;
    int count = 0;
    for (const TemplatePassage& p : t.passages)
        if (p.kind == PassageKind::End) names += (count++ ? ", " : "") + p.name;
    std::string possible;
    int possibleCount = 0;
    for (const TemplatePassage& p : t.passages)
        if (p.mayEnd) possible += (possibleCount++ ? ", " : "") + p.name;
    if (count > 0) {
        const std::string what = count == 1 ? " ending: " : " endings: ";
        problems.push_back({"", std::to_string(count) + what + names, false, true});
    }
    if (possibleCount > 0)
        problems.push_back({"",
                            std::to_string(possibleCount) +
                                (possibleCount == 1 ? " possible ending" : " possible endings") +
                                ", where every way on stands behind a condition: " + possible,
                            false, true});
}

}  // namespace

std::string TemplatePath(const std::string& code, int chapter) {
    return "Chapters/local_" + code + "/" + code + "Chapter" + std::to_string(chapter);
}

int ChapterTemplate::branchCount() const {
    int n = 0;
    for (const auto& p : passages) n += p.kind == PassageKind::Branch;
    return n;
}

int ChapterTemplate::paidOptionCount() const {
    int n = 0;
    for (const auto& p : passages)
        for (const auto& o : p.options) n += o.price.has_value();
    return n;
}

std::string ChapterTemplate::ToJson() const {
    JsonWriter w(JsonWriter::Style::Pretty);
    w.BeginObject();
    w.Key("format").String("stagebook chapter template");
    w.Key("version").Int(kVersion);
    w.Key("name").String(name).Key("language").String(language).Key("chapter").Int(chapter);
    w.Key("title").String(title).Key("firstPassage").String(firstPassage);
    if (!format.empty()) w.Key("storyFormat").String(format);
    if (!init.empty()) w.Key("init").String(init);
    w.Key("passages").BeginArray();
    for (const TemplatePassage& p : passages) {
        w.BeginObject();
        w.Key("name").String(p.name).Key("kind").String(kindName(p.kind));
        w.Key("isChangeScene").Bool(p.isChangeScene).Key("isChangeRoom").Bool(p.isChangeRoom);
        w.Key("isChangeCharsDefaultClothes").Int(p.isChangeCharsDefaultClothes);
        writeStrings(w, "itemsToActivate", p.itemsToActivate);
        w.Key("charName").String(p.charName).Key("emotion").String(p.emotion);
        w.Key("text").String(p.text);
        writeStrings(w, "links", p.links);
        w.Key("speakerLabel").String(p.speakerLabel);
        if (p.speakerStandIn) w.Key("speakerStandIn").Bool(true);
        writeStrings(w, "next", p.next);
        w.Key("options").BeginArray();
        for (const TemplateOption& o : p.options) {
            w.BeginObject().Key("label").String(o.label).Key("target").String(o.target);
            if (o.price) w.Key("price").Int(*o.price);
            if (!o.earlierMark.empty()) w.Key("earlierMark").String(o.earlierMark);
            if (o.conditional) w.Key("conditional").Bool(true);
            if (!o.url.empty()) w.Key("url").String(o.url);
            w.EndObject();
        }
        w.EndArray();
        writeActions(w, "onStart", p.onStart);
        writeActions(w, "onDisable", p.onDisable);
        if (!p.script.empty()) w.Key("script").String(p.script);
        if (p.mayEnd) w.Key("mayEnd").Bool(true);
        if (std::find(p.possibleNext.begin(), p.possibleNext.end(), true) != p.possibleNext.end()) {
            w.Key("possibleNext").BeginArray();
            for (bool b : p.possibleNext) w.Bool(b);
            w.EndArray();
        }
        if (!p.reads.empty()) writeStrings(w, "reads", p.reads);
        if (!p.sets.empty()) writeStrings(w, "sets", p.sets);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    return w.str();
}

std::optional<ChapterTemplate> ChapterTemplate::FromJson(const std::string& text,
                                                         std::string& error) {
    JsonDocument doc = JsonDocument::Parse(text);
    if (!doc.ok()) {
        error = "not JSON: " + doc.error();
        return std::nullopt;
    }
    try {
        JsonValue root = doc.Root();
        if (!root.Has("format") || root["format"].Text() != "stagebook chapter template") {
            error = "not a chapter template";
            return std::nullopt;
        }
        if (root["version"].Text() != std::to_string(kVersion)) {
            error = "chapter template version " + root["version"].Text() + ", expected " +
                    std::to_string(kVersion) + ": import the chapter again";
            return std::nullopt;
        }
        ChapterTemplate t;
        t.name = root["name"].Text();
        t.language = root["language"].Text();
        t.chapter = static_cast<int>(root["chapter"].Int());
        t.title = root["title"].Text();
        t.firstPassage = root["firstPassage"].Text();
        if (root.Has("storyFormat")) t.format = root["storyFormat"].Text();
        if (root.Has("init")) t.init = root["init"].Text();
        std::set<std::string> names;
        for (JsonValue p : root["passages"].Elements()) {
            TemplatePassage tp;
            tp.name = p["name"].Text();
            auto kind = kindFrom(p["kind"].Text());
            if (!kind) throw JsonError("passage '" + tp.name + "' has an unknown kind");
            tp.kind = *kind;
            tp.isChangeScene = p["isChangeScene"].Bool();
            tp.isChangeRoom = p["isChangeRoom"].Bool();
            tp.isChangeCharsDefaultClothes =
                static_cast<int>(p["isChangeCharsDefaultClothes"].Int());
            tp.itemsToActivate = readStrings(p["itemsToActivate"]);
            tp.charName = p["charName"].Text();
            tp.emotion = p["emotion"].Text();
            tp.text = p["text"].Text();
            tp.links = readStrings(p["links"]);
            tp.speakerLabel = p["speakerLabel"].Text();
            tp.speakerStandIn = p.Has("speakerStandIn") && p["speakerStandIn"].Bool();
            tp.next = readStrings(p["next"]);
            for (JsonValue o : p["options"].Elements()) {
                TemplateOption to;
                to.label = o["label"].Text();
                to.target = o["target"].Text();
                if (o.Has("price")) to.price = static_cast<int>(o["price"].Int());
                if (o.Has("earlierMark")) to.earlierMark = o["earlierMark"].Text();
                if (o.Has("conditional")) to.conditional = o["conditional"].Bool();
                if (o.Has("url")) to.url = o["url"].Text();
                tp.options.push_back(std::move(to));
            }
            tp.onStart = readActions(p["onStart"]);
            tp.onDisable = readActions(p["onDisable"]);
            if (p.Has("script")) tp.script = p["script"].Text();
            if (p.Has("mayEnd")) tp.mayEnd = p["mayEnd"].Bool();
            if (p.Has("possibleNext"))
                for (JsonValue b : p["possibleNext"].Elements())
                    tp.possibleNext.push_back(b.Bool());
            if (p.Has("reads")) tp.reads = readStrings(p["reads"]);
            if (p.Has("sets")) tp.sets = readStrings(p["sets"]);
            names.insert(tp.name);
            t.passages.push_back(std::move(tp));
        }
        // Every reference must land on a passage of the template.
        for (const TemplatePassage& p : t.passages) {
            for (const std::string& n : p.next)
                if (!n.empty() && !names.count(n))
                    throw JsonError("passage '" + p.name + "' leads to missing '" + n + "'");
            for (const TemplateOption& o : p.options)
                if (o.url.empty() && !names.count(o.target))
                    throw JsonError("an option of '" + p.name + "' leads to missing '" + o.target +
                                    "'");
            if (p.kind == PassageKind::Branch && p.options.size() != p.next.size())
                throw JsonError("passage '" + p.name + "' has options without targets");
        }
        if (!t.firstPassage.empty() && !names.count(t.firstPassage))
            throw JsonError("the start passage '" + t.firstPassage + "' is missing");
        return t;
    } catch (const JsonError& e) {
        error = std::string("damaged chapter template: ") + e.what();
        return std::nullopt;
    }
}

SceneObject* ChapterTemplate::Instantiate(SceneObject& parent) const {
    SceneObject* root = parent.AddChild(name, false);
    auto* chapterScript = root->AddComponent<ChapterScript>();
    root->AddComponent<Canvas>()->sortingOrder = 10;
    // The nodes share one copy of the template, which their views are built from.
    auto shared = std::make_shared<const ChapterTemplate>(*this);
    chapterScript->run = std::make_unique<ChapterRun>(shared, ChapterControl::currentChapterID);
    ChapterRun* run = chapterScript->run.get();
    const bool rtl = RightToLeft(language);
    std::map<std::string_view, SceneObject*> byName;
    std::vector<PassagScript*> nodes;
    nodes.reserve(passages.size());
    for (std::size_t i = 0; i < passages.size(); ++i) {
        const TemplatePassage& p = passages[i];
        SceneObject* o = root->AddChild(p.name, false);
        auto* n = o->AddComponent<PassagScript>();
        n->isChangeScene = p.isChangeScene;
        n->isChangeRoom = p.isChangeRoom;
        n->isChangeCharsDefaultClothes = p.isChangeCharsDefaultClothes;
        n->itemsToActivate = p.itemsToActivate;
        n->charName = p.charName;
        n->text = p.text;
        n->emotion = p.emotion;
        n->links = p.links;
        n->speakerStandIn = p.speakerStandIn;
        n->endsChapter = p.kind == PassageKind::End;
        n->run = run;
        n->OnStartEvent.actions = p.onStart;
        n->OnDisableEvent.actions = p.onDisable;
        if (p.script.empty()) {
            n->prepare = [shared, i, rtl](PassagScript& self) {
                BuildPassageView(self, shared->passages[i], rtl);
            };
        } else {
            n->chapterTemplate = shared;
            n->templateIndex = i;
        }
        byName.emplace(o->name(), o);
        nodes.push_back(n);
    }
    for (std::size_t i = 0; i < passages.size(); ++i)
        for (const std::string& target : passages[i].next) {
            auto it = byName.find(target);
            nodes[i]->linkRefs.push_back(it == byName.end() ? nullptr : it->second);
        }
    if (auto it = byName.find(firstPassage); it != byName.end())
        chapterScript->firstPassage = it->second;
    return root;
}

bool IsWebAddress(const std::string& target) {
    std::string t = Unicode::Trim(target);
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* scheme : {"http://", "https://", "mailto:"})
        if (t.rfind(scheme, 0) == 0 && t.size() > std::strlen(scheme)) return true;
    return false;
}

ChapterTemplate CompleteChapter(const JsonParserScript& importer,
                                std::vector<StoryProblem>& problems, bool alone) {
    ChapterTemplate t;
    t.name = importer.lastRoot() ? importer.lastRoot()->name() : importer.chapterName;
    t.language = importer.chaptersToImport;
    auto err = [&](const std::string& passage, const std::string& msg) {
        problems.push_back({passage, msg, true});
    };
    for (const std::string& note : importer.readNotes()) problems.push_back({"", note, false});
    if (!JsonParserScript::_data.ok() || !importer.lastRoot()) {
        if (!importer.lastError().empty()) err("", importer.lastError());
        return t;
    }
    // Where the document's shape explains why the parse stopped, that is the one message.
    JsonValue root = JsonParserScript::_data.Root();
    if (!root.IsObject() || !root.Has("passages") || !root["passages"].IsArray()) {
        err("", "the document has no \"passages\" list");
        return t;
    }
    if (root.Has("name")) t.title = root["name"].Text();
    JsonValue docPassages = root["passages"];
    const auto& nodes = importer.nodes();
    if (nodes.size() != docPassages.Count()) {
        err("", "a passage without a \"name\" stopped the import after " +
                    std::to_string(nodes.size()) + " passages");
        return t;
    }
    if (!importer.lastError().empty()) err("", importer.lastError());
    if (nodes.empty()) err("", "the document has no passages");
    // The story format: the one the story declares, else the one its markup is written in.
    // A declared format the game does not play (Snowman, ...) is not guessed at: its markup
    // shows as it stands. Twison is an export, not a story format.
    const std::string declared = root.Has("format") ? root["format"].Text() : "";
    ScriptFormat format = ScriptFormatNamed(declared);
    const bool guess = declared.empty() || Unicode::ToUpper(declared) == "TWISON";
    std::map<std::string, std::string> sources;
    for (JsonValue doc : docPassages.Elements())
        if (doc.IsObject() && doc.Has("name") && doc.Has("text"))
            sources.emplace(doc["name"].Text(), doc["text"].Text());
    if (format == ScriptFormat::None && !guess) {
        problems.push_back({"",
                            "the story format " + declared +
                                " is not one the game plays (Harlowe, SugarCube, Chapbook): "
                                "its markup shows as it stands",
                            false});
    } else if (format == ScriptFormat::None) {
        std::vector<std::string> texts;
        for (const auto& [name, text] : sources) texts.push_back(text);
        format = DetectScriptFormat(texts);
        // Played on its own, a story whose markup tells no format plays as Twine publishes
        // it: in Harlowe, Twine's default.
        if (format == ScriptFormat::None && alone) format = ScriptFormat::Harlowe;
    }
    t.format = ScriptFormatName(format);
    if (root.Has("init")) t.init = root["init"].Text();
    auto passageText = [&sources](const std::string& name) -> const std::string* {
        auto it = sources.find(name);
        return it == sources.end() ? nullptr : &it->second;
    };
    if (!t.init.empty()) {
        ScriptOptions lookup;
        lookup.passageText = passageText;
        ScriptRun outline = OutlineScript("StoryInit", t.init, format, lookup);
        reportUnsupported("StoryInit", outline.notes, problems);
        t.initSets = outline.variablesSet;
    }
    std::set<std::string> names;
    bool namedEnd = false;
    for (PassagScript* n : nodes) {
        if (!names.insert(n->gameObject()->name()).second)
            err(n->gameObject()->name(), "two passages have this name");
        namedEnd = namedEnd || IsChapterEndName(n->gameObject()->name());
    }
    // Broken links, by passage index: in a story file played alone, those no way reaches
    // are told as warnings once the ways are known.
    std::vector<std::pair<std::size_t, std::size_t>> broken;  // passage, problem
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const PassagScript& n = *nodes[i];
        JsonValue doc = docPassages.At(i);
        TemplatePassage p;
        p.name = n.gameObject()->name();
        p.isChangeScene = n.isChangeScene;
        p.isChangeRoom = n.isChangeRoom;
        p.isChangeCharsDefaultClothes = n.isChangeCharsDefaultClothes;
        p.itemsToActivate = n.itemsToActivate;
        p.charName = n.charName;
        p.text = n.text;
        p.emotion = n.emotion;
        p.links = n.links;
        p.speakerLabel = n.charName == "Narrator" ? "" : n.charName;
        p.speakerStandIn = n.speakerStandIn;
        if (!doc.Has("text")) err(p.name, "the passage has no text");
        // Twison writes no link list for a passage without links, such as an ending.
        std::size_t count = 0;
        if (doc.Has("links")) {
            if (doc["links"].IsArray())
                count = doc["links"].Count();
            else
                err(p.name, "its \"links\" member is not a list");
        }
        // A passage whose text the parser gave up on is reported once, with its cause; its
        // links still come from the document, so nothing downstream reads as cut off.
        const bool unread = count > 0 && n.links.size() != count;
        if (unread)
            if (std::string why = whyTextWasNotRead(doc); !why.empty()) err(p.name, why);
        auto addOption = [&](std::size_t j, const std::string& target, const std::string& meant,
                             std::string label, bool conditional) {
            const bool web = target.empty() && IsWebAddress(meant);
            if (target.empty() && meant.empty()) {
                err(p.name,
                    "link " + std::to_string(j + 1) + " names no passage: its brackets are empty");
            } else if (target.empty() && !web) {
                broken.emplace_back(i, problems.size());
                err(p.name, "link " + std::to_string(j + 1) + " leads to '" + meant +
                                "', which is not a passage of this chapter");
            }
            TemplateOption o;
            o.label = Unicode::Trim(label);
            o.target = target.empty() ? meant : target;
            if (web) o.url = Unicode::Trim(meant);
            o.conditional = conditional;
            std::string priceProblem;
            o.price = TakePrice(o.label, priceProblem);
            if (!priceProblem.empty()) err(p.name, priceProblem);
            if (o.label.empty() && !o.target.empty())
                problems.push_back({p.name,
                                    "link " + std::to_string(j + 1) + " to '" + o.target +
                                        "' has an empty label: its button shows nothing",
                                    false});
            // Stored shaped and in display order, as the passage text is; the names go in
            // when the option is shown.
            if (JsonParserScript::isArabic) {
                if (o.price) o.earlierMark = o.label;
                o.label = ArabicFixer::Fix(o.label, true);
            } else if (o.price && RefScript::Instance) {
                // A language whose names changed keeps the label its players bought.
                o.earlierMark =
                    RefScript::Instance->InEarlierNames(importer.chaptersToImport, o.label);
            }
            p.next.push_back(o.url.empty() ? o.target : "");
            p.possibleNext.push_back(conditional);
            p.options.push_back(std::move(o));
        };
        const std::string source = doc.Has("text") ? doc["text"].Text() : "";
        // A story file played on its own shows every passage as its format does (links in
        // its prose, text between its links, the format's marks of style); the game's own
        // chapters play only the passages that carry markup.
        if (format != ScriptFormat::None && (alone || HasScript(source, format))) {
            // Played on the story state: its links are every link its markup can offer.
            ScriptOptions lookup;
            lookup.passageText = passageText;
            ScriptRun outline = OutlineScript(p.name, source, format, lookup);
            reportUnsupported(p.name, outline.notes, problems);
            p.script = source;
            p.reads = outline.variablesRead;
            p.sets = outline.variablesSet;
            std::size_t j = 0;
            bool certain = false;
            for (const ScriptLink& l : outline.links) {
                if (l.target.empty()) continue;  // opens a hook of this passage
                std::string target = names.count(l.target) ? l.target : "";
                addOption(j++, target, l.target, l.label, l.conditional);
                // A web address opens the browser and leads nowhere: it is no way on.
                certain =
                    certain || (!l.conditional && !(target.empty() && IsWebAddress(l.target)));
            }
            p.mayEnd = j > 0 && !certain;
            // What the map and the reading times see: every branch's text, speaker apart.
            SpeakerLine line = SplitSpeakerLine(outline.text);
            p.text = JsonParserScript::isArabic ? ArabicFixer::Fix(line.body, true) : line.body;
        } else {
            for (std::size_t j = 0; j < count; ++j) {
                JsonValue link = doc["links"].At(j);
                const bool named = link.Has("name");
                std::string whole = named ? link["name"].Text() : "";
                std::optional<std::string> own;
                if (link.Has("link")) own = link["link"].Text();
                if (!named && !unread)
                    err(p.name, "link " + std::to_string(j + 1) + " has no \"name\"");
                if (!named && !own) continue;
                const std::string afterBar = j < n.links.size() ? n.links[j] : whole;
                addOption(j, resolveTarget(whole, own, afterBar, names),
                          missingTarget(whole, own, afterBar), labelOf(whole, own), false);
            }
        }
        std::size_t links = 0, webLinks = 0;
        bool paid = false;
        for (const auto& o : p.options) {
            paid = paid || o.price.has_value();
            (o.url.empty() ? links : webLinks) += 1;
        }
        if (n.isChangeScene || n.isChangeRoom) {
            p.kind = n.isChangeScene ? PassageKind::SceneChange : PassageKind::ChangeRoom;
            if (links != 1)
                err(p.name, std::string(n.isChangeScene ? "a scene change" : "a change room") +
                                " goes on by exactly one link, not " + std::to_string(links));
        } else if (links == 0) {
            p.kind = PassageKind::End;
            if (namedEnd && !IsChapterEndName(p.name))
                err(p.name, "a passage without links must be the chapter end (CHAPTEREND)");
        } else if (links == 1 && webLinks == 0) {
            p.kind = IsChapterEndName(p.name) ? PassageKind::End : PassageKind::Plain;
        } else if (p.options.size() <= 3 || alone) {
            // More than three make a list, in a story file played on its own.
            p.kind = PassageKind::Branch;
        } else {
            err(p.name, "has " + std::to_string(p.options.size()) +
                            " links; a choice of the game's chapters offers at most three");
        }
        if (p.kind != PassageKind::Branch) {
            if (paid) err(p.name, "a price needs a choice of two or three options");
            // Only its web links stay, as buttons beside its text; the way on is its link.
            // Whether a way on stands behind a condition stays beside it.
            std::vector<TemplateOption> web;
            std::vector<std::string> next;
            std::vector<bool> possible;
            for (std::size_t j = 0; j < p.options.size(); ++j)
                if (!p.options[j].url.empty()) {
                    web.push_back(std::move(p.options[j]));
                } else {
                    next.push_back(p.next[j]);
                    possible.push_back(j < p.possibleNext.size() && p.possibleNext[j]);
                }
            p.options = std::move(web);
            p.next = std::move(next);
            p.possibleNext = std::move(possible);
        }
        for (const TemplateOption& o : p.options)
            if (!o.url.empty() && o.price) err(p.name, "a link to a web address has no price");
        addCues(doc, p);
        t.passages.push_back(std::move(p));
    }
    chooseStart(importer, root, t, problems);
    if (alone && !broken.empty()) {
        const ChapterPaths paths = TraceChapterPaths(t);
        for (auto [passage, problem] : broken)
            if (passage < paths.reached.size() && !paths.reached[passage]) {
                problems[problem].error = false;
                problems[problem].message += ", in a passage no way reaches";
            }
    }
    if (!namedEnd) noteEndings(t, problems);
    for (const TemplatePassage& p : t.passages)
        if (namedEnd && p.mayEnd)
            problems.push_back({p.name,
                                "every way on stands behind a condition: when none holds, the "
                                "chapter ends here",
                                false});
    return t;
}

void LintChapter(const ChapterTemplate& t, const std::vector<std::string>& characterNames,
                 std::vector<StoryProblem>& problems) {
    std::set<std::string> upperNames;
    for (const std::string& c : characterNames) upperNames.insert(Unicode::ToUpper(c));
    for (const auto& p : t.passages) {
        for (const std::string& item : p.itemsToActivate)
            if (!FindLocation(item) && !upperNames.count(item))
                problems.push_back(
                    {p.name,
                     "stage item '" + item +
                         "' is neither a place of the location table nor a character",
                     true});
        if (p.kind != PassageKind::SceneChange && p.kind != PassageKind::ChangeRoom &&
            !p.charName.empty() && p.charName != "Narrator" &&
            !upperNames.count(Unicode::ToUpper(p.charName)))
            problems.push_back(
                {p.name, "speaker '" + p.charName + "' is no character of the stage", false});
        if (p.kind == PassageKind::Branch && p.charName == "Narrator")
            problems.push_back(
                {p.name, "a choice spoken by the Narrator puts nobody on stage", false});
        if (p.kind != PassageKind::SceneChange && p.kind != PassageKind::ChangeRoom)
            if (std::size_t pages = PagesOnPhone(p.text, RightToLeft(t.language)); pages > 3)
                problems.push_back({p.name,
                                    "the text takes " + std::to_string(pages) +
                                        " pages on a phone screen: split it into passages of "
                                        "at most three",
                                    false});
    }
    const ChapterPaths paths = TraceChapterPaths(t);
    ReportUnreachablePassages(t, paths, problems);
    ReportLostEnds(t, paths, problems);
}

}  // namespace sb
