/*
 * Fetches a chapter document, has it read into JSON, and turns each entry of its "passages" into
 * an inactive node under an inactive chapter root. ImportChapter and GetText choose the root's
 * name and start the _GetText routine, which waits for the fetch and then runs ParseData; that
 * prepares language and names, parses, and has GetPassages fill the nodes. The parsed document,
 * the Arabic flag and the name set are static, so all parsers share them and each parse overwrites
 * them. Every exit of ParseData calls onParsed when it is set, with lastError_ and lastRoot_
 * telling how the run ended.
 */
#include "story/json_parser_script.h"

#include <cctype>
#include <string_view>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/core/static_state.h"
#include "platform/storage/fetcher.h"
#include "platform/storage/files.h"
#include "platform/text/arabic_shaper.h"
#include "platform/text/unicode.h"
#include "progress/languages.h"
#include "stage/ref_script.h"
#include "story/chapter_script.h"
#include "story/passag_script.h"
#include "story/story_formats.h"
#include "story/story_script.h"

namespace sb {

// ParseData must set these before GetPassages runs, which takes the document and the Arabic flag
// from here rather than as arguments.
JsonDocument JsonParserScript::_data;
bool JsonParserScript::isArabic = false;
NameSet JsonParserScript::tmp;

namespace {
const bool kRegistered = StaticState::Register([] {
    JsonParserScript::_data = JsonDocument();
    JsonParserScript::isArabic = false;
    JsonParserScript::tmp = NameSet{};
});

// A stage of the parser fails the way a substring with a negative length does.
struct ParseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Positions below are byte offsets. Every marker searched for ("\n\n[[", ":", "(", ")",
// "|", "\n") is ASCII, and UTF-8 never uses ASCII bytes inside another character, so a
// byte offset is at least 1 exactly when the character offset is, and the pieces cut
// are the same as counting characters would give.
long find(std::string_view s, std::string_view what) {
    // No match gives -1, so one test for "at least 1" rejects both a missing marker and one with
    // nothing before it.
    std::size_t p = s.find(what);
    return p == std::string_view::npos ? -1 : static_cast<long>(p);
}

// Only a negative start or length, or a start past the end, throws; a length reaching too far is
// clipped. A -1 from find, passed on as a length, thus ends the stage.
std::string cut(std::string_view s, long start, long length) {
    if (start < 0 || length < 0 || static_cast<std::size_t>(start) > s.size())
        throw ParseFailure("substring out of range");
    return std::string(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(length)));
}

// Tags are upper-cased before they are compared; ASCII tags, nearly all of them, are
// upper-cased in place.
std::string upperTag(std::string tag) {
    for (char ch : tag)
        if (static_cast<unsigned char>(ch) >= 0x80) return Unicode::ToUpper(tag);
    for (char& ch : tag)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return tag;
}

// Tags are applied in document order. A CHANGE passage without a line break makes cut throw:
// effects of earlier tags stay, and later tags are not read.
void readTags(const JsonValue& passage, PassagScript& node) {
    JsonValue tags = passage["tags"];
    std::size_t n = tags.Count();
    for (std::size_t i = 0; i < n; ++i) {
        std::string tag = upperTag(tags.At(i).Text());
        if (tag == "CHANGE") {
            std::string text = passage["text"].Text();
            // The first line lists the items, parted by hyphens: "Park-Anna - Bob" gives PARK,
            // ANNA, BOB. An item name therefore cannot hold a hyphen itself.
            std::string line = Unicode::Trim(cut(text, 0, find(text, "\n")));
            std::vector<std::string> items;
            std::size_t start = 0;
            for (;;) {
                std::size_t dash = line.find('-', start);
                std::string piece = line.substr(
                    start, dash == std::string::npos ? std::string::npos : dash - start);
                if (!piece.empty()) items.push_back(Unicode::ToUpper(Unicode::Trim(piece)));
                if (dash == std::string::npos) break;
                start = dash + 1;
            }
            node.itemsToActivate = std::move(items);
            node.isChangeScene = true;
        } else if (tag == "CHANGEROOM") {
            node.isChangeRoom = true;
        } else if (tag == "STRANGER") {
            node.speakerStandIn = true;
        } else if (tag == "DEFAULTCLOTHES") {
            // Three tags write this one field (-1, 1 or 2), so the last of them in the tag list
            // wins.
            node.isChangeCharsDefaultClothes = -1;
        } else if (tag == "CHANGECHARSCLOTHESBALL") {
            node.isChangeCharsDefaultClothes = 1;
        } else if (tag == "DRESS1") {
            node.isChangeCharsDefaultClothes = 2;
        }
    }
}

// Splits a passage into speaker, emotion, body and link targets. From here on k matters only as
// "at least 1" or not: whether a link block was found, which decides if an emotion is looked for
// at all.
void readText(const JsonValue& passage, PassagScript& node, bool arabic, SceneObject& o) {
    // Views into the one copy of the text, so a passage costs few allocations.
    const std::string whole = passage["text"].Text();
    std::string_view text = whole;
    long k = find(text, "\n\n[[");
    if (IsLinksOnly(text)) {
        // Links alone, as Twine writes a passage of choices: the whole text is links.
        k = 1;
        // With k at 1 and the text empty, the code below takes the branch without parentheses:
        // NORMAL emotion and an empty body.
        text = {};
    } else if (k >= 1) {
        text = text.substr(0, static_cast<std::size_t>(k));
    } else {
        // A single line break before the links is accepted only when no blank line precedes any.
        // With neither, the whole text stays and the passage's name is logged.
        k = find(text, "\n[[");
        if (k >= 1)
            text = text.substr(0, static_cast<std::size_t>(k));
        else
            Log::Write(o.name());
    }
    text = Unicode::TrimView(text);

    std::string_view rest = text;
    // A speaker is a name of a few words; a colon in prose or in a macro is no speaker.
    long c = find(text, ":");
    if (c >= 1 && IsSpeakerName(text.substr(0, static_cast<std::size_t>(c)))) {
        // "Anna: (happy) Hello" gives the speaker "Anna" and leaves "(happy) Hello" as the rest.
        // When the test fails, the colon and what precedes it stay in the body.
        node.charName =
            Unicode::Sanitize(Unicode::TrimView(text.substr(0, static_cast<std::size_t>(c))));
        if (arabic) node.charName = ArabicFixer::Fix(node.charName, true);
        rest = Unicode::TrimView(text.substr(static_cast<std::size_t>(c) + 1));
    }

    // Only the first "(" and the first ")" count. In "(happy) Hello" they stand at 0 and 6, so the
    // word cut out is 6 - 0 - 1 = 5 bytes long. When no ")" follows the "(", the length is
    // negative and cut throws.
    long open = find(rest, "(");
    long close = find(rest, ")");
    std::string body;
    if (k < 1) {
        // Without a link block the emotion stays unset, and any parentheses remain in the body.
        body = Unicode::Sanitize(rest);
        if (arabic) body = ArabicFixer::Fix(body, false, true);
    } else if (open < 0) {
        node.emotion = "NORMAL";
        body = Unicode::Sanitize(rest);
        if (arabic) body = ArabicFixer::Fix(body, true);
    } else if (std::string word = cut(rest, open + 1, close - open - 1); !IsEmotionWord(word)) {
        // Words in parentheses that are no single word (a macro, an aside) stay text.
        node.emotion = "NORMAL";
        body = Unicode::Sanitize(rest);
        if (arabic) body = ArabicFixer::Fix(body, true);
    } else {
        node.emotion = NormaliseEmotion(Unicode::ToUpper(Unicode::TrimView(word)));
        // The body is what stands on both sides of the parentheses: "(happy) Hello" leaves "
        // Hello", trimmed to "Hello".
        std::string joined;
        joined.reserve(rest.size());
        joined.append(rest.substr(0, static_cast<std::size_t>(open)));
        joined.append(rest.substr(static_cast<std::size_t>(close) + 1));
        body = Unicode::Sanitize(Unicode::TrimView(joined));
        if (arabic) body = ArabicFixer::Fix(body, true);
    }
    node.text = std::move(body);

    JsonValue links = passage["links"];
    std::size_t n = links.Count();
    if (n >= 1) {
        // The list takes its length first: a link without "name" stops the filling, not
        // the list.
        node.links.assign(n, std::string());
        for (std::size_t i = 0; i < n; ++i) {
            std::string name = links.At(i)["name"].Text();
            // "Go home|Home" is stored as its target, "Home". A name without a bar, or with the
            // bar first, is kept whole.
            std::size_t bar = name.find('|');
            node.links[i] =
                (bar != std::string::npos && bar >= 1) ? name.substr(bar + 1) : std::move(name);
        }
    }
}

}  // namespace

JsonParserScript::JsonParserScript() {
    // Whatever is assigned here must return a node carrying a PassagScript, because GetPassages
    // uses that component without a null check.
    passagePrefab = [](SceneObject& root) {
        SceneObject* node = root.AddChild("Passage");
        node->AddComponent<PassagScript>();
        return node;
    };
    passageParent = [this]() {
        // A template, not a live chapter: it stays inactive, so no node plays here.
        SceneObject* root = engine().CreateObject("Chapter", nullptr, false);
        root->AddComponent<ChapterScript>();
        return root;
    };
}

bool JsonParserScript::IsStoryLanguage(const std::string& code) {
    // A found entry counts only when its code equals the argument exactly, so any looser match by
    // FindLanguage is refused.
    const Language* language = FindLanguage(code);
    return language && language->code == code;
}

// Makes one node per passage, in document order, so entry i of nodes_ belongs to passage i. A
// passage whose tags or text fail still gets its node, so links to its name can find it.
void JsonParserScript::GetPassages() {
    nodes_.clear();
    if (!parent) return;
    ChapterScript* chapter = parent->GetComponent<ChapterScript>();
    JsonValue passages = _data.Root()["passages"];
    std::size_t count = passages.Count();
    nodes_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        JsonValue passage = passages.At(i);
        std::string name = passage["name"].Text();
        SceneObject* o = passagePrefab(*parent);
        o->SetName(std::move(name));
        o->SetLocalPosition({0, 0, 0});
        o->SetLocalScale({1, 1, 1});
        PassagScript* node = o->GetComponent<PassagScript>();
        // Tags and text are caught separately, so a failure in one does not cost the passage the
        // other. Fields set before the throw keep their values.
        try {
            readTags(passage, *node);
        } catch (const std::exception&) {
        }
        try {
            readText(passage, *node, isArabic, *o);
        } catch (const std::exception&) {
        }
        nodes_.push_back(node);
    }
    Log::Write("doneParsing " + std::to_string(nodes_.size()));
    for (PassagScript* node : nodes_) {
        node->gameObject()->SetActive(false);
        // The comparison ignores case, so "Start" matches. Of several matches the last is kept;
        // with none, firstPassage is not set here.
        if (chapter && Unicode::ToUpper(node->gameObject()->name()) == "START")
            chapter->firstPassage = node->gameObject();
    }
}

void JsonParserScript::ImportChapter(int n) {
    if (!IsStoryLanguage(chaptersToImport)) {
        Log::Write("Cannot import '" + chaptersToImport +
                   "': not a story language (en, it, fr, tr, ru, de, pt, es, pl, ar)");
        return;
    }
    // For "en" and 1 this gives "enChapter1". ParseData reads the member only once the fetch has
    // ended, so it must not change before then.
    chapterName = chaptersToImport + "Chapter" + std::to_string(n);
    StartRoutine(_GetText("CHAPTER" + std::to_string(n) + ".txt"));
}

void JsonParserScript::ImportAllAtOnce() {
    ImportChapter1();
    const std::pair<const char*, void (JsonParserScript::*)()> later[] = {
        {"ImportChapter2", &JsonParserScript::ImportChapter2},
        {"ImportChapter3", &JsonParserScript::ImportChapter3},
        {"ImportChapter4", &JsonParserScript::ImportChapter4},
        {"ImportChapter5", &JsonParserScript::ImportChapter5},
        {"ImportChapter6", &JsonParserScript::ImportChapter6},
        {"ImportChapter7", &JsonParserScript::ImportChapter7},
        {"ImportChapter8", &JsonParserScript::ImportChapter8}};
    // Chapters 2 to 8 start at delays 1 to 7. They share chapterName and currentFetch_, so each
    // chapter needs to be parsed before the next one starts.
    double delay = 1;
    for (auto& [name, op] : later) {
        // The member pointer is copied into the lambda because op refers into the local array,
        // which is gone by the time the call runs.
        Invoke(name, delay, [this, op = op] { (this->*op)(); });
        delay += 1;
    }
}

void JsonParserScript::GetText(int chapID) {
    // The previous root goes first, even for an index out of range, which then loads nothing.
    // Indexes 0 to 3 load CHAPTER1.txt to CHAPTER4.txt.
    if (SceneObject* old = engine().FindObjectIncludingInactive("StoryJson")) old->Destroy();
    if (chapID < 0 || chapID > 3) return;
    chapterName = "StoryJson";
    StartRoutine(_GetText("CHAPTER" + std::to_string(chapID + 1) + ".txt"));
}

// The file name is taken by value so that it lives in the coroutine's frame; a reference to the
// caller's temporary would dangle after the wait.
Routine JsonParserScript::_GetText(std::string chapID) {
    std::string location = "file:///" + Files::PersistentDataPath() + "/";
    for (char ch : chaptersToImport)
        location += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    location += "/" + chapID;
    lastFile_ = location;
    currentFetch_ = Fetcher::Get(location);
    Log::Write(location);
    co_await Done(currentFetch_);
    // ParseData reads currentFetch_, so the fetch may be released only afterwards.
    ParseData();
    currentFetch_.reset();
}

void JsonParserScript::ParseData() {
    Log::Write("loaded from memory");
    lastError_.clear();
    // Stays null on both early returns below, so onParsed can tell that no chapter was built.
    lastRoot_ = nullptr;
    nodes_.clear();
    std::string text;
    if (currentFetch_ && currentFetch_->error().empty())
        text = currentFetch_->text();
    else if (currentFetch_)
        lastError_ = currentFetch_->error();
    if (text.empty() && lastError_.empty()) lastError_ = "the document is empty";
    readNotes_.clear();
    if (!text.empty()) {
        std::string formatError;
        StoryReadOptions options;
        options.story = storyToRead;
        if (auto reading = ReadStoryDocument(text, options, formatError)) {
            text = std::move(reading->json);
            readNotes_ = std::move(reading->notes);
            for (const std::string& note : readNotes_) Log::Write("Story document: " + note);
        } else {
            // The text stays as fetched and still goes to the JSON parse; this error is then kept
            // in preference to the parser's own.
            lastError_ = formatError;
        }
    }
    RefScript* stage = RefScript::Instance;
    if (!stage) {
        lastError_ = "there is no stage director in the scene";
        Log::Write("Import stopped: " + lastError_);
        if (onParsed) onParsed(*this);
        return;
    }
    stage->SwapNameset("local_" + chaptersToImport);
    isArabic = RightToLeft(chaptersToImport);
    if (chaptersToImport != "ar" && chaptersToImport != "en") {
        Log::Write("Replacing Names");
        // Names are replaced in the raw text before parsing, so passage names and the links
        // pointing to them change alike and still match.
        text = ReplaceNames(chaptersToImport, std::move(text));
    }
    _data = JsonDocument::Parse(std::move(text));
    if (!_data.ok()) {
        if (lastError_.empty()) lastError_ = "not JSON: " + _data.error();
        Log::Write("Story document not read: " + lastError_);
        if (onParsed) onParsed(*this);
        return;
    }
    // The root is created only once the document has parsed, so a failed read leaves no empty
    // chapter behind.
    parent = passageParent();
    parent->SetName(chapterName);
    lastRoot_ = parent;
    // If this throws, lastRoot_ still holds the partly filled chapter, so onParsed must look at
    // lastError_ as well.
    try {
        GetPassages();
    } catch (const std::exception& e) {
        lastError_ = e.what();
        Log::Write(std::string("Story document stopped the parse: ") + e.what());
    }
    if (onParsed) onParsed(*this);
}

std::string JsonParserScript::ReplaceNames(const std::string& lng, std::string text) {
    RefScript* stage = RefScript::Instance;
    tmp.Clear();
    if (stage) {
        if (const NameSet* target = stage->NamesForCode(lng)) tmp = *target;
    }
    if (!stage) return text;
    auto from = stage->defaultNames.fields();
    auto to = tmp.fields();
    // Field i of the default names becomes field i of the target set, so both must list their
    // eight fields in the same order. Each pass works on the result of the one before, so a name
    // just put in can be changed by a later pair.
    for (std::size_t i = 0; i < 8; ++i) text = ReplaceAll(std::move(text), *from[i], *to[i]);
    return text;
}

void JsonParserScript::FixNames() {
    RefScript* stage = RefScript::Instance;
    if (!stage) return;
    stage->ShapeArabicNames();
}

}  // namespace sb
