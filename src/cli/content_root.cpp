/*
 * Chooses the content folder by trying candidates in a fixed order of precedence.
 */
#include "cli/content_root.h"

#include <cstdlib>
#include <filesystem>

namespace sb {

std::string FindContentRoot(const std::string& fromOption, const char* argv0) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto usable = [&](const fs::path& p) { return !p.empty() && fs::is_directory(p, ec); };
    // An explicit option wins unchecked, so a mistyped path is not silently replaced by another
    // folder.
    if (!fromOption.empty()) return fromOption;
    if (const char* env = std::getenv("STAGEBOOK_CONTENT"); env && usable(env)) return env;
#ifdef STAGEBOOK_CONTENT_DIR
    if (usable(STAGEBOOK_CONTENT_DIR)) return STAGEBOOK_CONTENT_DIR;
#endif
    fs::path exe = fs::weakly_canonical(fs::path(argv0 ? argv0 : ""), ec).parent_path();
    for (const fs::path& p : {exe / "content", exe.parent_path() / "content",
                              exe.parent_path() / "share" / "stagebook" / "content"})
        if (usable(p)) return p.string();
    // Last resort, relative to the working directory and returned without a check.
    return "content";
}

}  // namespace sb
