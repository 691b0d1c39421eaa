#include "story/story_import.h"

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/storage/files.h"
#include "platform/storage/resources.h"
#include "stage/ref_script.h"
#include "story/json_parser_script.h"

namespace sb {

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
    out.file = (std::filesystem::path(dataDir) / code / ("CHAPTER" + std::to_string(chapter) + ".txt")).string();
    if (!JsonParserScript::IsStoryLanguage(code)) {
        out.problems.push_back({"", "'" + code + "' is not a story language (en, it, fr, tr, ru, de, pt, es, pl, ar)", true});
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
        Engine engine;
        auto* stage = engine.CreateObject("Stage")->AddComponent<RefScript>();
        if (auto names = content.LoadText("scene/name_sets.json")) stage->LoadNameSets(*names);
        else out.problems.push_back({"", "the name sets (scene/name_sets.json) are missing", true});
        auto* importer = engine.CreateObject("Importer")->AddComponent<JsonParserScript>();
        importer->chaptersToImport = code;
        importer->storyToRead = options.story;
        bool parsed = false;
        importer->onParsed = [&](JsonParserScript&) { parsed = true; };
        importer->ImportChapter(chapter);
        for (int i = 0; i < 10 && !parsed; ++i) engine.Step(1.0 / 60);
        out.result = CompleteChapter(*importer, out.problems);
        out.result.chapter = chapter;
        std::vector<std::string> names;
        for (const std::string* n : RefScript::currNameset.fields()) names.push_back(*n);
        if (!out.result.passages.empty()) {
            LintChapter(out.result, names, out.problems);
            // Character folders go by the default names, whatever the language.
            std::vector<std::string> folders;
            for (const std::string* n : stage->defaultNames.fields()) folders.push_back(*n);
            CheckHouseRules(out.result, names, LoadCharacterStates(content, folders), out.problems);
            CheckShownMarkup(JsonParserScript::_data.Root()["passages"], out.problems, out.ignored);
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
    if (!names || !stage->LoadNameSets(*names)) return problems;
    std::vector<std::string> folders;
    for (const std::string* n : stage->defaultNames.fields()) folders.push_back(*n);
    CheckCharacterEmotions(LoadCharacterStates(content, folders), problems);
    return problems;
}

}  // namespace sb
