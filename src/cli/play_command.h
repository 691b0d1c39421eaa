// stagebook play: the game in a window, in the terminal, or headless from a script.
#pragma once

#include <string>

#include "cli/options.h"

namespace sb {

// `contentDir` is the game's content folder, `generatedDir` what the build generated.
int RunPlay(const Options& options, const std::string& contentDir, const std::string& generatedDir);

}  // namespace sb
