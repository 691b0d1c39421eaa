// The eight story characters' names in one language, in their fixed order.
// The story's importer and the stage both read them.
#pragma once

#include <array>
#include <string>

namespace sb {

struct NameSet {
    std::string Emma, Stephen, Chris, Nick, Nataly, Samantha, Simon, Oliver;

    // The eight fields in record order, Emma first, Oliver last.
    std::array<std::string*, 8> fields() {
        return {&Emma, &Stephen, &Chris, &Nick, &Nataly, &Samantha, &Simon, &Oliver};
    }
    std::array<const std::string*, 8> fields() const {
        return {&Emma, &Stephen, &Chris, &Nick, &Nataly, &Samantha, &Simon, &Oliver};
    }
    void Clear() {
        for (std::string* f : fields()) f->clear();
    }
    friend bool operator==(const NameSet&, const NameSet&) = default;
};

}  // namespace sb
