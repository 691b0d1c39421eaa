// The authors' commands that look at a chapter as a whole: its story map, and the report of
// its shape and economy.
#pragma once

#include <string>

#include "cli/options.h"

namespace sb {

class Resources;

// stagebook map [--lang CODE] [--data DIR] --chapter N|all --out FILE.svg|FILE.png
int RunMap(const Options& options, Resources& content, const std::string& defaultData);
// stagebook explore [--lang CODE] [--data DIR] [--json]
int RunExplore(const Options& options, Resources& content, const std::string& defaultData);

}  // namespace sb
