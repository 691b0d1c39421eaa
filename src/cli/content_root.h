// Where the game's content folder is: --content, $STAGEBOOK_CONTENT, the folder the build
// was made from, or a "content" folder beside or above the program.
#pragma once

#include <string>

namespace sb {

std::string FindContentRoot(const std::string& fromOption, const char* argv0);

}  // namespace sb
