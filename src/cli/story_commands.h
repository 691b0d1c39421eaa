// The authors' commands: import story documents into chapter templates, and check them.
#pragma once

#include "cli/options.h"

namespace sb {

class Resources;

// stagebook import --lang CODE --data DIR --out DIR [--chapter N]
int RunImport(const Options& options, Resources& content);
// stagebook check --lang CODE|all --data DIR [--chapter N]   or   stagebook check FILE...
int RunCheck(const Options& options, Resources& content);

}  // namespace sb
