/*
 * Holds the one current loader and the path check that the loaders share. Current falls back to an
 * empty MemoryResources, so callers never get null. A callback registered with StaticState
 * uninstalls the loader.
 */
#include "platform/storage/resources.h"

#include "platform/core/log.h"
#include "platform/core/static_state.h"
#include "platform/storage/memory_resources.h"

namespace sb {
namespace {

MemoryResources& emptyResources() {
    static MemoryResources empty;
    return empty;
}

Resources*& installed() {
    // A local static is set up at first use, so it is ready even for code that runs during static
    // initialisation.
    static Resources* current = nullptr;
    return current;
}

const bool registered = StaticState::Register([] { Resources::Install(nullptr); });

// The path as a log line can show it: control characters (NUL included) as \xNN.
std::string printable(std::string_view path) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (char ch : path) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            // High half first, then low: a newline, 0x0A, is shown as \x0a.
            out += hex[c >> 4];
            out += hex[c & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

}  // namespace

Resources* Resources::Current() {
    (void)registered;
    Resources* r = installed();
    return r ? r : &emptyResources();
}

void Resources::Install(Resources* resources) {
    installed() = resources;
}

bool Resources::CheckPath(std::string_view path) {
    bool bad = path.starts_with('/') || path.find('\\') != std::string_view::npos ||
               path.find('\0') != std::string_view::npos;
    // Walks the parts between slashes, the last one included. a/../b is refused at its second
    // part, while a..b is one ordinary part and passes.
    for (std::size_t start = 0; !bad && start <= path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") bad = true;
        start = end + 1;
    }
    if (bad) Log::Write("Resources: refused path outside the content root: " + printable(path));
    return !bad;
}

}  // namespace sb
