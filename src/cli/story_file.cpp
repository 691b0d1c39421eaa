/*
 * Copies one story file into a temporary data folder so that code which reads whole folders can
 * read it. The constructor does all the work and records the first failure in error_, which
 * callers must test through ok() before they use dataDir(). Explain then turns messages about the
 * copy back into messages about the given file.
 */
#include "cli/story_file.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/storage/files.h"

namespace sb {

StoryFile::StoryFile(const std::string& file) : file_(file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error_ =
            file + (std::filesystem::exists(file, ec) ? ": not a file" : ": no such story file");
        return;
    }
    // Read before the folder is made, so an unreadable file leaves nothing to clean up.
    std::optional<std::string> text = Files::ReadFile(file);
    if (!text) {
        error_ = file + ": cannot be read";
        return;
    }
    // A private folder for this run alone, so nobody can slip another in its place; one a
    // killed run left is removed by the next.
    folder_ = std::make_unique<TempFolder>("story");
    if (!folder_->ok()) {
        error_ = "cannot make a temporary folder for " + file;
        return;
    }
    dir_ = folder_->path().string();
    // Whatever the file was called, the copy's path ends in en/CHAPTER1.txt.
    const std::filesystem::path copy = std::filesystem::path(dir_) / "en" / "CHAPTER1.txt";
    std::filesystem::create_directories(copy.parent_path(), ec);
    copy_ = copy.string();
    if (!Files::WriteFile(copy_, *text)) error_ = "cannot copy " + file + " to " + copy_;
}

StoryFile::~StoryFile() = default;

std::string StoryFile::Explain(std::string message) const {
    // Without a copy there is nothing to replace, and searching for an empty string would match
    // everywhere.
    if (copy_.empty()) return message;
    // The search resumes behind the inserted name, so a name that itself contains the copy's path
    // cannot make the loop endless.
    for (std::size_t at = message.find(copy_); at != std::string::npos;
         at = message.find(copy_, at + file_.size()))
        message.replace(at, copy_.size(), file_);
    return message;
}

std::unique_ptr<StoryFile> StoryFileFromOptions(const Options& o, const char* command, int& code) {
    code = 0;
    if (o.positional.empty()) return nullptr;
    // Set ahead of the checks, so each early return below reports a usage error; only a story that
    // opened puts it back to 0. A null result with code 0 means no file was given.
    code = 2;
    if (o.positional.size() > 1) {
        std::fprintf(stderr, "stagebook %s: one story file at a time, not %zu\n", command,
                     o.positional.size());
        return nullptr;
    }
    if (o.has("--stories")) {
        std::fprintf(stderr, "stagebook %s: give a story file or --stories DIR, not both\n",
                     command);
        return nullptr;
    }
    auto story = std::make_unique<StoryFile>(o.positional[0]);
    if (!story->ok()) {
        std::fprintf(stderr, "stagebook %s: %s\n", command, story->error().c_str());
        return nullptr;
    }
    code = 0;
    return story;
}

}  // namespace sb
