// Command-line options: "--name value" pairs, "--flag" switches and plain arguments,
// checked against what the command accepts.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

namespace sb {

struct Options {
    std::string command;
    std::map<std::string, std::string> values;
    std::set<std::string> flags;
    std::vector<std::string> positional;

    bool has(const std::string& name) const { return values.count(name) || flags.count(name); }
    std::string get(const std::string& name, const std::string& def = "") const {
        auto it = values.find(name);
        return it == values.end() ? def : it->second;
    }
};

// Parses argv after the command word. `withValue` and `switches` list the accepted
// options (with their "--"); `error` says what is wrong when it returns false.
bool ParseOptions(int argc, char** argv, int first, const std::set<std::string>& withValue,
                  const std::set<std::string>& switches, Options& out, std::string& error);

// Reads "WIDTHxHEIGHT" in pixels, each from 64 to 8192; false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

}  // namespace sb
