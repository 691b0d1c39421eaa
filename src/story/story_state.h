// The story state of one playthrough: named variables (numbers, text, true/false and
// lists of them) that passages and links set and that text and conditions read, with the
// passages visited so far. It holds no scene objects; the chapter run owns one, and the
// saved progress keeps it as text (ToText / FromText).
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sb {

struct StoryValue {
    enum class Kind { Number, Text, Bool, List };
    Kind kind = Kind::Number;
    double number = 0;
    std::string text;
    bool flag = false;
    std::vector<StoryValue> list;

    static StoryValue Number(double n);
    static StoryValue Text(std::string s);
    static StoryValue Bool(bool b);
    static StoryValue List(std::vector<StoryValue> items);

    // As a story prints it: whole numbers without a fraction, "true"/"false", a list's
    // items joined by commas.
    std::string Print() const;
    // The truth of a condition: false, 0, "" and an empty list are false.
    bool Truthy() const;
    bool operator==(const StoryValue& o) const;
};

class StoryState {
  public:
    // Variables by name without their sigil ("$gift" is "gift").
    std::map<std::string, StoryValue> variables;
    // How often each passage was shown, by name.
    std::map<std::string, int> visits;
    // The passages shown, oldest first, at most kHistoryLimit of them.
    std::deque<std::string> history;
    static constexpr std::size_t kHistoryLimit = 2000;

    const StoryValue* Get(const std::string& name) const;
    void Set(const std::string& name, StoryValue value);
    // A passage is shown: its visit count and the history grow.
    void Visit(const std::string& passage);
    int Visits(const std::string& passage) const;
    bool Empty() const { return variables.empty() && visits.empty() && history.empty(); }
    bool operator==(const StoryState& o) const;

    // The saved form: a JSON object. FromText gives empty, with `error` set, for a text
    // that is not one (a damaged save); "" reads as a fresh state.
    std::string ToText() const;
    static std::optional<StoryState> FromText(const std::string& text, std::string& error);
};

}  // namespace sb
