// Opens outside links (social pages, privacy policy, ad information) in the system
// browser. One browser is current: the system one by default, a RecordingBrowser in tests.
#pragma once

#include <string>

namespace sb {

class Browser {
  public:
    virtual ~Browser() = default;

    // The installed browser, or the system one when none is installed.
    static Browser* Current();
    // Installs a browser the caller keeps alive; nullptr goes back to the system one.
    static void Install(Browser* browser);

    virtual void OpenURL(const std::string& url) = 0;

    // True for the addresses a browser may be asked to open: http, https and mailto,
    // with nothing that could be taken for an option or a second argument.
    static bool IsOpenable(const std::string& url);
};

// Hands http, https and mailto addresses to xdg-open, started directly with the address
// as its one argument (no shell), and refuses every other address with a log line.
class SystemBrowser : public Browser {
  public:
    void OpenURL(const std::string& url) override;
};

}  // namespace sb
