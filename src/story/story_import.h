// Imports story documents headless, as the authors' tools and the game's own build do:
// the importer and the stage director run in an engine of their own, and each parsed
// chapter is completed and checked.
#pragma once

#include <string>
#include <vector>

#include "story/chapter_template.h"

namespace sb {

class Resources;

struct ImportedChapter {
    int chapter = 0;
    std::string file;      // the document read
    bool missing = false;  // no document for this chapter
    ChapterTemplate result;
    std::vector<StoryProblem> problems;
    bool hasErrors() const;
};

// Reads DATA/CODE/CHAPTER<N>.txt. `content` provides the name sets ("scene/name_sets.json").
// A code that is not one of the ten story languages gives one error and reads nothing.
ImportedChapter ImportStoryChapter(Resources& content, const std::string& code,
                                   const std::string& dataDir, int chapter);

}  // namespace sb
