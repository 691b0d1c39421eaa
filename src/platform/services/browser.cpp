/*
 * Picks the browser that opens outside links and, by default, hands them to xdg-open in a child
 * process. Current returns the installed browser or falls back to a built-in one, and a static
 * state reset clears the installed one. OpenURL passes each address through IsOpenable before it
 * starts anything.
 */
#include "platform/services/browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/static_state.h"

extern char** environ;

namespace sb {
namespace {

Browser*& installed() {
    static Browser* browser = nullptr;
    return browser;
}

const bool registered = StaticState::Register([] { Browser::Install(nullptr); });

bool startsWithNoCase(const std::string& s, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

Browser* Browser::Current() {
    (void)registered;
    static SystemBrowser system;
    Browser* b = installed();
    return b ? b : &system;
}

void Browser::Install(Browser* browser) {
    installed() = browser;
}

bool Browser::IsOpenable(const std::string& url) {
    bool scheme = (startsWithNoCase(url, "http://") && url.size() > 7) ||
                  (startsWithNoCase(url, "https://") && url.size() > 8) ||
                  (startsWithNoCase(url, "mailto:") && url.size() > 7);
    if (!scheme) return false;
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        // White space and controls could split the address or hide part of it.
        if (c <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

void SystemBrowser::OpenURL(const std::string& url) {
    if (!IsOpenable(url)) {
        Log::Write("Browser: refused to open " + url);
        return;
    }
#ifdef __EMSCRIPTEN__
    // A page starts no programs: the browser build installs a browser of its own.
    Log::Write("Browser: no system browser to open " + url);
#else
    // argv takes writable characters, so the const address is copied first.
    std::string arg = url;
    char program[] = "xdg-open";
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so the message reads rc, not errno.
    if (rc != 0) {
        Log::Write("Browser: cannot start xdg-open: " + std::string(std::strerror(rc)));
        return;
    }
    Log::Write("Browser: opening " + url);
    // Reap the child without holding up the frame loop.
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait; without the retry the child would stay a zombie.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
#endif
}

}  // namespace sb
