/*
 * Looks for mistakes in a chapter's story and appends them as problems to a list the caller owns,
 * which is added to and never cleared here. The raw JSON passages are searched for markup the
 * player would see unprocessed, and the parsed template for names, emotions, places and prices
 * that would not work. The animation states read from the character files feed both the emotion
 * check and the house rules, so they have to be loaded first. Two language versions are compared
 * by reducing each passage to the parts a translation must leave alone. The last check walks the
 * links between passages to find a speaker's name shown too early or hidden again too late.
 */
#include "story/story_check.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"
#include "platform/text/unicode.h"
#include "progress/progress.h"
#include "story/location_table.h"
#include "story/story_formats.h"

namespace sb {
namespace {

// The cast is needed because isalnum is undefined for negative values, which the bytes of UTF-8
// text beyond ASCII can be where char is signed.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Long markup is quoted by its start.
std::string quote(std::string_view markup) {
    std::string s(markup.substr(0, 48));
    if (markup.size() > 48) s += "...";
    return "'" + s + "'";
}

// Where the parser cuts a passage's text: what stands before is shown, the rest is the
// link section.
std::size_t shownLength(const std::string& text) {
    // A text of links alone has nothing to show, so all of it is link section.
    if (IsLinksOnly(text)) return 0;
    // The blank-line form is searched through the whole text first and wins over an earlier single
    // line break. In "A\n[[x]]\n\n[[y]]" the cut is at 7, so [[x]] counts as shown text and is
    // reported as a link inside it. A match at 0 is passed over, since no text would stand before
    // it.
    std::size_t k = text.find("\n\n[[");
    if (k != std::string::npos && k >= 1) return k;
    k = text.find("\n[[");
    if (k != std::string::npos && k >= 1) return k;
    return text.size();
}

// Calls `found(kind, markup)` for every macro, variable and HTML tag in `text`.
template <typename F>
void scanMarkup(std::string_view text, F&& found) {
    // Where a match is skipped, i is set to its last character, because the loop's own step then
    // moves past it.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' && i + 1 < text.size() && text[i + 1] == '<') {
            // Without a closing ">>" nothing is reported here and the scan goes on at the second
            // "<", so "<<b>" still yields the HTML tag "<b>".
            std::size_t end = text.find(">>", i + 2);
            if (end != std::string_view::npos) {
                found("macro", text.substr(i, end + 2 - i));
                i = end + 1;
            }
        } else if (c == '<') {
            // An HTML tag: "<b>", "</i>", "<br/>", "<img src=...>".
            std::size_t j = i + 1 + (i + 1 < text.size() && text[i + 1] == '/');
            // A letter has to follow the bracket or its slash, which keeps "a < b" and "<3" from
            // counting as tags.
            if (j < text.size() && std::isalpha(static_cast<unsigned char>(text[j]))) {
                std::size_t end = text.find('>', j);
                // The closing bracket must come before the line's end and before another "<". A
                // search that finds nothing gives npos, the largest value, so a missing line break
                // or "<" passes both comparisons.
                std::size_t nl = text.find('\n', j);
                if (end != std::string_view::npos && end < nl && text.find('<', j) > end) {
                    found("html", text.substr(i, end + 1 - i));
                    i = end;
                }
            }
        } else if (c == '(' && i + 1 < text.size() &&
                   std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            // A macro call: "(set: $x to 1)", "(if: ...)[...]".
            std::size_t j = i + 1;
            while (j < text.size() && (isWordChar(text[j]) || text[j] == '-')) ++j;
            // The colon right after the name tells a macro from ordinary brackets: "(see below)"
            // stops at the space and is left alone.
            if (j < text.size() && text[j] == ':') {
                // Without a closing bracket just the name and its colon are reported, as "(set:".
                std::size_t end = text.find(')', j);
                found("macro",
                      text.substr(i, end == std::string_view::npos ? j + 1 - i : end + 1 - i));
                // Only the name is skipped, so the arguments are scanned too: "(set: $x to 1)"
                // gives a macro and the variable "$x", while "<<set $x to 1>>" is skipped whole
                // and gives the macro alone.
                i = j;
            }
        } else if ((c == '$' || c == '_') && i + 1 < text.size() &&
                   (std::isalpha(static_cast<unsigned char>(text[i + 1])) ||
                    (c == '$' && text[i + 1] == '_')) &&
                   (i == 0 || !isWordChar(text[i - 1]))) {
            // "$5" never gets here because a letter or underscore must follow the sign, nor does
            // the underscore in "snake_case", because a word character stands before it.
            std::size_t j = i + 1;
            while (j < text.size() && isWordChar(text[j])) ++j;
            found("variable", text.substr(i, j - i));
            i = j - 1;
        }
    }
}

// What a translated passage must have in common with the English one; everything else in it may
// differ.
struct Shape {
    std::vector<std::string> tags;
    // The trimmed first line of a passage tagged CHANGE, and empty for other passages.
    std::string stageLine;
    // Targets and prices run in parallel, one entry per link in the order of the links.
    std::vector<std::string> targets;
    std::vector<std::string> prices;  // "" for a free link
};

// The price marker of a link's label: the text in the braces at its end.
std::string priceOf(const std::string& label) {
    std::string t = Unicode::Trim(label);
    // The braces have to close the label: "{30} Buy" has no price.
    if (t.empty() || t.back() != '}') return "";
    // For "Buy {30}" the size is 8 and the brace opens at 4, so two characters from 5 on are
    // taken: "30". Empty braces give "", the same as a free link.
    std::size_t open = t.rfind('{');
    return open == std::string::npos ? "" : Unicode::Trim(t.substr(open + 1, t.size() - open - 2));
}

// Passages keep the document's order, and repeated names stay as separate entries. `error` is
// written on failure and never cleared, so one string can serve several calls.
std::vector<std::pair<std::string, Shape>> shapesOf(const std::string& json, std::string& error) {
    std::vector<std::pair<std::string, Shape>> out;
    JsonDocument doc = JsonDocument::Parse(json);
    if (!doc.ok()) {
        error = doc.error();
        return out;
    }
    try {
        for (JsonValue p : doc.Root()["passages"].Elements()) {
            Shape s;
            if (p.Has("tags"))
                for (JsonValue t : p["tags"].Elements()) s.tags.push_back(t.Text());
            const std::string text = p.Has("text") ? p["text"].Text() : "";
            // The tag is matched in any letter case. A text without a line break is taken whole,
            // since substr accepts npos as its length.
            for (const std::string& t : s.tags)
                if (Unicode::ToUpper(t) == "CHANGE")
                    s.stageLine = Unicode::Trim(text.substr(0, text.find('\n')));
            if (p.Has("links"))
                for (JsonValue l : p["links"].Elements()) {
                    const std::string name = l.Has("name") ? l["name"].Text() : "";
                    // A link's own "link" field wins; the target is worked out from its name only
                    // when that field is absent.
                    s.targets.push_back(l.Has("link") ? l["link"].Text() : LinkTarget(name));
                    s.prices.push_back(priceOf(LinkLabel(name)));
                }
            out.emplace_back(p["name"].Text(), std::move(s));
        }
    } catch (const JsonError& e) {
        // Passages read before the failure stay in the result, so a caller must look at `error`
        // and not at whether the list is empty.
        error = e.what();
    }
    return out;
}

// Quotes the items in one line, so "a" and "b" become 'a', 'b'; an empty list reads as none.
std::string listed(const std::vector<std::string>& items) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) s += (i ? ", '" : "'") + items[i] + "'";
    return items.empty() ? "none" : s;
}

}  // namespace

IgnoredFeatures& IgnoredFeatures::operator+=(const IgnoredFeatures& o) {
    linksInText += o.linksInText;
    textAmongLinks += o.textAmongLinks;
    macros += o.macros;
    variables += o.variables;
    htmlTags += o.htmlTags;
    setters += o.setters;
    return *this;
}

bool IgnoredFeatures::any() const {
    return linksInText || textAmongLinks || macros || variables || htmlTags || setters;
}

// Counts of zero are left out, and the text is empty when all are zero. Two macros and one
// variable give "ignored or shown raw: 2 macros, 1 variable".
std::string IgnoredFeatures::Summary() const {
    std::string s;
    auto add = [&](int n, const char* one, const char* many) {
        if (n) s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + (n == 1 ? one : many);
    };
    add(linksInText, "link inside the text", "links inside the text");
    add(textAmongLinks, "line of text among the links", "lines of text among the links");
    add(macros, "macro", "macros");
    add(variables, "variable", "variables");
    add(htmlTags, "HTML tag", "HTML tags");
    add(setters, "link setter", "link setters");
    return s.empty() ? s : "ignored or shown raw: " + s;
}

// Passages named in `played` are skipped. The counts are added to, so one set of counts can total
// several chapters.
void CheckShownMarkup(const JsonValue& passages, std::vector<StoryProblem>& problems,
                      IgnoredFeatures& counts, const std::set<std::string>& played) {
    for (JsonValue p : passages.Elements()) {
        // Entries without a name or a text are passed over without a report.
        if (!p.IsObject() || !p.Has("name") || !p.Has("text")) continue;
        const std::string name = p["name"].Text(), text = p["text"].Text();
        if (played.count(name)) continue;
        std::set<std::string> said;  // one warning per piece of markup and passage
        auto warn = [&](int& count, const std::string& message) {
            // The finished message is the key. Since quote() cuts at 48 bytes, long pieces of the
            // same kind that begin alike count once.
            if (!said.insert(message).second) return;
            ++count;
            problems.push_back({name, message, false});
        };
        const std::size_t shown = shownLength(text);
        for (const std::string& inner : LinkMarkupOf(text.substr(0, shown)))
            warn(counts.linksInText, "the player would see the link " + quote("[[" + inner + "]]") +
                                         ": put each link on a line of its own after the text");
        // Every line of the link section must be links alone.
        std::size_t pos = shown;
        // The cut falls on the line break before the links, so the first line read is usually
        // empty and raises nothing. With no link section the position is already at the end and
        // the loop does not run.
        while (pos < text.size()) {
            std::size_t nl = text.find('\n', pos);
            std::string line =
                text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
            pos = nl == std::string::npos ? text.size() : nl + 1;
            std::string rest = line;
            for (const std::string& inner : LinkMarkupOf(line)) {
                // Links are erased from a copy so that the warning can quote the line as written.
                // The 4 covers the two pairs of square brackets around the link's inner text.
                std::size_t at = rest.find("[[" + inner + "]]");
                if (at != std::string::npos) rest.erase(at, inner.size() + 4);
            }
            if (!Unicode::Trim(rest).empty())
                warn(counts.textAmongLinks, "the text " + quote(Unicode::Trim(line)) +
                                                " stands among the links, where nothing is shown");
        }
        // Setters are looked for in the whole text, in the shown part as well as in the link
        // section.
        for (const std::string& inner : LinkMarkupOf(text))
            if (std::string setter = LinkSetter(inner); !setter.empty())
                warn(counts.setters, "the setter " + quote("[" + setter + "]") + " of the link " +
                                         quote("[[" + inner + "]]") + " is ignored");
        // This scan covers the link section too, so a variable or tag in a link's label is
        // reported.
        scanMarkup(std::string_view(text), [&](const char* kind, std::string_view markup) {
            // A std::string makes the comparisons below go by characters; comparing the bare
            // pointers would go by address.
            const std::string kindName(kind);
            if (kindName == "macro")
                warn(counts.macros,
                     "the macro " + quote(markup) + " is not run: the player sees it as text");
            else if (kindName == "variable")
                warn(counts.variables, "the variable " + quote(markup) +
                                           " is not filled in: the player sees it as text");
            else
                warn(counts.htmlTags,
                     "the HTML tag " + quote(markup) + " is not drawn: the player sees it as text");
        });
    }
}

// Keys are upper case, as the checks expect. A character whose file is missing or does not parse
// gets no entry, and CheckCharacterEmotions then says nothing about it.
CharacterStates LoadCharacterStates(Resources& content,
                                    const std::vector<std::string>& characters) {
    CharacterStates out;
    for (const std::string& c : characters) {
        auto text = content.LoadText("characters/" + c + "/character.json");
        if (!text) continue;
        JsonDocument doc = JsonDocument::Parse(*text);
        if (!doc.ok()) continue;
        // The entry is made before the states are read. If reading them fails, the character stays
        // with those read so far, perhaps none, and the missing ones are reported later.
        std::set<std::string>& states = out[Unicode::ToUpper(c)];
        try {
            for (JsonMember m : doc.Root()["animator"]["states"].Members())
                states.insert(std::string(m.key));
        } catch (const JsonError&) {
        }
    }
    return out;
}

namespace {
// Every character with loaded states is expected to have these, named exactly so.
const char* const kParserEmotions[] = {"NORMAL", "HAPPY", "SAD", "ANGRY", "THINKING"};

// A thinking face stays when the speaker stops talking, so THINKING has no idle state.
bool needsIdle(const std::string& emotion) {
    return emotion != "THINKING";
}
}  // namespace

// Each emotion is tried as itself and with the prefix IDDLE, and THINKING is excused from the
// second. A character with no states at all therefore gives nine warnings. They carry an empty
// passage name because they belong to no passage.
void CheckCharacterEmotions(const CharacterStates& states, std::vector<StoryProblem>& problems) {
    for (const auto& [character, have] : states)
        for (const char* emotion : kParserEmotions)
            for (const std::string& state : {std::string(emotion), "IDDLE" + std::string(emotion)})
                if (!have.count(state) && (state == emotion || needsIdle(emotion)))
                    problems.push_back({"",
                                        "the character " + character + " has no animation state " +
                                            state + ", so the emotion " + emotion +
                                            " does not show on it",
                                        false});
}

void CheckHouseRules(const ChapterTemplate& t, const std::vector<std::string>& characterNames,
                     const CharacterStates& states, std::vector<StoryProblem>& problems) {
    auto warn = [&](const std::string& passage, const std::string& message) {
        problems.push_back({passage, message, false});
    };
    // An emotion counts only if one and the same character has both its state and its idle state,
    // where it needs one: HAPPY without IDDLEHAPPY adds nothing.
    std::set<std::string> shown;  // every emotion some character can show
    for (const auto& [character, have] : states)
        for (const std::string& s : have)
            if (s.rfind("IDDLE", 0) != 0 && (!needsIdle(s) || have.count("IDDLE" + s)))
                shown.insert(s);
    std::set<std::string> upperCast;
    for (const std::string& c : characterNames) upperCast.insert(Unicode::ToUpper(c));
    const std::string upperStart = Unicode::ToUpper(t.firstPassage);
    for (const TemplatePassage& p : t.passages) {
        // The match is case-sensitive and finds the name inside longer words as well. One report
        // per passage is enough, so the loop ends at the first hit.
        for (const std::string& c : characterNames)
            if (!c.empty() && p.name.find(c) != std::string::npos) {
                warn(p.name,
                     "the passage name holds the character name '" + c +
                         "', which translations replace: name passages without character names");
                break;
            }
        if (p.kind == PassageKind::SceneChange) {
            int places = 0, cast = 0;
            // Items are compared with the upper-case cast as they stand, without being converted,
            // so an item in lower case would not count as a character.
            for (const std::string& item : p.itemsToActivate) {
                places += FindLocation(item) != nullptr;
                cast += upperCast.count(item) > 0;
            }
            if (places > 1)
                warn(p.name, "a scene change names " + std::to_string(places) +
                                 " places; the stage shows one");
            if (cast > 2)
                warn(p.name, "a scene change names " + std::to_string(cast) +
                                 " characters; the stage has two slots");
        }
        const bool speaks = p.kind != PassageKind::SceneChange &&
                            p.kind != PassageKind::ChangeRoom &&
                            upperCast.count(Unicode::ToUpper(p.charName));
        // With no states loaded the set of showable emotions is empty and every emotion would be
        // reported, so the check is left out.
        if (speaks && !states.empty() && !p.emotion.empty() && !shown.count(p.emotion))
            warn(p.name, "no character can show the emotion '" + p.emotion + "'");
        for (const TemplateOption& o : p.options)
            if (o.price && Progress::IsProgressKey(o.label))
                problems.push_back(
                    {p.name,
                     "the paid option '" + o.label +
                         "' is named like a saved-progress key, so buying it is never remembered",
                     true});
        if (!t.firstPassage.empty() && p.name != t.firstPassage &&
            Unicode::ToUpper(p.name) == upperStart)
            warn(
                p.name,
                "differs from the start passage '" + t.firstPassage +
                    "' only in letter case: the last passage named Start in any case is the start");
    }
}

// Problems go in under the passage's name, English passages first in document order, then those
// found only in the translation.
void CompareTranslation(const std::string& englishJson, const std::string& translationJson,
                        std::vector<StoryProblem>& problems) {
    std::string error;
    auto english = shapesOf(englishJson, error);
    auto other = shapesOf(translationJson, error);
    // One failed document is enough to stop: comparing against a partly read list would report
    // every unread passage as missing.
    if (!error.empty()) {
        problems.push_back({"", "could not be compared with English: " + error, true});
        return;
    }
    // The pointers lead into `other`, which must stay unchanged while the map is in use. Of
    // several passages with one name, the first is compared.
    std::unordered_map<std::string, const Shape*> byName;
    for (const auto& [name, shape] : other) byName.emplace(name, &shape);
    std::set<std::string> englishNames;
    auto differ = [&](const std::string& passage, const char* what, const std::string& has,
                      const std::string& english) {
        problems.push_back(
            {passage, std::string(what) + " " + has + " where English has " + english, true});
    };
    for (const auto& [name, e] : english) {
        englishNames.insert(name);
        auto it = byName.find(name);
        if (it == byName.end()) {
            problems.push_back(
                {name, "English has this passage and the translation does not", true});
            continue;
        }
        const Shape& o = *it->second;
        // Lists are compared in order, so the same tags or links in another sequence are a
        // difference.
        if (o.tags != e.tags) differ(name, "tags", listed(o.tags), listed(e.tags));
        if (o.stageLine != e.stageLine)
            differ(name, "stage line", quote(o.stageLine), quote(e.stageLine));
        if (o.targets != e.targets)
            differ(name, "link targets", listed(o.targets), listed(e.targets));
        if (o.prices != e.prices) {
            // Free links are spelled out so that a shift is visible: an empty price followed by
            // "30" reads 'free', '{30}'.
            auto prices = [](const std::vector<std::string>& list) {
                std::vector<std::string> out;
                for (const std::string& p : list) out.push_back(p.empty() ? "free" : "{" + p + "}");
                return listed(out);
            };
            differ(name, "prices", prices(o.prices), prices(e.prices));
        }
    }
    for (const auto& [name, shape] : other)
        if (!englishNames.count(name))
            problems.push_back({name, "English has no passage of this name", true});
}

}  // namespace sb

namespace sb {

namespace {

// Upper case, because it is compared with the upper-cased tag.
constexpr std::string_view kNamedTag = "NAMED-";

// Passages reached from `from` without passing a passage of `stops` (which are reached,
// but not gone through).
std::set<std::size_t> reachedBefore(const ChapterTemplate& t,
                                    const std::map<std::string, std::size_t>& index,
                                    const std::vector<std::size_t>& from,
                                    const std::set<std::size_t>& stops) {
    // Both the result and the guard against loops: a passage is queued only when it is first
    // inserted, so a story that links back to itself still ends. The starting passages are part of
    // the result.
    std::set<std::size_t> seen;
    std::vector<std::size_t> todo;
    for (std::size_t f : from)
        if (seen.insert(f).second) todo.push_back(f);
    while (!todo.empty()) {
        const std::size_t i = todo.back();
        todo.pop_back();
        // Take links from A to B to C, with B a stop: starting at A gives A and B but not C.
        if (stops.count(i) && std::find(from.begin(), from.end(), i) == from.end()) continue;
        for (const std::string& next : t.passages[i].next) {
            // Links to names that are not in the chapter lead nowhere and are ignored.
            auto it = index.find(next);
            if (it != index.end() && seen.insert(it->second).second) todo.push_back(it->second);
        }
    }
    return seen;
}

}  // namespace

// Works by character in upper case: gathers where each is named by a tag, shown by name and shown
// as a stranger, then compares these places along the links.
void CheckStandIns(const ChapterTemplate& chapter, const JsonValue& passages,
                   std::vector<StoryProblem>& problems) {
    std::map<std::string, std::size_t> index;
    // emplace keeps the first passage of a repeated name, so links and tags under that name all
    // refer to it.
    for (std::size_t i = 0; i < chapter.passages.size(); ++i)
        index.emplace(chapter.passages[i].name, i);
    // Each character's naming passages, by upper-case name, from the document's tags.
    std::map<std::string, std::set<std::size_t>> naming;
    std::map<std::string, std::string> spelled;  // upper-case name: as the tag writes it
    for (JsonValue p : passages.Elements()) {
        if (!p.IsObject() || !p.Has("name") || !p.Has("tags") || !p["tags"].IsArray()) continue;
        auto it = index.find(p["name"].Text());
        if (it == index.end()) continue;
        for (JsonValue tag : p["tags"].Elements()) {
            const std::string text = tag.Text();
            const std::string upper = Unicode::ToUpper(text);
            if (upper.compare(0, kNamedTag.size(), kNamedTag) != 0) continue;
            const std::string who = upper.substr(kNamedTag.size());
            naming[who].insert(it->second);
            // Filled together with `naming`, so each character there has a spelling for the
            // messages; the first one met is kept.
            spelled.emplace(who, text.substr(kNamedTag.size()));
        }
    }
    std::map<std::string, std::vector<std::size_t>> spoken, standIns;
    for (std::size_t i = 0; i < chapter.passages.size(); ++i) {
        const TemplatePassage& p = chapter.passages[i];
        // A passage without a speaker's tag gives no name away and takes no part.
        if (p.speakerLabel.empty()) continue;
        const std::string who = Unicode::ToUpper(p.charName);
        (p.speakerStandIn ? standIns : spoken)[who].push_back(i);
    }
    for (const auto& [who, where] : naming)
        if (!spoken.count(who) && !standIns.count(who))
            for (std::size_t i : where)
                problems.push_back({chapter.passages[i].name,
                                    "the tag NAMED-" + spelled[who] +
                                        " names a character who never speaks in this chapter"});
    auto start = index.find(chapter.firstPassage);
    // Without a start passage there is nothing to walk from, so only the check of unused naming
    // tags above has run.
    if (start == index.end()) return;
    for (const auto& [who, shown] : spoken) {
        const bool hasStandIn = standIns.count(who) > 0;
        auto named = naming.find(who);
        // A character who is never a stranger and has no naming tag has no secret to keep.
        if (!hasStandIn && named == naming.end()) continue;
        const std::set<std::size_t> stops =
            named == naming.end() ? std::set<std::size_t>{} : named->second;
        // A single branch that goes round the naming passage is enough to put a passage here, even
        // if other ways lead through it.
        const std::set<std::size_t> before = reachedBefore(chapter, index, {start->second}, stops);
        for (std::size_t i : shown) {
            const TemplatePassage& p = chapter.passages[i];
            if (stops.count(i)) continue;  // the naming passage may say the name itself
            if (named != naming.end() && before.count(i)) {
                problems.push_back({p.name, "the tag shows " + p.charName +
                                                " before the story names them: tag the passage "
                                                "STRANGER, or name them earlier"});
                continue;
            }
            if (!hasStandIn) continue;
            // Shown by name, then a stand-in again on the way on.
            const std::set<std::size_t> after = reachedBefore(chapter, index, {i}, stops);
            for (std::size_t s : standIns.at(who))
                if (after.count(s) && s != i) {
                    problems.push_back({p.name, "the tag shows " + p.charName +
                                                    ", but the passage " +
                                                    chapter.passages[s].name +
                                                    " after it shows them as a stranger: tag "
                                                    "NAMED-" +
                                                    p.charName +
                                                    " where the story "
                                                    "names them"});
                    break;
                }
        }
    }
    for (const auto& [who, hidden] : standIns) {
        auto named = naming.find(who);
        if (named == naming.end()) continue;
        // The walk starts at the passages that follow the naming one, so the naming passage itself
        // is reached only if the story loops back to it.
        std::vector<std::size_t> from;
        for (std::size_t n : named->second)
            for (const std::string& next : chapter.passages[n].next)
                if (auto it = index.find(next); it != index.end()) from.push_back(it->second);
        // No stops are given: once the name is out, every passage further on counts.
        const std::set<std::size_t> after = reachedBefore(chapter, index, from, {});
        for (std::size_t s : hidden)
            if (after.count(s))
                problems.push_back({chapter.passages[s].name,
                                    "a stranger's tag after the passage that names " +
                                        chapter.passages[s].charName,
                                    false});
    }
}

}  // namespace sb
