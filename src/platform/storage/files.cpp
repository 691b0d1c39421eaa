/*
 * Wraps the file and folder calls of the storage code so that failures come back as false or an
 * empty optional instead of an exception from the filesystem library. Failed writes and folder
 * creations also leave a log line, while failed reads stay silent. The data folder is worked out
 * anew at each request: the override first, then the environment, the user's password entry and
 * last the working directory. That override is the only state kept between calls.
 */
#include "platform/storage/files.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/core/log.h"

namespace fs = std::filesystem;

namespace sb {
namespace {

// Built on first use, so it is ready however early a caller needs it. Empty means no override.
std::string& overridePath() {
    static std::string path;
    return path;
}

std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
        return pw->pw_dir;
    }
    return {};
}

// Stops at one character so the root stays "/"; "/data//" becomes "/data".
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

bool Files::DirectoryExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

bool Files::CreateDirectory(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::create_directories(path, ec);
    // An error is forgiven when the folder is there anyway, for instance because another process
    // made it meanwhile.
    if (ec && !DirectoryExists(path)) {
        Log::Write("Files: cannot create folder " + path + ": " + ec.message());
        return false;
    }
    return DirectoryExists(path);
}

std::optional<std::string> Files::ReadFile(const std::string& path) {
    // A folder opens as a stream whose first read throws; it is no file to read.
    std::error_code ec;
    if (fs::is_directory(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return std::nullopt;
    try {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad()) return std::nullopt;
        return bytes;
    } catch (const std::ios_base::failure&) {
        return std::nullopt;
    }
}

bool Files::WriteFile(const std::string& path, std::string_view bytes) {
    // The process id keeps two processes writing the same path from sharing a temporary file.
    std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // Tested after the flush, so errors in buffered bytes show here; a failed open also lands
        // here.
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            Log::Write("Files: cannot write " + path);
            return false;
        }
    }
    std::error_code ec;
    // The block above has closed the stream by now, so the complete file replaces any old one in
    // one step.
    fs::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        Log::Write("Files: cannot write " + path + ": " + ec.message());
        return false;
    }
    return true;
}

std::string Files::PersistentDataPath() {
    if (!overridePath().empty()) return overridePath();
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        return withoutTrailingSlash(xdg) + "/stagebook";
    }
    std::string home = homeFolder();
    if (home.empty()) {
        std::error_code ec;
        return (fs::current_path(ec) / "stagebook-data").string();
    }
    return withoutTrailingSlash(home) + "/.local/share/stagebook";
}

void Files::SetPersistentDataPath(std::string path) {
    overridePath() = path.empty() ? std::string() : withoutTrailingSlash(std::move(path));
}

}  // namespace sb
