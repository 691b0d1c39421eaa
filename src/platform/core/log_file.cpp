#include "platform/core/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "platform/core/log.h"

namespace sb {

LogFile::LogFile(std::filesystem::path path, std::size_t limit)
    : path_(std::move(path)), limit_(limit) {
    std::error_code ec;
    std::filesystem::rename(path_, path_.string() + ".1", ec);
    // Never through a link: a planted one would have the game write over the file it names.
    // Never waiting either: a FIFO in the file's place would hold the start up until some
    // program read it. And nothing is emptied before it is known to be the log's own file.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) {
        Log::Warn("Log file " + path_.string() + " not written (" +
                  (errno == ELOOP   ? std::string("a symbolic link, which the log never follows")
                   : errno == ENXIO ? std::string("not a regular file: a FIFO no one reads")
                                    : std::string(std::strerror(errno))) +
                  ")");
        return;
    }
    struct stat st {};
    std::string refused;
    if (::fstat(fd_, &st) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        refused = "not a regular file";
    else if (st.st_nlink > 1)
        refused = "a hard link to another file, which the log never writes through";
    if (refused.empty() && ::ftruncate(fd_, 0) != 0) refused = std::strerror(errno);
    if (!refused.empty()) {
        Log::Warn("Log file " + path_.string() + " not written (" + refused + ")");
        ::close(fd_);
        fd_ = -1;
        return;
    }
    char stamp[32];
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    const std::string first = std::string("stagebook log, started ") + stamp + "\n";
    append(first.data(), first.size());
    sink_ = Log::AddLevelSink([this](Log::Level level, std::string_view line) {
        std::string text =
            (level == Log::Level::Warning ? "warning: " : "") + std::string(line) + "\n";
        append(text.data(), text.size());
    });
}

LogFile::~LogFile() {
    if (sink_) Log::RemoveSink(sink_);
    if (fd_ >= 0) ::close(fd_);
}

void LogFile::append(const char* data, std::size_t size) {
    if (fd_ < 0 || full_) return;
    static constexpr char kFull[] = "(the log reached its size limit; later lines are dropped)\n";
    if (written_ + size > limit_) {
        full_ = true;
        data = kFull;
        size = sizeof kFull - 1;
    }
    while (size > 0) {
        ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            full_ = true;  // a full disk: stop trying rather than fail at every line
            return;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        written_ += static_cast<std::size_t>(n);
    }
}

}  // namespace sb
