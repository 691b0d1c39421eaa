// The game's log file in its data folder: every line of this run, warnings marked, up to a
// bounded size. The previous run's file is kept beside it as "<name>.1", so the run that
// went wrong can still be read after the next start.
#pragma once

#include <cstddef>
#include <filesystem>

namespace sb {

class LogFile {
  public:
    static constexpr std::size_t kDefaultLimit = 1 << 20;

    // Starts the file (the old one becomes "<path>.1"); without a usable folder there is no
    // file, with a warning on the log's other sinks.
    explicit LogFile(std::filesystem::path path, std::size_t limit = kDefaultLimit);
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    bool ok() const { return fd_ >= 0; }

  private:
    void append(const char* data, std::size_t size);

    std::filesystem::path path_;
    std::size_t limit_;
    std::size_t written_ = 0;
    bool full_ = false;
    int fd_ = -1;
    int sink_ = 0;
};

}  // namespace sb
