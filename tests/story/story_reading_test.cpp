// Reading every form an author brings from Twine and its tools into the passage document:
// what each form is read as, the declared start, the special passages left out, and links
// as Twine reads them. Real files written by Twine tools are tried beside small ones.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/storage/files.h"
#include "platform/text/json_reader.h"
#include "story/story_formats.h"

using namespace sb;

namespace {

// Paths are built by appending a file name directly, so the trailing slash has to stay.
const std::string kTwine = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures/twine/";

// A passage document as a reader of the tests sees it: "name[tags]: text -> targets".
struct Read {
    // One line per passage in document order, with the tags and targets parts present only when
    // there are some, as in "A[t u]: Fish & chips -> B". Comparing the whole vector therefore
    // checks names, tags, text, links and order at once.
    std::vector<std::string> passages;
    std::string start;  // the name of the passage "startnode" points at
    std::string title;
    std::vector<std::string> notes;
};

// Puts the separator before each item but the first, so an empty list gives "" and a single item
// comes back unchanged.
std::string joined(const std::vector<std::string>& list, const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < list.size(); ++i) s += (i ? sep : "") + list[i];
    return s;
}

// Runs the reader and flattens the JSON it writes into a Read. Gives nullopt with the reason in
// error when the reader refuses the text or when its output doesn't parse, so callers must check
// the result before using it. An empty story means that none is chosen by name.
std::optional<Read> read(const std::string& text, std::string& error,
                         const std::string& story = "") {
    StoryReadOptions options;
    options.story = story;
    auto reading = ReadStoryDocument(text, options, error);
    if (!reading) return std::nullopt;
    JsonDocument doc = JsonDocument::Parse(reading->json);
    if (!doc.ok()) {
        error = "the reader wrote no JSON: " + doc.error();
        return std::nullopt;
    }
    Read out;
    out.notes = reading->notes;
    JsonValue root = doc.Root();
    if (root.Has("name")) out.title = root["name"].Text();
    // Stays empty when the document declares no start, and out.start then stays empty too as long
    // as no passage has an empty pid.
    const std::string startPid = root.Has("startnode") ? root["startnode"].Text() : "";
    for (JsonValue p : root["passages"].Elements()) {
        std::vector<std::string> tags, targets;
        if (p.Has("tags"))
            for (JsonValue t : p["tags"].Elements()) tags.push_back(t.Text());
        // Targets come from the "links" array and not from the text, so a case shows that the
        // reader filled that array, even where the input had no links of its own. An entry without
        // "link" appears as "?" and makes the comparison fail visibly.
        if (p.Has("links"))
            for (JsonValue l : p["links"].Elements())
                targets.push_back(l.Has("link") ? l["link"].Text() : "?");
        std::string line = p["name"].Text();
        if (!tags.empty()) line += "[" + joined(tags, " ") + "]";
        // Keeps a passage with no "text" member apart from one whose text is empty.
        line += ": " + (p.Has("text") ? p["text"].Text() : std::string("(no text)"));
        if (!targets.empty()) line += " -> " + joined(targets, ", ");
        out.passages.push_back(line);
        // The start is declared by pid, while the tests compare names, so the pid is resolved
        // here. A startnode that matches no passage leaves out.start empty.
        if (p.Has("pid") && p["pid"].Text() == startPid) out.start = p["name"].Text();
    }
    return out;
}

struct ReadCase {
    const char* what;
    // A std::string and not a char pointer, because some rows build their text at run time by
    // putting the byte-order mark in front.
    std::string text;
    std::vector<std::string> passages;
    // The name of the declared start, or "" when the input declares none; a passage that is merely
    // called Start does not count as declared.
    const char* start;
    const char* note;  // a fragment of the one note expected, or "" for none
};

TEST(StoryReading, EveryFormReadsToThePassagesTwineWouldShow) {
    const std::string bom = "\xEF\xBB\xBF";
    const ReadCase cases[] = {
        {"Twee 3",
         ":: Start [CHANGE]\nBOSTON - Emma\n\n[[Next]]\n\n:: Next\nEmma: Hi.\n",
         {"Start[CHANGE]: BOSTON - Emma\n\n[[Next]] -> Next", "Next: Emma: Hi."},
         "",
         ""},
        {"Twee 3 metadata and tags after the name",
         ":: Start [a b] {\"position\":\"100,200\",\"size\":\"100,100\"}\nx\n",
         {"Start[a b]: x"},
         "",
         ""},
        {"Twee 2 position block",
         ":: Start [a] <100,200>\nx\n\n:: Other <3.5,-4>\ny\n",
         {"Start[a]: x", "Other: y"},
         "",
         ""},
        {"Twee escapes in names and text",
         ":: Half\\[1\\]\n\\:: not a header\n",
         {"Half[1]: :: not a header"},
         "",
         ""},
        {"text before the first header is skipped",
         "Some notes of mine\nabout the story\n\n:: Start\nx\n",
         {"Start: x"},
         "",
         "lines 1-2"},
        {"a byte-order mark before Twee",
         bom + ":: StoryData\n{\"start\": \"Start\"}\n:: Start\nx\n",
         {"Start: x"},
         "Start",
         ""},
        {"a byte-order mark before JSON",
         bom + R"({"passages": [{"name": "Start", "tags": [], "text": "x", "links": []}]})",
         {"Start: x"},
         "",
         ""},
        {"Twison leaves out the links of an ending",
         R"({"passages": [{"name": "A", "pid": "1", "text": "Go\n\n[[B]]", "links": [{"name": "B", "link": "B"}]},
                          {"name": "B", "pid": "2", "text": "The end."}], "startnode": "2"})",
         {"A: Go\n\n[[B]] -> B", "B: The end."},
         "B",
         ""},
        {"Twison's HTML entities are decoded",
         R"({"passages": [{"name": "A", "pid": "1", "text": "Fish &amp; chips\n\n[[Go-&gt;B]]",
             "links": [{"name": "Go", "link": "B"}]}], "startnode": "1", "creator": "Twine"})",
         {"A: Fish & chips\n\n[[Go->B]] -> B"},
         "A",
         ""},
        {"Twine 2 JSON finds its links in the text",
         R"({"name": "Mine", "start": "Two", "passages": [
             {"name": "One", "tags": ["x"], "text": "Hi\n\n[[Go on->Two]]"},
             {"name": "Two", "tags": [], "text": "[[Back|One]]"}]})",
         {"One[x]: Hi\n\n[[Go on->Two]] -> Two", "Two: [[Back|One]] -> One"},
         "Two",
         ""},
        {"published HTML, entities decoded, start by pid",
         R"(<html><body><tw-storydata name="S" startnode="2"><tw-passagedata pid="1" name="A" tags="t u">Fish &amp; chips

[[B]]</tw-passagedata><tw-passagedata pid="2" name="B" tags="">x</tw-passagedata></tw-storydata></body></html>)",
         {"A[t u]: Fish & chips\n\n[[B]] -> B", "B: x"},
         "B",
         ""},
        {"Twine's first passage as the only start",
         R"(<tw-storydata name="New" startnode="1"><tw-passagedata pid="1" name="Untitled Passage" tags="">Double-click this passage to edit it.</tw-passagedata></tw-storydata>)",
         {"Untitled Passage: Double-click this passage to edit it."},
         "Untitled Passage",
         ""},
        {"a declared start that is no passage",
         ":: StoryData\n{\"start\": \"Gone\"}\n\n:: Start\nx\n",
         {"Start: x"},
         "",
         "'Gone' is not a passage"},
    };
    for (const ReadCase& c : cases) {
        std::string error;
        auto r = read(c.text, error);
        // ASSERT leaves the whole test at the first failed reading, because the lines below
        // dereference r; the rows after it are then not tried.
        ASSERT_TRUE(r) << c.what << ": " << error;
        EXPECT_EQ(r->passages, c.passages) << c.what;
        EXPECT_EQ(r->start, c.start) << c.what;
        if (*c.note) {
            // The count must be asserted before notes[0] is indexed.
            ASSERT_EQ(r->notes.size(), 1u) << c.what;
            EXPECT_NE(r->notes[0].find(c.note), std::string::npos) << c.what << ": " << r->notes[0];
        } else {
            EXPECT_TRUE(r->notes.empty()) << c.what << ": " << joined(r->notes, "; ");
        }
    }
}

// Special passages are recognised by their whole name or by a tag: StoryInitial only shares a
// prefix with StoryInit and must be kept, while Code, Look and Tools are left out for their tags.
TEST(StoryReading, SpecialPassagesAreLeftOutAndListedInOneNote) {
    const std::string twee =
        ":: StoryTitle\nThe Title\n\n:: StoryData\n{\"start\": \"Begin\"}\n\n:: StoryInit\n<<set "
        "$x to 1>>\n\n"
        ":: StoryMenu\nm\n\n:: StoryCaption\nc\n\n:: StoryBanner\nb\n\n:: StorySubtitle\ns\n\n:: "
        "StoryAuthor\na\n\n"
        ":: StoryShare\nsh\n\n:: Code [script]\nwindow.x = 1;\n\n:: Look [stylesheet]\nbody {}\n\n"
        ":: Tools [widget]\n<<widget \"w\">>w<</widget>>\n\n"
        ":: Begin\nx\n\n:: StoryInitial\nA passage whose name only starts like a special one.\n";
    const std::string html =
        R"(<tw-storydata name="T" startnode="3"><tw-passagedata pid="1" name="StoryInit" tags="">x</tw-passagedata>)"
        R"(<tw-passagedata pid="2" name="Code" tags="script">y</tw-passagedata>)"
        R"(<tw-passagedata pid="3" name="Begin" tags="">z</tw-passagedata></tw-storydata>)";
    const std::string json =
        R"({"passages": [{"name": "StoryCaption", "text": "c", "links": []}, {"name": "Begin", "text": "z", "links": []}]})";
    struct Case {
        const char* what;
        // Refers to the strings declared above instead of copying them, so those must be named
        // variables that outlive the table.
        const std::string& text;
        std::vector<std::string> kept;
        // The names in source order, as the note must hold them joined by ", ", with the deciding
        // tag in brackets for passages left out by tag. StoryInit is not expected here, though it
        // is missing from kept as well.
        std::vector<std::string> listed;
    } cases[] = {
        {"Twee",
         twee,
         {"Begin", "StoryInitial"},
         {"StoryMenu", "StoryCaption", "StoryBanner", "StorySubtitle", "StoryAuthor", "StoryShare",
          "Code (script)", "Look (stylesheet)", "Tools (widget)"}},
        {"HTML", html, {"Begin"}, {"Code (script)"}},
        {"JSON", json, {"Begin"}, {"StoryCaption"}},
    };
    for (const Case& c : cases) {
        std::string error;
        auto r = read(c.text, error);
        ASSERT_TRUE(r) << c.what << ": " << error;
        std::vector<std::string> kept;
        // Cuts the line back to the name, "Begin: x" to "Begin". This holds only while no passage
        // name in these inputs contains "[" or ":".
        for (const std::string& p : r->passages) kept.push_back(p.substr(0, p.find_first_of("[:")));
        EXPECT_EQ(kept, c.kept) << c.what;
        ASSERT_EQ(r->notes.size(), 1u) << c.what;
        EXPECT_NE(r->notes[0].find(joined(c.listed, ", ")), std::string::npos)
            << c.what << ": " << r->notes[0];
        // Matters for the Twee input, the only one of the three with a StoryTitle passage.
        EXPECT_EQ(r->notes[0].find("StoryTitle"), std::string::npos)
            << "the title is read, not skipped";
    }
}

TEST(StoryReading, LinksFollowTwinesPrecedence) {
    struct Case {
        // The text between "[[" and "]]", without the brackets.
        const char* inner;
        const char* target;
        // Equal to the target when the link has no divider, or when the divider has nothing on its
        // target side, as in "Go->".
        const char* label;
        // What follows "][", or "" without one. It is split off before the target and label are
        // read: "text|target][$x to 1" gives "target", "text" and "$x to 1".
        const char* setter;
    } cases[] = {
        {"Target", "Target", "Target", ""},
        {"Say yes|Yes", "Yes", "Say yes", ""},
        {"Say yes->Yes", "Yes", "Say yes", ""},
        {"Yes<-Say yes", "Yes", "Say yes", ""},
        {"a|b->c", "c", "a|b", ""},    // the arrow wins over the bar
        {"a->b->c", "c", "a->b", ""},  // the rightmost arrow
        {"a<-b<-c", "a", "b<-c", ""},  // the leftmost back arrow
        {"a->b<-c", "b<-c", "a", ""},  // a forward arrow before a back arrow
        {"a|b|c", "c", "a|b", ""},     // the last bar
        {"text|target][$x to 1", "target", "text", "$x to 1"},
        {"target][$x to 1", "target", "target", "$x to 1"},
        {"Go->", "Go->", "Go->", ""},  // an empty target is no divider
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkTarget(c.inner), c.target) << c.inner;
        EXPECT_EQ(LinkLabel(c.inner), c.label) << c.inner;
        EXPECT_EQ(LinkSetter(c.inner), c.setter) << c.inner;
    }
    // The setter stays in the returned markup, which is the form LinkSetter takes. The broken link
    // over two lines is dropped without hiding "[[i]]" after it.
    EXPECT_EQ(LinkMarkupOf("a [[b]] c [[d|e][$f]]\n[[g\nh]] [[i]]"),
              (std::vector<std::string>{"b", "d|e][$f", "i"}))
        << "a link never spans lines";
}

TEST(StoryReading, AnArchiveOfSeveralStoriesNeedsOneChosenByName) {
    // Both stories have a passage with the same name and pid, so only the texts "one" and "two"
    // show which story was read.
    const std::string archive =
        R"(<tw-storydata name="First Story" startnode="1"><tw-passagedata pid="1" name="Start" tags="">one</tw-passagedata></tw-storydata>)"
        "\n"
        R"(<tw-storydata name="Second" startnode="1"><tw-passagedata pid="1" name="Start" tags="">two</tw-passagedata></tw-storydata>)";
    std::string error;
    EXPECT_FALSE(read(archive, error));
    EXPECT_NE(error.find("2 stories ('First Story', 'Second')"), std::string::npos) << error;
    EXPECT_NE(error.find("--story"), std::string::npos) << error;

    // Cleared so that a message left by the refused reading can't be reported as the reason for a
    // failure here.
    error.clear();
    auto second = read(archive, error, "Second");
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(second->passages, std::vector<std::string>{"Start: two"});
    EXPECT_EQ(second->title, "Second");

    // An unknown name is refused, with the names that exist, instead of falling back to some other
    // story.
    error.clear();
    EXPECT_FALSE(read(archive, error, "Third"));
    EXPECT_NE(error.find("no story named 'Third'"), std::string::npos) << error;
    EXPECT_NE(error.find("'First Story', 'Second'"), std::string::npos) << error;
}

// Files Twine tools wrote for their own tests (see the README beside them).
TEST(StoryReading, PublicTwineFilesReadAsTheirToolsMeantThem) {
    struct Case {
        const char* file;
        // The number of passages left after the special ones are taken out.
        std::size_t passages;
        const char* start;
        std::vector<std::string> firstTargets;
        // A fragment of the notes, or "" when the file must give no notes at all.
        const char* note;
    } cases[] = {
        {"twison-output.json",
         5,
         "First passage",
         {"nowhere", "somewhere", "third link", "someNode"},
         ""},
        {"extwee-example.json", 1, "Start", {}, ""},
        {"extwee-startmeta.twee",
         2,
         "Another",
         {},
         "Script1 (script), Script2 (script), Style1 (stylesheet)"},
        {"extwee-example6.twee", 1, "Start", {}, "Style1 (stylesheet)"},
        {"extwee-twineExample.html", 5, "Start", {"Another passage", "A third passage"}, ""},
    };
    for (const Case& c : cases) {
        auto text = Files::ReadFile(kTwine + c.file);
        ASSERT_TRUE(text) << c.file;
        std::string error;
        auto r = read(*text, error);
        ASSERT_TRUE(r) << c.file << ": " << error;
        EXPECT_EQ(r->passages.size(), c.passages) << c.file;
        EXPECT_EQ(r->start, c.start) << c.file;
        std::vector<std::string> targets;
        // The size check above is an EXPECT and lets the test go on, so at() is used to throw on
        // an empty list where indexing would be undefined.
        const std::string& first = r->passages.at(0);
        // Undoes the formatting of read: the last " -> " is the one it added, as the passage text
        // before it may hold arrows too. A first passage without links must have no " -> " in its
        // text, and no target may contain " -> " or ", ".
        if (std::size_t arrow = first.rfind(" -> "); arrow != std::string::npos) {
            std::string rest = first.substr(arrow + 4);
            // With "nowhere, somewhere" the comma is at 7, so "nowhere" is stored and 9 characters
            // are erased. The last target has no comma after it and is added after the loop.
            for (std::size_t at; (at = rest.find(", ")) != std::string::npos; rest.erase(0, at + 2))
                targets.push_back(rest.substr(0, at));
            targets.push_back(rest);
        }
        EXPECT_EQ(targets, c.firstTargets) << c.file;
        EXPECT_EQ(r->notes.empty(), !*c.note) << c.file;
        if (*c.note) {
            EXPECT_NE(joined(r->notes, "; ").find(c.note), std::string::npos) << c.file;
        }
    }
}

}  // namespace

// Calls ToPassageJson directly, since Read keeps neither the format nor the init text.
TEST(StoryReading, TheDeclaredFormatAndWhatRunsFirstAreKept) {
    const std::string twee =
        ":: StoryData\n{\"start\": \"Begin\", \"format\": \"SugarCube\"}\n\n"
        ":: StoryInit\n<<set $x to 1>>\n\n:: Begin\n$x\n";
    // The startup passage is not the start: startnode points at pid 2, while the code of pid 1
    // goes to "init".
    const std::string html =
        R"(<tw-storydata name="T" startnode="2" format="Harlowe" format-version="3.3.8">)"
        R"(<tw-passagedata pid="1" name="Boot" tags="startup">(set: $y to 2)</tw-passagedata>)"
        R"(<tw-passagedata pid="2" name="Begin" tags="">$y</tw-passagedata></tw-storydata>)";
    struct Case {
        const std::string& text;
        const char* format;
        // The code that runs first, ending in a newline. The HTML passage has no line break of its
        // own, so the reader adds it.
        const char* init;
    } cases[] = {{twee, "SugarCube", "<<set $x to 1>>\n"}, {html, "Harlowe", "(set: $y to 2)\n"}};
    for (const Case& c : cases) {
        std::string error;
        auto json = ToPassageJson(c.text, error);
        ASSERT_TRUE(json) << error;
        JsonDocument doc = JsonDocument::Parse(*json);
        // Only the name of the format is expected here, without the version given in the HTML.
        EXPECT_EQ(doc.Root()["format"].Text(), c.format);
        EXPECT_EQ(doc.Root()["init"].Text(), c.init);
    }
}
