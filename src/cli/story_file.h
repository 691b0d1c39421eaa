// One story document on its own, in any accepted form and under any name: a data folder of
// its own, made for this run and removed with it, holds it as the English chapter 1, the
// layout the importer reads. So an author plays or checks a Twine file with one command.
#pragma once

#include <memory>
#include <string>

#include "cli/options.h"
#include "platform/storage/temp_folder.h"

namespace sb {

class StoryFile {
  public:
    explicit StoryFile(const std::string& file);
    ~StoryFile();
    StoryFile(const StoryFile&) = delete;
    StoryFile& operator=(const StoryFile&) = delete;

    // False, with `error` saying why, when the file cannot be read or the folder not made.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // The data folder, to be read as a folder of story documents.
    const std::string& dataDir() const { return dir_; }
    // A message about the copy, told about the author's own file instead.
    std::string Explain(std::string message) const;

  private:
    std::unique_ptr<TempFolder> folder_;  // removed with this object
    std::string file_, dir_, copy_, error_;
};

// The story file `command` was given (its one plain argument), or null when it was given
// none. On a problem (two files, a file beside --stories, a file that cannot be read) the
// message is on stderr, the result null and `code` 2.
std::unique_ptr<StoryFile> StoryFileFromOptions(const Options& options, const char* command,
                                                int& code);

}  // namespace sb
