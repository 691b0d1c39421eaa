/*
 * Makes scratch folders that carry the process id in their name, and sweeps out those whose
 * process has ended. The constructor writes the name that ownerOf later takes apart, so the two
 * have to change together. Creation and sweep both start from tempRoot, so RemoveStale sees only
 * folders under the temporary root in force when it runs.
 */
#include "platform/storage/temp_folder.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/core/log.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "stagebook-";

fs::path tempRoot() {
    std::error_code ec;
    fs::path root = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : root;
}

// The process id in "stagebook-<kind>-<pid>-XXXXXX", or 0 when the name is not of that form.
pid_t ownerOf(const std::string& name) {
    if (name.rfind(kPrefix, 0) != 0) return 0;
    // The name is read from its end, so a kind may hold dashes itself. In
    // "stagebook-img-4242-a1B2c3" the last dash is at 18 and the size is 25, which gives the
    // required 7 (dash plus six characters); the dash before it is at 13, leaving "4242".
    const std::size_t last = name.rfind('-');
    if (last == std::string::npos || name.size() - last != 7) return 0;
    const std::size_t before = name.rfind('-', last - 1);
    if (before == std::string::npos || before < kPrefix.size() || before + 1 >= last) return 0;
    pid_t pid = 0;
    for (std::size_t i = before + 1; i < last; ++i) {
        // The bound is tested before the multiplication, so pid reaches 1000000009 at most and
        // cannot overflow 32 bits.
        if (name[i] < '0' || name[i] > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid;
}

}  // namespace

TempFolder::TempFolder(const std::string& kind) {
    std::string pattern =
        (tempRoot() / (std::string(kPrefix) + kind + "-" + std::to_string(::getpid()) + "-XXXXXX"))
            .string();
    if (char* made = ::mkdtemp(pattern.data())) {
        path_ = made;
    } else {
        Log::Write("Could not make a temporary folder " + pattern + " (" + std::strerror(errno) +
                   ")");
    }
}

TempFolder::~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
}

int TempFolder::RemoveStale() {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(tempRoot(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const pid_t pid = ownerOf(name);
        if (pid <= 0 || pid == ::getpid()) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        // A process that still runs (or whose id we may not signal) keeps its folder.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        // A separate error code, because the loop stops on ec: one folder that cannot be removed
        // must not end the sweep.
        std::error_code rm;
        fs::remove_all(it->path(), rm);
        if (!rm) ++removed;
    }
    return removed;
}

}  // namespace sb
