// The ways through a chapter: which passages the start reaches, and from which the chapter
// can still reach an end. Both are one pass over the links by passage index, so a chapter
// of any length and in any order costs time in proportion to its passages and links.
#pragma once

#include <cstddef>
#include <vector>

#include "story/chapter_template.h"

namespace sb {

struct ChapterPaths {
    std::vector<std::vector<std::size_t>> next;  // by passage index; links to no passage left out
    std::vector<std::vector<std::size_t>> previous;  // the passages that lead to each one
    std::vector<bool> reached;  // from the start passage; all true when there is none
    std::vector<bool> canEnd;   // some way leads from here to an end passage
};

ChapterPaths TraceChapterPaths(const ChapterTemplate& chapter);

// One warning per passage the start never reaches.
void ReportUnreachablePassages(const ChapterTemplate& chapter, const ChapterPaths& paths,
                               std::vector<StoryProblem>& problems);
// One error for the whole chapter, at the passages where the way to the end is lost: those
// that can never reach an end although the passage before them (or the start) could.
void ReportLostEnds(const ChapterTemplate& chapter, const ChapterPaths& paths,
                    std::vector<StoryProblem>& problems);

}  // namespace sb
