// A private folder under the system's temporary folder, made with a name no one can guess
// ahead (so a link planted there cannot redirect it) and mode 0700, removed with everything
// in it when the object goes. A run that was killed leaves its folders behind: the next
// run removes them (RemoveStale), knowing them by the process id in their names.
#pragma once

#include <filesystem>
#include <string>

namespace sb {

class TempFolder {
  public:
    // "<temp>/stagebook-<kind>-<pid>-XXXXXX". Empty path(), with a log line, on failure.
    explicit TempFolder(const std::string& kind);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }

    // Removes the folders of this naming whose process has ended, if they are this user's
    // own folders (never links); returns how many went.
    static int RemoveStale();

  private:
    std::filesystem::path path_;
};

}  // namespace sb
