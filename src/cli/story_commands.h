// The authors' commands: import story documents into chapter templates, and check them.
#pragma once

#include <string>

#include "cli/options.h"

namespace sb {

class Resources;
struct ImportedChapter;

// stagebook import --lang CODE --data DIR --out DIR [--chapter N]
int RunImport(const Options& options, Resources& content);
// stagebook check --lang CODE|all --data DIR [--chapter N]   or   stagebook check FILE...
int RunCheck(const Options& options, Resources& content);

// What the story commands share: whether a code is a story language (an error on stderr
// when not), and a chapter's problems on stderr, one line each with file and passage.
bool KnownStoryLanguage(const std::string& code);
void PrintStoryProblems(const ImportedChapter& chapter, bool warnings);

}  // namespace sb
