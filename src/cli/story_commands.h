// The authors' commands: import story documents into chapter templates, check them, and
// show the passage document the game reads from any accepted form.
#pragma once

#include <string>

#include "cli/options.h"

namespace sb {

class Resources;
struct ImportedChapter;

// stagebook import --lang CODE --data DIR --out DIR [--chapter N] [--story NAME]
int RunImport(const Options& options, Resources& content);
// stagebook check --lang CODE|all --data DIR [--chapter N]   or   stagebook check FILE|DIR...
int RunCheck(const Options& options, Resources& content);
// stagebook convert IN OUT [--story NAME]: the passage document the game reads, as JSON.
int RunConvert(const Options& options);

// What the story commands share: whether a code is a story language (an error on stderr
// when not), and a chapter's problems on stderr, one line each with file and passage.
bool KnownStoryLanguage(const std::string& code);
void PrintStoryProblems(const ImportedChapter& chapter, bool warnings);

}  // namespace sb
