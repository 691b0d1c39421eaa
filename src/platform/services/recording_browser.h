// A browser for tests: remembers every address it was asked to open, in order, and opens
// nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/services/browser.h"

namespace sb {

class RecordingBrowser : public Browser {
  public:
    void OpenURL(const std::string& url) override { opened_.push_back(url); }
    const std::vector<std::string>& opened() const { return opened_; }
    void Clear() { opened_.clear(); }

  private:
    std::vector<std::string> opened_;
};

}  // namespace sb
