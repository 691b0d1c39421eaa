#include "cli/options.h"

namespace sb {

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
