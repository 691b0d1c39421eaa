// Imports story documents headless, as the authors' tools and the game's own build do:
// the importer and the stage director run in an engine of their own, and each parsed
// chapter is completed and checked.
#pragma once

#include <string>
#include <vector>

#include "story/chapter_template.h"
#include "story/story_check.h"

namespace sb {

class Resources;

struct ImportedChapter {
    int chapter = 0;
    std::string file;      // the document read
    bool missing = false;  // no document for this chapter
    ChapterTemplate result;
    std::vector<StoryProblem> problems;
    IgnoredFeatures ignored;  // what the game will ignore or show raw
    bool hasErrors() const;
};

struct ImportOptions {
    std::string story;  // the story to take from an archive of several, by name
    // A story file played or checked on its own, not a chapter of the game: its choices
    // may offer more than three options, and a broken link no way reaches is a warning.
    bool alone = false;
};

// Reads DATA/CODE/CHAPTER<N>.txt. `content` provides the name sets ("scene/name_sets.json").
// A code that is not one of the ten story languages gives one error and reads nothing.
ImportedChapter ImportStoryChapter(Resources& content, const std::string& code,
                                   const std::string& dataDir, int chapter,
                                   const ImportOptions& options = {});

// Checks of the stage itself, which every chapter relies on: each character can show
// every emotion the parser produces.
std::vector<StoryProblem> CheckStage(Resources& content);

}  // namespace sb
