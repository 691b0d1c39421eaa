// An advisory lock on a folder, held while the object lives: one game per save folder. The
// kernel releases it when the process ends, however it ends (kill -9 included), so a game
// that was killed never leaves its save locked.
#pragma once

#include <filesystem>

namespace sb {

class FolderLock {
  public:
    // Tries once, without waiting. Not held when another process (or another FolderLock
    // of this one) holds the folder, or when the folder cannot be opened.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return held_; }
    // True when the folder could be opened but another holder has it.
    bool busy() const { return busy_; }

  private:
    int fd_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

}  // namespace sb
