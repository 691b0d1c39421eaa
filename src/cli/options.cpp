#include "cli/options.h"

#include <cstdio>

namespace sb {

bool ParseSize(const std::string& text, int& width, int& height) {
    int a = 0, b = 0;
    char x = 0, rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &rest) != 3 || (x != 'x' && x != 'X'))
        return false;
    if (a < 64 || b < 64 || a > 8192 || b > 8192) return false;
    width = a;
    height = b;
    return true;
}

bool ParseOptions(int argc, char** argv, int first, const std::set<std::string>& withValue,
                  const std::set<std::string>& switches, Options& out, std::string& error) {
    for (int i = first; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0) {
            out.positional.push_back(a);
            continue;
        }
        std::string value;
        bool inlineValue = false;
        if (std::size_t eq = a.find('='); eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            inlineValue = true;
        }
        if (withValue.count(a)) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = a + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            out.values[a] = value;
        } else if (switches.count(a) && !inlineValue) {
            out.flags.insert(a);
        } else {
            error = "unknown option " + a + " for " + out.command;
            return false;
        }
    }
    return true;
}

}  // namespace sb
