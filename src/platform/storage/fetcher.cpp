/*
 * Queues fetches of local files and completes them in batches. Get only records the address and
 * returns a request shared between the caller and the queue; Pump takes the whole queue and, for
 * each request, turns the address into a path, reads the file, tries to decode a picture and marks
 * it done. A fetch that fails is done too, with its error set and its text empty.
 */
#include "platform/storage/fetcher.h"

#include <SDL_image.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/files.h"

namespace fs = std::filesystem;

namespace sb {
namespace {

std::vector<std::shared_ptr<FetchRequest>>& pending() {
    static std::vector<std::shared_ptr<FetchRequest>> queue;
    return queue;
}

const bool registered = StaticState::Register([] { pending().clear(); });

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool endsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size()) return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// A PNG is known by its bytes whatever its name, an SVG by its name alone; other files give null
// without a log line.
SpriteRef decodePicture(const std::string& bytes, const std::string& file) {
    static constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);
    const char* type = nullptr;
    if (std::string_view(bytes).starts_with(pngSignature)) {
        type = "PNG";
    } else if (endsWithNoCase(file, ".svg")) {
        type = "SVG";
    } else {
        return nullptr;
    }
    // The stream reads straight from bytes without copying, so bytes must outlive the decoding.
    // The 1 below makes IMG_LoadTyped_RW close the stream, even on failure.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* surface = rw ? IMG_LoadTyped_RW(rw, 1, type) : nullptr;
    if (!surface) {
        Log::Write("Fetcher: unreadable picture " + file + ": " + IMG_GetError());
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>(Sprite{file, surface->w, surface->h});
    SDL_FreeSurface(surface);
    return sprite;
}

void complete(FetchRequest& request, std::string& error, std::string& text, SpriteRef& sprite) {
    std::string file = Fetcher::FilePathOf(request.url());
    if (file.empty()) {
        error = "not a file address: " + request.url();
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            error = "file not found: " + file;
        } else if (auto bytes = Files::ReadFile(file)) {
            text = std::move(*bytes);
            // An undecodable picture leaves sprite null but sets no error, so the text still
            // counts as fetched.
            sprite = decodePicture(text, file);
        } else {
            error = "cannot read file: " + file;
        }
    }
    if (!error.empty()) {
        text.clear();
        Log::Write("Fetcher: " + error);
    }
}

}  // namespace

std::shared_ptr<FetchRequest> Fetcher::Get(std::string url) {
    (void)registered;
    auto request = std::make_shared<FetchRequest>();
    request->url_ = std::move(url);
    pending().push_back(request);
    return request;
}

void Fetcher::Pump() {
    // Fetches started while this pump runs wait for the next one.
    std::vector<std::shared_ptr<FetchRequest>> now;
    now.swap(pending());
    for (auto& request : now) {
        complete(*request, request->error_, request->text_, request->sprite_);
        request->done_ = true;
    }
}

std::size_t Fetcher::PendingCount() {
    return pending().size();
}

std::string Fetcher::FilePathOf(std::string_view url) {
    constexpr std::string_view scheme = "file://";
    if (url.size() < scheme.size()) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return {};
    }
    std::string_view rest = url.substr(scheme.size());
    // Drops the host name but keeps the slash, which the next test needs.
    if (rest.starts_with("localhost/")) rest.remove_prefix(std::string_view("localhost").size());
    if (!rest.starts_with('/')) return {};  // a host other than this machine
    std::string path;
    path.reserve(rest.size());
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // An escape counts only with two hex digits after it; otherwise the percent sign is kept
        // as it stands, so "100%" stays "100%".
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    // A zero byte would end the name early in C file calls.
    if (path.find('\0') != std::string::npos) return {};
    std::size_t slashes = path.find_first_not_of('/');
    if (slashes == std::string::npos) return "/";
    // For //data, slashes is 2, so the cut at 1 keeps a single leading slash.
    return path.substr(slashes - 1);
}

}  // namespace sb
