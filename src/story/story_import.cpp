/*
 * Turns one chapter document on disk into a completed template and a list of problems, by running
 * the parser inside a short-lived engine. Control goes from the argument checks to the parser,
 * then to completion, the earlier labels and the checks, each adding to the same problem list. The
 * name set in use, the parsed document and the data path are static state shared with the rest of
 * the program, so one import has to end before another starts. A separate entry point checks only
 * the characters' states.
 */
#include "story/story_import.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"
#include "platform/text/json_reader.h"
#include "stage/ref_script.h"
#include "story/json_parser_script.h"

namespace sb {

namespace {

constexpr const char* kEarlierLabels = "earlier_labels.json";

// A paid option whose label was reworded keeps the label its players bought as its earlier
// mark, so their purchase stays. The language folder's earlier_labels.json lists them by
// chapter: {"1": {"label now": "label before"}}, written with the default names as the story
// documents are; the names of the language go in as they do in the documents.
void applyEarlierLabels(const std::string& dataDir, const std::string& code, ChapterTemplate& t,
                        JsonParserScript& importer, std::vector<StoryProblem>& problems) {
    const std::string file = (std::filesystem::path(dataDir) / code / kEarlierLabels).string();
    std::error_code ec;
    // The file is optional: when it is absent, or its status cannot be read, the chapter keeps its
    // marks and no problem is noted.
    if (!std::filesystem::is_regular_file(file, ec)) return;
    auto text = Files::ReadFile(file);
    JsonDocument doc = JsonDocument::Parse(text ? *text : std::string());
    if (!doc.ok()) {
        problems.push_back({"", std::string(kEarlierLabels) + " is not readable: " + doc.error()});
        return;
    }
    // Keys are plain decimal text, so chapter 3 looks up "3". The caller must have set t.chapter
    // before this call.
    const std::string key = std::to_string(t.chapter);
    try {
        // A chapter with no entry is normal and passes silently. A value of the wrong kind further
        // in that throws JsonError ends the loop, and marks set by then stay.
        if (!doc.Root().IsObject() || !doc.Root().Has(key)) return;
        for (JsonMember m : doc.Root()[key].Members()) {
            std::string now(m.key), before = m.value.Text();
            if (code != "en") {
                now = importer.ReplaceNames(code, std::move(now));
                before = importer.ReplaceNames(code, std::move(before));
            }
            bool found = false;
            // There is no early exit: an option repeated in several passages gets the mark in each
            // of them.
            for (TemplatePassage& p : t.passages)
                for (TemplateOption& o : p.options) {
                    // Free options are passed over, so a label that matches only a free option
                    // still counts as not found.
                    if (!o.price || o.label != now) continue;
                    found = true;
                    // A mark already present wins. With "A" in place, a listed "A" changes
                    // nothing, while a listed "B" is reported and "A" stays.
                    if (!o.earlierMark.empty() && o.earlierMark != before)
                        problems.push_back({p.name, "the option \"" + now +
                                                        "\" has an earlier mark already (\"" +
                                                        o.earlierMark + "\")"});
                    else
                        o.earlierMark = before;
                }
            if (!found)
                problems.push_back({"",
                                    std::string(kEarlierLabels) + " gives an earlier label for \"" +
                                        now + "\", which is no paid option of this chapter",
                                    false});
        }
    } catch (const JsonError& e) {
        problems.push_back({"", std::string(kEarlierLabels) + ": " + e.what()});
    }
}

}  // namespace

// A missing document adds no problem, so this returns false for it; callers have to look at the
// missing flag as well.
bool ImportedChapter::hasErrors() const {
    for (const StoryProblem& p : problems)
        if (p.error) return true;
    return false;
}

ImportedChapter ImportStoryChapter(Resources& content, const std::string& code,
                                   const std::string& dataDir, int chapter,
                                   const ImportOptions& options) {
    ImportedChapter out;
    out.chapter = chapter;
    // Chapter 3 in "en" gives en/CHAPTER3.txt under the data folder. The path is set before the
    // checks, so even a refused import names its file.
    out.file =
        (std::filesystem::path(dataDir) / code / ("CHAPTER" + std::to_string(chapter) + ".txt"))
            .string();
    if (!JsonParserScript::IsStoryLanguage(code)) {
        out.problems.push_back(
            {"", "'" + code + "' is not a story language (en, it, fr, tr, ru, de, pt, es, pl, ar)",
             true});
        return out;
    }
    if (chapter < 1 || chapter > 14) {
        out.problems.push_back({"", "chapters are numbered 1 to 14", true});
        return out;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(out.file, ec)) {
        out.missing = true;
        return out;
    }

    // The importer reads from the data folder; point it at DATA for this import only.
    const std::string previousData = Files::PersistentDataPath();
    Files::SetPersistentDataPath(std::filesystem::absolute(dataDir, ec).string());
    {
        // The inner block ends the engine and its objects before the previous data path is put
        // back.
        Engine engine;
        auto* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
        if (auto names = content.LoadText("scene/name_sets.json"))
            stage->LoadNameSets(*names);
        else
            out.problems.push_back({"", "the name sets (scene/name_sets.json) are missing", true});
        auto* importer = engine.CreateObject("Importer")->AddComponent<JsonParserScript>();
        // The language and story choice must be set before ImportChapter starts the reading.
        importer->chaptersToImport = code;
        importer->storyToRead = options.story;
        bool parsed = false;
        importer->onParsed = [&](JsonParserScript&) { parsed = true; };
        importer->ImportChapter(chapter);
        // Parsing may finish during ImportChapter, and then no step runs. Otherwise at most ten
        // frames of 1/60 s pass, about 0.17 s of engine time, and completion follows whether or
        // not the callback came.
        for (int i = 0; i < 10 && !parsed; ++i) engine.Step(1.0 / 60);
        out.result = CompleteChapter(*importer, out.problems, options.alone);
        // The assignment above replaced the whole template, so the number is set again here; the
        // earlier labels are looked up by it.
        out.result.chapter = chapter;
        // Arabic labels keep their unshaped form as the earlier mark already.
        if (code != "ar") applyEarlierLabels(dataDir, code, out.result, *importer, out.problems);
        std::vector<std::string> names;
        for (const std::string* n : RefScript::currNameset.fields()) names.push_back(*n);
        // With no passages there is nothing to check, and the problems gathered so far stand
        // alone.
        if (!out.result.passages.empty()) {
            LintChapter(out.result, names, out.problems);
            // Character folders go by the default names, whatever the language.
            std::vector<std::string> folders;
            for (const std::string* n : stage->defaultNames.fields()) folders.push_back(*n);
            CheckHouseRules(out.result, names, LoadCharacterStates(content, folders), out.problems);
            // Names of the passages that carry a script, handed to the markup check together with
            // the raw passages.
            std::set<std::string> played;
            for (const TemplatePassage& p : out.result.passages)
                if (!p.script.empty()) played.insert(p.name);
            CheckShownMarkup(JsonParserScript::_data.Root()["passages"], out.problems, out.ignored,
                             played);
            CheckStandIns(out.result, JsonParserScript::_data.Root()["passages"], out.problems);
        }
    }
    Files::SetPersistentDataPath(previousData);
    return out;
}

std::vector<StoryProblem> CheckStage(Resources& content) {
    std::vector<StoryProblem> problems;
    Engine engine;
    auto* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
    auto names = content.LoadText("scene/name_sets.json");
    // Without usable name sets the list comes back empty, the same as when no problem is found;
    // ImportStoryChapter is the one that reports a missing file.
    if (!names || !stage->LoadNameSets(*names)) return problems;
    std::vector<std::string> folders;
    for (const std::string* n : stage->defaultNames.fields()) folders.push_back(*n);
    CheckCharacterEmotions(LoadCharacterStates(content, folders), problems);
    return problems;
}

}  // namespace sb
