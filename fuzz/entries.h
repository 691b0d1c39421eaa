// What each fuzz target feeds its input to, shared with the regression test that replays
// the inputs which once failed (tests/fuzz), so a fixed crash stays fixed in the ordinary
// suite. Every entry must end normally, whatever the bytes: no crash, no hang, no
// sanitizer report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>

#include <unistd.h>

#include "localisation/text_manager.h"
#include "platform/core/engine.h"
#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/settings_store.h"
#include "platform/storage/sqlite_settings_store.h"
#include "platform/text/date_time.h"
#include "progress/progress.h"
#include "story/chapter_template.h"
#include "story/story_formats.h"
#include "story/story_import.h"

namespace sb::fuzz {

inline std::string text(const std::uint8_t* data, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process's own for the files an entry must write, removed at exit.
inline const std::filesystem::path& scratch() {
    // Never destroyed, so the exit handler can still read it.
    static const std::filesystem::path* folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "stagebook-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        auto* path = new std::filesystem::path(made ? made : "");
        std::atexit([] {
            std::error_code ec;
            if (!scratch().empty()) std::filesystem::remove_all(scratch(), ec);
        });
        return path;
    }();
    return *folder;
}

inline FolderResources& content() {
    static FolderResources resources{STAGEBOOK_CONTENT_DIR};
    return resources;
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// A story document in any of the authors' formats, read and imported as a chapter: the
// format readers (JSON, Twee, published HTML), the parser and the chapter's completion.
inline void ReadStory(const std::uint8_t* data, std::size_t size) {
    const std::string doc = text(data, size);
    std::string error;
    (void)DetectStoryFormat(doc);
    (void)ToPassageJson(doc, error);
    StaticState::ResetAll();
    writeFile(scratch() / "stories" / "en" / "CHAPTER1.txt", doc);
    ImportedChapter c = ImportStoryChapter(content(), "en", (scratch() / "stories").string(), 1);
    if (!c.hasErrors()) {
        // What the importer made must read back as the template it wrote.
        std::string again;
        if (!ChapterTemplate::FromJson(c.result.ToJson(), again)) std::abort();
    }
    StaticState::ResetAll();
}

// A chapter template file as the game loads it, and instantiated as chapter control does.
inline void LoadTemplate(const std::uint8_t* data, std::size_t size) {
    std::string error;
    std::optional<ChapterTemplate> t = ChapterTemplate::FromJson(text(data, size), error);
    if (!t) return;
    StaticState::ResetAll();
    {
        Engine engine;
        t->Instantiate(engine.sceneRoot());
        engine.Step(1.0 / 60);
    }
    StaticState::ResetAll();
    if (!ChapterTemplate::FromJson(t->ToJson(), error)) std::abort();
}

// A language catalogue, as the interface text table is read from it.
inline void ReadCatalogue(const std::uint8_t* data, std::size_t size) {
    TextManager::Catalogue catalogue;
    std::string error;
    if (!TextManager::ParseCatalogue(text(data, size), catalogue, error)) return;
    // The plural rule the file gives, at the numbers where rules change.
    for (unsigned long n : {0ul, 1ul, 2ul, 3ul, 11ul, 21ul, 100ul, 4294967295ul}) {
        const int form = catalogue.forms.FormFor(n);
        if (form < 0 || form >= catalogue.forms.count()) __builtin_trap();
    }
}

// A progress store file as found on disk: opened, every progress key read through the
// typed accessors, written, flushed and opened again.
inline void OpenStoredValues(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path file = scratch() / "progress.db";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::filesystem::remove(file.string() + suffix, ec);
    for (const auto& e : std::filesystem::directory_iterator(scratch(), ec))
        if (e.path().filename().string().find(".corrupt-") != std::string::npos)
            std::filesystem::remove_all(e.path(), ec);
    writeFile(file, text(data, size));
    (void)DateTime::FromBinaryText(text(data, std::min<std::size_t>(size, 40)));
    StaticState::ResetAll();
    {
        SqliteSettingsStore store(file, std::chrono::milliseconds(0));
        SettingsStore::Install(&store);
        int gems = Progress::AddGems(Progress::Gems(), 1);
        for (int n = 0; n <= 14; ++n) {
            (void)Progress::ChapterUnlocked(n);
            (void)Progress::ChapterUnlockTime(n);
            (void)Progress::ChapterBought(n);
            (void)Progress::LastPlayedPassage(n);
        }
        (void)Progress::NumberOfStarts();
        (void)Progress::UsedLanguage();
        Progress::SetGems(gems);
        const bool saved = Progress::Flush();
        SettingsStore::Install(nullptr);
        if (saved) {
            SqliteSettingsStore again(file, std::chrono::milliseconds(0));
            // A flushed value is there when the file is opened again.
            if (again.GetInt("gems") != gems) std::abort();
        }
    }
    StaticState::ResetAll();
}

}  // namespace sb::fuzz
