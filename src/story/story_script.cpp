#include "story/story_script.h"

#include <charconv>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <optional>

#include "platform/text/unicode.h"
#include "story/story_formats.h"

namespace sb {
namespace {

// Raised by a move at once: the rest of the passage is not shown.
struct MovedOn {};

constexpr std::size_t kMaxNesting = 48;
// Links are written into the text as markers, replaced at the end by their labels, or
// dropped with their line when a line holds nothing else.
constexpr char kLinkOpen = '\x01', kLinkClose = '\x02';
// A named hook's text is kept between markers until the passage is done, so a later
// (show:) or (hide:) can still decide it.
constexpr char kHookOpen = '\x03', kHookClose = '\x04';
// Every mark of our own, none of which a story's text may carry.
constexpr const char kMarks[] = "\x01\x02\x03\x04";

std::string trim(std::string_view s) {
    return Unicode::Trim(s);
}

// Format words and tag names are ASCII.
std::string lower(std::string s) {
    for (char& ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

bool identChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A variable's name starts with a letter: "$5" is money in prose, not a variable.
bool nameStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// An apostrophe that opens no quoted text: one inside a word ("don't", "$x's"), or Harlowe's
// possessive after a call or a text ("(history:)'s last", "\"ab\"'s length").
bool apostropheInWord(std::string_view s, std::size_t i) {
    if (s[i] != '\'' || i == 0) return false;
    if (identChar(s[i - 1])) return true;
    return (s[i - 1] == ')' || s[i - 1] == '"') && i + 1 < s.size() && s[i + 1] == 's' &&
           (i + 2 >= s.size() || !identChar(s[i + 2]));
}

std::string lineAround(std::string_view source, std::size_t at) {
    at = std::min(at, source.size());
    std::size_t start = source.rfind('\n', at == 0 ? 0 : at - 1);
    start = start == std::string_view::npos ? 0 : start + 1;
    std::size_t end = source.find('\n', at);
    std::string line = trim(
        source.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (line.size() > 120) line = line.substr(0, 117) + "...";
    return line;
}

// The end of a bracketed span that opens at `open` (its closing bracket's position),
// skipping quoted text and nested brackets of the same kind; npos when never closed.
std::size_t matching(std::string_view s, std::size_t open, char o, char c) {
    int depth = 0;
    char quote = 0;
    for (std::size_t i = open; i < s.size(); ++i) {
        char ch = s[i];
        if (quote) {
            if (ch == '\\')
                ++i;
            else if (ch == quote)
                quote = 0;
            continue;
        }
        if ((ch == '"' || ch == '\'') && o == '(') {
            if (!apostropheInWord(s, i)) quote = ch;
        } else if (ch == o) {
            ++depth;
        } else if (ch == c && --depth == 0) {
            return i;
        }
    }
    return std::string_view::npos;
}

struct Ctx {
    std::string passage;
    ScriptFormat format;
    StoryState* state;
    const ScriptOptions* options;
    ScriptRun* run;
    ScriptBudget budget;
    std::map<std::string, StoryValue> temps;
    std::vector<std::string> unsetReads;
    std::set<std::string> noted;  // one note per construct
    std::size_t nesting = 0;
    int conditional = 0;                  // outline: how many conditions the walk stands behind
    int linkHooks = 0;                    // (link:) hooks met so far
    std::set<std::string> shown, hidden;  // named hooks by (show:) and (hide:)
    std::vector<std::string> includeStack;
    // (replace:), (append:) and (prepend:), in the order they ran: of a named hook
    // ("?name") or of every occurrence of a text.
    struct Edit {
        std::string how;     // "replace", "append" or "prepend"
        std::string hook;    // a named hook, or empty
        std::string needle;  // a text, when no hook
        std::string with;    // the rendered text it brings
    };
    std::vector<Edit> edits;

    ExprContext expr() {
        ExprContext c;
        c.format = format;
        c.state = state;
        c.temps = &temps;
        c.passage = passage;
        c.budget = &budget;
        c.random01 = options->random01;
        c.unsetReads = &unsetReads;
        return c;
    }
    void note(const std::string& what, std::string_view source, std::size_t at) {
        if (!noted.insert(what).second) return;
        run->notes.push_back("not supported: " + what + " (in \"" + lineAround(source, at) + "\")");
    }
    bool outline() const { return options->outline; }
};

struct Nest {
    explicit Nest(Ctx& c) : c_(c) {
        if (++c_.nesting > kMaxNesting) throw ScriptBudgetExceeded("nested more than 48 deep");
    }
    ~Nest() { --c_.nesting; }
    Ctx& c_;
};

void addLink(Ctx& c, std::string& out, ScriptLink link) {
    link.conditional = c.conditional > 0;
    if (link.label.empty()) link.label = link.target;
    out += kLinkOpen + std::to_string(c.run->links.size()) + kLinkClose;
    c.run->links.push_back(std::move(link));
}

// A [[...]] link: the target and label by Twine's rules, the setter where there is one.
void twineLink(Ctx& c, std::string& out, const std::string& inner) {
    ScriptLink l;
    l.target = trim(LinkTarget(inner));
    l.label = trim(LinkLabel(inner));
    l.action = LinkSetter(inner);
    if (!l.action.empty() && c.outline()) {
        try {
            for (const Assignment& a : ParseAssignments(l.action, c.format))
                c.run->variablesSet.push_back(a.target);
        } catch (const ScriptUnsupported&) {
        }
    }
    addLink(c, out, std::move(l));
}

// A [[...]] link on one line at `i`, read as Harlowe and SugarCube read it: true when one
// stands there, with `i` moved past it.
bool twineLinkAt(Ctx& c, std::string_view s, std::size_t& i, std::string& out) {
    if (s.compare(i, 2, "[[") != 0) return false;
    const std::size_t e = s.find("]]", i + 2);
    const std::size_t nl = s.find('\n', i + 2);
    if (e == std::string_view::npos || (nl != std::string_view::npos && nl < e)) return false;
    twineLink(c, out, std::string(s.substr(i + 2, e - i - 2)));
    i = e + 2;
    return true;
}

void gotoPassage(Ctx& c, std::string& out, const std::string& target) {
    if (c.outline()) {
        ScriptLink l;
        l.target = target;
        l.byMacro = true;
        addLink(c, out, std::move(l));
        if (c.conditional == 0) throw MovedOn{};
        return;
    }
    c.run->goTo = target;
    throw MovedOn{};
}

StoryValue evaluate(Ctx& c, const std::string& expression) {
    ExprNode n = ParseExpression(expression, c.format);
    if (c.outline()) {
        VariablesRead(n, c.run->variablesRead);
        return StoryValue::Bool(true);
    }
    ExprContext e = c.expr();
    return Evaluate(n, e);
}

void assign(Ctx& c, const std::string& text, bool put) {
    std::vector<Assignment> list = ParseAssignments(text, c.format, put);
    for (const Assignment& a : list) {
        if (c.outline()) {
            if (a.target[0] == '$')
                c.run->variablesSet.push_back(a.target.substr(1));
            else if (c.format == ScriptFormat::Chapbook)
                c.run->variablesSet.push_back(a.target);
            VariablesRead(a.value, c.run->variablesRead);
            continue;
        }
        ExprContext e = c.expr();
        Assign(a, e);
    }
}

const std::string* otherPassage(Ctx& c, const std::string& name) {
    if (!c.options->passageText) return nullptr;
    return c.options->passageText(name);
}

// ---- Harlowe --------------------------------------------------------------------------

void harlowe(Ctx& c, std::string_view s, std::string& out);

// Splits a macro's arguments at its top-level commas.
std::vector<std::string> splitArgs(std::string_view args) {
    std::vector<std::string> out;
    std::string cur;
    int depth = 0;
    char quote = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        char ch = args[i];
        if (quote) {
            cur += ch;
            if (ch == '\\' && i + 1 < args.size())
                cur += args[++i];
            else if (ch == quote)
                quote = 0;
            continue;
        }
        if ((ch == '"' || ch == '\'') && !apostropheInWord(args, i))
            quote = ch;
        else if (ch == '(' || ch == '[')
            ++depth;
        else if (ch == ')' || ch == ']')
            --depth;
        else if (ch == ',' && depth == 0) {
            out.push_back(trim(cur));
            cur.clear();
            continue;
        }
        cur += ch;
    }
    if (!trim(cur).empty() || !out.empty()) out.push_back(trim(cur));
    return out;
}

bool isStyling(const std::string& m) {
    static const char* names[] = {"text-style",
                                  "color",
                                  "colour",
                                  "text-color",
                                  "text-colour",
                                  "font",
                                  "align",
                                  "css",
                                  "transition",
                                  "t8n",
                                  "transition-time",
                                  "t8n-time",
                                  "background",
                                  "bg",
                                  "text-size",
                                  "nobr",
                                  "collapse",
                                  "b4r",
                                  "border",
                                  "text-rotate",
                                  "hover-style",
                                  "opacity",
                                  "box",
                                  "float-box",
                                  "char-style",
                                  "line-style",
                                  "link-style",
                                  "text-indent",
                                  "verbatim",
                                  "v6m"};
    for (const char* n : names) {
        std::string bare = n;
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        if (m == bare) return true;
    }
    return false;
}

// Renders a hook's text, or skips it; conditional marks the outline's walk behind it.
void hook(Ctx& c, std::string_view body, std::string& out, bool show, bool conditional) {
    if (c.outline()) {
        c.conditional += conditional;
        harlowe(c, body, out);
        c.conditional -= conditional;
        return;
    }
    if (show) harlowe(c, body, out);
}

std::string collapseWhiteSpace(const std::string& text) {
    std::string out;
    bool space = false;
    for (char ch : text) {
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            space = true;
            continue;
        }
        if (space && !out.empty()) out += ' ';
        space = false;
        out += ch;
    }
    return out;
}

// Where a variable printed in prose ends: after its name, or after the property Harlowe
// reads of it there ("$bag's length", "$bag's 1st", "$bag's 2ndlast").
std::size_t possessiveEnd(std::string_view s, std::size_t j) {
    while (s.compare(j, 3, "'s ") == 0) {
        std::size_t k = j + 3, word = k;
        while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
        const std::size_t digits = k - word;
        while (k < s.size() && std::isalpha(static_cast<unsigned char>(s[k]))) ++k;
        const std::string_view w = s.substr(word, k - word);
        const std::string_view suffix = w.substr(digits);
        const bool place =
            digits > 0 &&
            (suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th" ||
             suffix == "stlast" || suffix == "ndlast" || suffix == "rdlast" || suffix == "thlast");
        if (!(place || w == "length" || w == "last")) break;
        if (k < s.size() && identChar(s[k])) break;
        j = k;
    }
    return j;
}

struct Chain {
    bool active = false;  // an (if:) chain is open
    bool taken = false;   // one of its hooks was shown
};

void harlowe(Ctx& c, std::string_view s, std::string& out) {
    Nest nest(c);
    Chain chain;
    std::size_t i = 0;
    auto hookAt = [&](std::size_t at, std::size_t& end) -> std::optional<std::string_view> {
        std::size_t j = at;
        while (j < s.size() && (s[j] == ' ' || s[j] == '\t')) ++j;
        // After a changer, "[" opens its hook, unless it is a link alone ("[[a]]" but
        // not "[[[a]]]", a hook holding a link).
        const bool linkAlone = s.compare(j, 2, "[[") == 0 && s.compare(j, 3, "[[[") != 0;
        if (j < s.size() && s[j] == '[' && !linkAlone) {
            std::size_t close = matching(s, j, '[', ']');
            if (close == std::string_view::npos) return std::nullopt;
            end = close + 1;
            return s.substr(j + 1, close - j - 1);
        }
        return std::nullopt;
    };
    while (i < s.size()) {
        c.budget.Step();
        char ch = s[i];
        if (s.compare(i, 4, "<!--") == 0) {
            std::size_t e = s.find("-->", i + 4);
            i = e == std::string_view::npos ? s.size() : e + 3;
            continue;
        }
        if (twineLinkAt(c, s, i, out)) continue;
        if (ch == '(' && i + 1 < s.size() && (identChar(s[i + 1]) || s[i + 1] == '-')) {
            std::size_t colon = i + 1;
            while (colon < s.size() && (identChar(s[colon]) || s[colon] == '-')) ++colon;
            if (colon < s.size() && s[colon] == ':') {
                std::size_t close = matching(s, i, '(', ')');
                if (close == std::string_view::npos) {
                    c.note("a macro that is never closed", s, i);
                    i = s.size();
                    continue;
                }
                std::string name = lower(std::string(s.substr(i + 1, colon - i - 1)));
                name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                std::string args(s.substr(colon + 1, close - colon - 1));
                std::size_t after = close + 1;
                std::size_t hookEnd = after;
                std::optional<std::string_view> body = hookAt(after, hookEnd);
                const std::size_t at = i;
                i = after;
                try {
                    if (name == "if" || name == "unless" || name == "elseif" || name == "else") {
                        if (!body) {
                            c.note("(" + name + ":) without a hook", s, at);
                            continue;
                        }
                        i = hookEnd;
                        bool show = false;
                        if (name == "else" || name == "elseif") {
                            if (!chain.active && !c.outline()) {
                                c.note("(" + name + ":) after no (if:)", s, at);
                                continue;
                            }
                            show = !chain.taken && (name == "else" || evaluate(c, args).Truthy());
                        } else {
                            bool v = evaluate(c, args).Truthy();
                            show = name == "if" ? v : !v;
                            chain = {true, false};
                        }
                        if (name == "else") chain.active = false;
                        chain.taken = chain.taken || show;
                        hook(c, *body, out, show, true);
                        continue;
                    }
                    chain = {};
                    if (name == "set" || name == "put") {
                        assign(c, args, name == "put");
                    } else if (name == "print") {
                        out += evaluate(c, args).Print();
                    } else if (name == "either" || name == "random" || name == "history" ||
                               name == "visited" || name == "a" || name == "str" || name == "num" ||
                               IsValueMacro(name)) {
                        if (!c.outline())
                            out += evaluate(c, std::string(s.substr(at, close + 1 - at))).Print();
                        else
                            evaluate(c, std::string(s.substr(at, close + 1 - at)));
                    } else if (name == "goto") {
                        std::vector<std::string> a = splitArgs(args);
                        if (a.size() != 1)
                            throw ScriptUnsupported("(go-to:) with " + std::to_string(a.size()) +
                                                    " values");
                        gotoPassage(c, out,
                                    c.outline() ? ParseExpression(a[0], c.format).value.Print()
                                                : evaluate(c, a[0]).Print());
                    } else if (name == "linkgoto") {
                        std::vector<std::string> a = splitArgs(args);
                        if (a.empty() || a.size() > 2)
                            throw ScriptUnsupported("(link-goto:) with " +
                                                    std::to_string(a.size()) + " values");
                        auto value = [&](const std::string& e) {
                            return c.outline() ? ParseExpression(e, c.format).value.Print()
                                               : evaluate(c, e).Print();
                        };
                        ScriptLink l;
                        l.label = value(a[0]);
                        l.target = a.size() == 2 ? value(a[1]) : l.label;
                        l.byMacro = true;
                        addLink(c, out, std::move(l));
                    } else if (name == "link" || name == "linkreveal" || name == "linkrepeat") {
                        if (!body) throw ScriptUnsupported("(" + name + ":) without a hook");
                        i = hookEnd;
                        const int index = c.linkHooks++;
                        auto label = [&] {
                            const std::vector<std::string> a = splitArgs(args);
                            return evaluate(c, a.empty() ? "\"\"" : a[0]).Print();
                        };
                        auto offer = [&] {
                            ScriptLink l;
                            l.label = label();
                            l.reveal = index;
                            l.byMacro = true;
                            addLink(c, out, std::move(l));
                        };
                        if (c.outline()) {
                            // The hook's links and moves come after a choice: possible.
                            c.conditional++;
                            harlowe(c, *body, out);
                            c.conditional--;
                        } else if (name == "linkrepeat") {
                            // The link stays, and every press adds its hook once more.
                            offer();
                            for (std::size_t k = c.options->revealed.count(index); k > 0; --k)
                                harlowe(c, *body, out);
                        } else if (c.options->revealed.count(index)) {
                            // (link:) gives way to its hook; (link-reveal:) leaves its words
                            // as plain text before it.
                            if (name == "linkreveal") out += label();
                            harlowe(c, *body, out);
                        } else {
                            offer();
                        }
                    } else if (name == "display") {
                        std::string target = c.outline()
                                                 ? ParseExpression(args, c.format).value.Print()
                                                 : evaluate(c, args).Print();
                        const std::string* text = otherPassage(c, target);
                        if (!text)
                            throw ScriptUnsupported("(display:) of a passage that does not exist");
                        harlowe(c, *text, out);
                    } else if (name == "replace" || name == "append" || name == "prepend") {
                        if (!body) throw ScriptUnsupported("(" + name + ":) without a hook");
                        i = hookEnd;
                        std::string with;
                        harlowe(c, *body, with);
                        for (const std::string& a : splitArgs(args)) {
                            Ctx::Edit e{name, "", "", with};
                            if (a.size() >= 2 && a[0] == '?' && a != "?page" && a != "?passage")
                                e.hook = a.substr(1);
                            else if (!a.empty() && (a[0] == '"' || a[0] == '\''))
                                e.needle = c.outline() ? ParseExpression(a, c.format).value.Print()
                                                       : evaluate(c, a).Print();
                            else
                                throw ScriptUnsupported("(" + name + ":) of " + a);
                            if (e.hook.empty() && e.needle.empty()) continue;
                            c.edits.push_back(std::move(e));
                        }
                    } else if (name == "show" || name == "hide") {
                        for (const std::string& a : splitArgs(args)) {
                            if (a.size() < 2 || a[0] != '?')
                                throw ScriptUnsupported("(" + name + ":) of " + a);
                            (name == "show" ? c.shown : c.hidden).insert(a.substr(1));
                            (name == "show" ? c.hidden : c.shown).erase(a.substr(1));
                        }
                    } else if (isStyling(name)) {
                        if (body) {
                            i = hookEnd;
                            harlowe(c, *body, out);
                        }
                    } else {
                        if (body) i = hookEnd;
                        c.note("(" + std::string(s.substr(at + 1, colon - at - 1)) + ":)", s, at);
                    }
                } catch (const ScriptUnsupported& e) {
                    if (body && hookEnd > i) i = hookEnd;
                    c.note(e.what(), s, at);
                }
                continue;
            }
        }
        // A named hook: |name>[text] shows, |name)[text] starts hidden.
        if (ch == '|' && i + 1 < s.size() && identChar(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            if (j + 1 < s.size() && (s[j] == '>' || s[j] == ')') && s[j + 1] == '[') {
                std::size_t close = matching(s, j + 1, '[', ']');
                if (close != std::string_view::npos) {
                    std::string hookName(s.substr(i + 1, j - i - 1));
                    const bool startsHidden = s[j] == ')';
                    out +=
                        kHookOpen + std::string(startsHidden ? "h" : "s") + hookName + kHookClose;
                    hook(c, s.substr(j + 2, close - j - 2), out, true, startsHidden);
                    out += kHookOpen + std::string("/") + kHookClose;
                    i = close + 1;
                    chain = {};
                    continue;
                }
            }
        }
        if (ch == '{') {
            // Collapsing white space: inside braces every run of spaces and line breaks is
            // one space, and none is left at either end.
            std::size_t close = matching(s, i, '{', '}');
            if (close != std::string_view::npos) {
                std::string inside;
                harlowe(c, s.substr(i + 1, close - i - 1), inside);
                out += collapseWhiteSpace(inside);
                i = close + 1;
                continue;
            }
        }
        if (ch == '[' && !(i + 1 < s.size() && s[i + 1] == '[')) {
            std::size_t close = matching(s, i, '[', ']');
            if (close != std::string_view::npos) {
                // [text]<name| shows, [text](name| starts hidden.
                std::string hookName;
                bool startsHidden = false;
                std::size_t end = close + 1;
                if (end + 1 < s.size() && (s[end] == '<' || s[end] == '(')) {
                    std::size_t j = end + 1;
                    while (j < s.size() && identChar(s[j])) ++j;
                    if (j < s.size() && s[j] == '|' && j > end + 1) {
                        hookName = std::string(s.substr(end + 1, j - end - 1));
                        startsHidden = s[end] == '(';
                        end = j + 1;
                    }
                }
                if (!hookName.empty())
                    out +=
                        kHookOpen + std::string(startsHidden ? "h" : "s") + hookName + kHookClose;
                hook(c, s.substr(i + 1, close - i - 1), out, true, startsHidden);
                if (!hookName.empty()) out += kHookOpen + std::string("/") + kHookClose;
                i = end;
                chain = {};
                continue;
            }
        }
        if ((ch == '$' || ch == '_') && i + 1 < s.size() && nameStart(s[i + 1]) &&
            (i == 0 || !identChar(s[i - 1]))) {
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            j = possessiveEnd(s, j);
            try {
                StoryValue v = evaluate(c, std::string(s.substr(i, j - i)));
                if (!c.outline()) out += v.Print();
            } catch (const ScriptUnsupported& e) {
                c.note(e.what(), s, i);
            }
            i = j;
            continue;
        }
        if (ch == '\n' || ch == ' ' || ch == '\t') {
            // White space between the hooks of one chain keeps the chain.
        } else {
            chain = {};
        }
        out += ch;
        ++i;
    }
}

// ---- SugarCube ------------------------------------------------------------------------

void sugarcube(Ctx& c, std::string_view s, std::string& out);

// A macro's arguments: quoted texts, [[links]] and plain words, split at spaces.
std::vector<std::string> macroArgs(std::string_view args) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < args.size()) {
        while (i < args.size() && (args[i] == ' ' || args[i] == '\t' || args[i] == '\n')) ++i;
        if (i >= args.size()) break;
        std::size_t start = i;
        if (args[i] == '"' || args[i] == '\'') {
            char q = args[i++];
            while (i < args.size() && args[i] != q) i += args[i] == '\\' ? 2 : 1;
            out.emplace_back(args.substr(start, std::min(i + 1, args.size()) - start));
            ++i;
        } else if (args.compare(i, 2, "[[") == 0) {
            std::size_t e = args.find("]]", i);
            i = e == std::string_view::npos ? args.size() : e + 2;
            out.emplace_back(args.substr(start, i - start));
        } else {
            while (i < args.size() && args[i] != ' ' && args[i] != '\t' && args[i] != '\n') ++i;
            out.emplace_back(args.substr(start, i - start));
        }
    }
    return out;
}

std::string unquote(const std::string& a) {
    if (a.size() >= 2 && (a[0] == '"' || a[0] == '\'') && a.back() == a[0])
        return a.substr(1, a.size() - 2);
    return a;
}

// A macro argument's value: a quoted text, a [[link]]'s target, or an expression.
std::string argValue(Ctx& c, const std::string& a) {
    if (a.rfind("[[", 0) == 0) return trim(LinkTarget(a.substr(2, a.size() - 4)));
    if (!a.empty() && (a[0] == '"' || a[0] == '\'')) return unquote(a);
    if (c.outline()) return a;
    return evaluate(c, a).Print();
}

// Where the container opened by <<name ...>> closes: the start of its closing tag, and
// the position after it; npos when it never closes.
std::pair<std::size_t, std::size_t> closer(std::string_view s, std::size_t from,
                                           const std::string& name) {
    int depth = 1;
    std::size_t i = from;
    while (i < s.size()) {
        std::size_t open = s.find("<<", i);
        if (open == std::string_view::npos) break;
        std::size_t close = s.find(">>", open + 2);
        if (close == std::string_view::npos) break;
        std::string tag = trim(s.substr(open + 2, close - open - 2));
        std::string word = tag.substr(0, tag.find_first_of(" \t\n"));
        if (word == name)
            ++depth;
        else if (word == "/" + name || word == "end" + name) {
            if (--depth == 0) return {open, close + 2};
        }
        i = close + 2;
    }
    return {std::string_view::npos, std::string_view::npos};
}

bool isContainer(const std::string& name) {
    static const char* names[] = {"if",
                                  "link",
                                  "button",
                                  "silently",
                                  "nobr",
                                  "for",
                                  "switch",
                                  "widget",
                                  "append",
                                  "prepend",
                                  "replace",
                                  "linkappend",
                                  "linkprepend",
                                  "linkreplace",
                                  "type",
                                  "timed",
                                  "repeat",
                                  "createaudiogroup",
                                  "createplaylist",
                                  "done",
                                  "script",
                                  "capture",
                                  "cycle",
                                  "listbox",
                                  "do"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

// The sections of a block's body at its own level, split by its dividing tags (<<elseif>>
// and <<else>> of an <<if>>, <<case>> and <<default>> of a <<switch>>): first the text before
// any divider (an empty word), then each divider's word and arguments with the text up to the
// next. Blocks of the same kind inside are passed over whole.
struct BlockSection {
    std::string word, args;
    std::string_view text;
};
std::vector<BlockSection> blockSections(std::string_view body, std::string_view block,
                                        std::initializer_list<std::string_view> dividers) {
    const std::string closeSlash = "/" + std::string(block), closeEnd = "end" + std::string(block);
    std::vector<BlockSection> sections;
    BlockSection current;
    std::size_t start = 0, i = 0;
    int depth = 0;
    while (i < body.size()) {
        std::size_t open = body.find("<<", i);
        if (open == std::string_view::npos) break;
        std::size_t close = body.find(">>", open + 2);
        if (close == std::string_view::npos) break;
        std::string tag = trim(body.substr(open + 2, close - open - 2));
        std::string word = tag.substr(0, tag.find_first_of(" \t\n"));
        if (word == block) {
            ++depth;
        } else if (word == closeSlash || word == closeEnd) {
            --depth;
        } else if (depth == 0 &&
                   std::find(dividers.begin(), dividers.end(), word) != dividers.end()) {
            current.text = body.substr(start, open - start);
            sections.push_back(std::move(current));
            current = {word, trim(tag.substr(word.size())), {}};
            start = close + 2;
        }
        i = close + 2;
    }
    current.text = body.substr(start);
    sections.push_back(std::move(current));
    return sections;
}

void sugarcubeIf(Ctx& c, std::string_view body, const std::string& firstCondition,
                 std::string& out) {
    struct Section {
        std::string condition;  // empty for <<else>>
        std::string_view text;
    };
    std::vector<Section> sections;
    for (BlockSection& b : blockSections(body, "if", {"elseif", "else"})) {
        std::string condition = b.word.empty() ? firstCondition : b.args;
        if (b.word == "else" && condition.rfind("if", 0) == 0)
            condition = trim(condition.substr(2));  // <<else if>>
        sections.push_back({condition, b.text});
    }
    bool taken = false;
    for (std::size_t k = 0; k < sections.size(); ++k) {
        const bool isElse = k > 0 && sections[k].condition.empty();
        if (c.outline()) {
            if (!isElse) evaluate(c, sections[k].condition);
            c.conditional++;
            sugarcube(c, sections[k].text, out);
            c.conditional--;
            continue;
        }
        if (taken) break;
        if (isElse || evaluate(c, sections[k].condition).Truthy()) {
            taken = true;
            sugarcube(c, sections[k].text, out);
        }
    }
}

// <<switch expr>><<case a b>>...<<default>>...<</switch>>: the first case holding a value
// equal to the expression's, else the default.
void sugarcubeSwitch(Ctx& c, std::string_view body, const std::string& subject, std::string& out) {
    std::vector<BlockSection> sections = blockSections(body, "switch", {"case", "default"});
    sections.erase(sections.begin());  // what stands before the first case shows nowhere
    const StoryValue value = evaluate(c, subject);
    for (const BlockSection& sec : sections) {
        if (c.outline()) {
            c.conditional++;
            sugarcube(c, sec.text, out);
            c.conditional--;
            continue;
        }
        bool match = sec.word == "default";
        for (const std::string& v : macroArgs(sec.args)) match = match || evaluate(c, v) == value;
        if (match) {
            sugarcube(c, sec.text, out);
            return;
        }
    }
}

// Gives a variable ("$x" or "_x") a value, as <<set>> would.
void setVariable(Ctx& c, const std::string& variable, const StoryValue& value) {
    Assignment a;
    a.target = variable;
    a.op = "to";
    a.value.value = value;
    ExprContext e = c.expr();
    Assign(a, e);
}

// <<for>>: over a list's items or a text's characters ("_item range $list", "_i, _item
// range $list"), or while a condition holds, with a start and a step ("_i to 0; _i lt 3;
// _i++") or without. Each turn spends the passage's budget, so no loop runs away.
void sugarcubeFor(Ctx& c, std::string_view body, const std::string& args, std::string& out) {
    auto variable = [](std::string v) {
        v = trim(v);
        if (v.size() < 2 || (v[0] != '$' && v[0] != '_'))
            throw ScriptUnsupported("<<for>> over '" + v + "', which is no variable");
        for (std::size_t i = 1; i < v.size(); ++i)
            if (!identChar(v[i])) throw ScriptUnsupported("<<for>> over '" + v + "'");
        return v;
    };
    if (c.outline()) {
        // Its links and moves may come from any turn.
        if (std::size_t r = args.find(" range "); r != std::string::npos)
            evaluate(c, args.substr(r + 7));
        c.conditional++;
        sugarcube(c, body, out);
        c.conditional--;
        return;
    }
    if (std::size_t r = args.find(" range "); r != std::string::npos) {
        std::string names = args.substr(0, r);
        std::string key, value = names;
        if (std::size_t comma = names.find(','); comma != std::string::npos) {
            key = variable(names.substr(0, comma));
            value = names.substr(comma + 1);
        }
        value = variable(value);
        const StoryValue over = evaluate(c, args.substr(r + 7));
        std::vector<StoryValue> items;
        if (over.kind == StoryValue::Kind::List)
            items = over.list;
        else if (over.kind == StoryValue::Kind::Text)
            for (const std::string& ch : TextCharacters(over.text))
                items.push_back(StoryValue::Text(ch));
        else
            throw ScriptUnsupported("<<for>> over " + over.Print());
        for (std::size_t i = 0; i < items.size(); ++i) {
            c.budget.Step(16);
            if (!key.empty()) setVariable(c, key, StoryValue::Number(static_cast<double>(i)));
            setVariable(c, value, items[i]);
            sugarcube(c, body, out);
        }
        return;
    }
    std::vector<std::string> parts;
    for (std::size_t from = 0;;) {
        std::size_t semi = args.find(';', from);
        parts.push_back(trim(args.substr(from, semi == std::string::npos ? semi : semi - from)));
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
    if (parts.size() != 1 && parts.size() != 3)
        throw ScriptUnsupported("<<for>> with " + std::to_string(parts.size()) + " parts");
    const std::string condition = parts.size() == 3 ? parts[1] : parts[0];
    if (parts.size() == 3 && !parts[0].empty()) assign(c, parts[0], false);
    while (condition.empty() || evaluate(c, condition).Truthy()) {
        c.budget.Step(16);
        sugarcube(c, body, out);
        if (parts.size() == 3 && !parts[2].empty()) assign(c, parts[2], false);
    }
}

void sugarcube(Ctx& c, std::string_view s, std::string& out) {
    Nest nest(c);
    std::size_t i = 0;
    while (i < s.size()) {
        c.budget.Step();
        char ch = s[i];
        auto skipTo = [&](const char* end, std::size_t from) {
            std::size_t e = s.find(end, from);
            return e == std::string_view::npos ? s.size() : e + std::char_traits<char>::length(end);
        };
        if (s.compare(i, 2, "/*") == 0) {
            i = skipTo("*/", i + 2);
            continue;
        }
        if (s.compare(i, 2, "/%") == 0) {
            i = skipTo("%/", i + 2);
            continue;
        }
        if (s.compare(i, 4, "<!--") == 0) {
            i = skipTo("-->", i + 4);
            continue;
        }
        if (twineLinkAt(c, s, i, out)) continue;
        if (s.compare(i, 2, "<<") == 0) {
            std::size_t close = s.find(">>", i + 2);
            if (close == std::string_view::npos) {
                out += ch;
                ++i;
                continue;
            }
            const std::size_t at = i;
            std::string tag(s.substr(i + 2, close - i - 2));
            std::string name = tag.substr(0, tag.find_first_of(" \t\n"));
            std::string args = trim(tag.substr(name.size()));
            if (name.rfind("=", 0) == 0 || name.rfind("-", 0) == 0) {
                args = trim(tag.substr(1));
                name = "print";
            }
            i = close + 2;
            std::string_view body;
            if (isContainer(name)) {
                auto [bodyEnd, after] = closer(s, i, name);
                if (bodyEnd == std::string_view::npos) {
                    c.note("<<" + name + ">> that is never closed", s, at);
                    i = s.size();
                    continue;
                }
                body = s.substr(i, bodyEnd - i);
                i = after;
            }
            try {
                if (name == "set") {
                    assign(c, args, false);
                } else if (name == "unset") {
                    for (const std::string& a : macroArgs(args)) {
                        std::string v = a;
                        if (!v.empty() && v.back() == ',') v.pop_back();
                        if (!c.outline() && v.size() > 1 && v[0] == '$')
                            c.state->variables.erase(v.substr(1));
                    }
                } else if (name == "if") {
                    sugarcubeIf(c, body, args, out);
                } else if (name == "switch") {
                    sugarcubeSwitch(c, body, args, out);
                } else if (name == "for") {
                    sugarcubeFor(c, body, args, out);
                } else if (name == "linkreplace" || name == "linkappend" || name == "linkprepend") {
                    // A link that opens its text where it stands: in place of its words
                    // (replace), or after or before them, left as plain text.
                    std::vector<std::string> a = macroArgs(args);
                    if (a.empty()) throw ScriptUnsupported("<<" + name + ">> without its words");
                    const int index = c.linkHooks++;
                    const std::string words = c.outline() ? unquote(a[0]) : argValue(c, a[0]);
                    if (c.outline()) {
                        c.conditional++;
                        sugarcube(c, body, out);
                        c.conditional--;
                    } else if (c.options->revealed.count(index)) {
                        if (name == "linkappend") out += words;
                        sugarcube(c, body, out);
                        if (name == "linkprepend") out += words;
                    } else {
                        ScriptLink l;
                        l.label = words;
                        l.reveal = index;
                        l.byMacro = true;
                        addLink(c, out, std::move(l));
                    }
                } else if (name == "print") {
                    out += c.outline() ? (evaluate(c, args), std::string())
                                       : evaluate(c, args).Print();
                } else if (name == "silently") {
                    std::string discard;
                    sugarcube(c, body, discard);
                } else if (name == "nobr") {
                    std::string inner;
                    sugarcube(c, body, inner);
                    std::replace(inner.begin(), inner.end(), '\n', ' ');
                    out += inner;
                } else if (name == "goto") {
                    std::vector<std::string> a = macroArgs(args);
                    if (a.size() != 1)
                        throw ScriptUnsupported("<<goto>> with " + std::to_string(a.size()) +
                                                " values");
                    gotoPassage(c, out, argValue(c, a[0]));
                } else if (name == "include" || name == "display") {
                    std::vector<std::string> a = macroArgs(args);
                    if (a.empty()) throw ScriptUnsupported("<<include>> of nothing");
                    std::string target = argValue(c, a[0]);
                    const std::string* text = otherPassage(c, target);
                    if (!text)
                        throw ScriptUnsupported("<<include>> of a passage that does not exist");
                    sugarcube(c, *text, out);
                } else if (name == "link" || name == "button") {
                    std::vector<std::string> a = macroArgs(args);
                    if (a.empty() || a.size() > 2)
                        throw ScriptUnsupported("<<link>> with " + std::to_string(a.size()) +
                                                " values");
                    ScriptLink l;
                    l.byMacro = true;
                    l.action = std::string(body);
                    if (a[0].rfind("[[", 0) == 0) {
                        std::string inner = a[0].substr(2, a[0].size() - 4);
                        l.label = trim(LinkLabel(inner));
                        l.target = trim(LinkTarget(inner));
                        if (!LinkSetter(inner).empty())
                            l.action = LinkSetter(inner) + ";" + l.action;
                    } else {
                        l.label = argValue(c, a[0]);
                        if (a.size() == 2) l.target = argValue(c, a[1]);
                    }
                    if (c.outline()) {
                        // The body runs when the link is chosen: its moves are links too.
                        std::string discard;
                        c.conditional++;
                        sugarcube(c, body, discard);
                        c.conditional--;
                    }
                    addLink(c, out, std::move(l));
                } else if (name == "back" || name == "return") {
                    ScriptLink l;
                    l.label = name == "back" ? "Back" : "Return";
                    if (c.state && c.state->history.size() >= 2)
                        l.target = c.state->history[c.state->history.size() - 2];
                    if (l.target.empty() && !c.outline())
                        throw ScriptUnsupported("<<" + name + ">> with no passage before");
                    l.byMacro = true;
                    if (!c.outline()) addLink(c, out, std::move(l));
                } else {
                    c.note("<<" + name + ">>", s, at);
                }
            } catch (const ScriptUnsupported& e) {
                c.note(e.what(), s, at);
            }
            continue;
        }
        if (s.compare(i, 2, "__") == 0) {
            // Underlined text, not a temporary variable.
            out += "__";
            i += 2;
            continue;
        }
        // A naked variable, even inside a word ("k$k", "a_b"), as the format reads it.
        if ((ch == '$' || ch == '_') && i + 1 < s.size() && nameStart(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            // What SugarCube prints of a naked variable's parts: its ".length" and an item
            // "[0]"; a sentence's full stop after it is no property.
            const std::size_t nameEnd = j;
            for (;;) {
                if (s.compare(j, 7, ".length") == 0 &&
                    (j + 7 >= s.size() || !identChar(s[j + 7]))) {
                    j += 7;
                } else if (j < s.size() && s[j] == '[') {
                    std::size_t k = j + 1;
                    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k;
                    if (k == j + 1 || k >= s.size() || s[k] != ']') break;
                    j = k + 1;
                } else {
                    break;
                }
            }
            if (j > nameEnd) {
                try {
                    if (c.outline())
                        c.run->variablesRead.push_back(
                            std::string(s.substr(i + 1, nameEnd - i - 1)));
                    else
                        out += evaluate(c, std::string(s.substr(i, j - i))).Print();
                } catch (const ScriptUnsupported& e) {
                    c.note(e.what(), s, i);
                }
                i = j;
                continue;
            }
            if (j < s.size() && (s[j] == '.' || s[j] == '[') && j + 1 < s.size() &&
                identChar(s[j + 1])) {
                c.note("a naked variable's property (" + std::string(s.substr(i, j + 1 - i)) + ")",
                       s, i);
                i = j;
                continue;
            }
            std::string name(s.substr(i + 1, j - i - 1));
            if (c.outline()) {
                if (ch == '$') c.run->variablesRead.push_back(name);
            } else if (ch == '$' && !c.state->Get(name)) {
                // A variable never set shows as its own name, as the format does.
                out += s.substr(i, j - i);
                c.unsetReads.push_back(name);
            } else if (ch == '_' && !c.temps.count(name)) {
                out += s.substr(i, j - i);  // "snake_case" holds no variable _case
            } else {
                out += evaluate(c, std::string(s.substr(i, j - i))).Print();
            }
            i = j;
            continue;
        }
        out += ch;
        ++i;
    }
}

// ---- Chapbook -------------------------------------------------------------------------

void chapbookBody(Ctx& c, std::string_view s, std::string& out);

// The vars section: "name: value" or "name (condition): value" lines above a "--" line.
std::string_view chapbookVars(Ctx& c, std::string_view s) {
    std::size_t pos = 0;
    std::vector<std::string_view> lines;
    while (pos <= s.size()) {
        std::size_t nl = s.find('\n', pos);
        std::string_view line =
            s.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (trim(line) == "--") {
            for (std::string_view l : lines) {
                std::string t = trim(l);
                if (t.empty()) continue;
                std::size_t colon = std::string::npos;
                int depth = 0;
                for (std::size_t k = 0; k < t.size(); ++k) {
                    if (t[k] == '(')
                        ++depth;
                    else if (t[k] == ')')
                        --depth;
                    else if (t[k] == ':' && depth == 0) {
                        colon = k;
                        break;
                    }
                }
                if (colon == std::string::npos) {
                    c.note("a vars line without ':'", s,
                           static_cast<std::size_t>(l.data() - s.data()));
                    continue;
                }
                std::string left = trim(t.substr(0, colon));
                std::string value = trim(t.substr(colon + 1));
                std::string condition;
                if (std::size_t p = left.find('('); p != std::string::npos && left.back() == ')') {
                    condition = left.substr(p + 1, left.size() - p - 2);
                    left = trim(left.substr(0, p));
                }
                try {
                    for (char ch : left)
                        if (!identChar(ch)) throw ScriptUnsupported("setting '" + left + "'");
                    if (!condition.empty() && !c.outline() && !evaluate(c, condition).Truthy())
                        continue;
                    if (!condition.empty() && c.outline()) evaluate(c, condition);
                    assign(c, left + " = " + value, false);
                } catch (const ScriptUnsupported& e) {
                    c.note(e.what(), s, static_cast<std::size_t>(l.data() - s.data()));
                }
            }
            return nl == std::string_view::npos ? std::string_view() : s.substr(nl + 1);
        }
        lines.push_back(line);
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
    return s;
}

void chapbookInserts(Ctx& c, std::string_view s, std::string& out) {
    std::size_t i = 0;
    while (i < s.size()) {
        c.budget.Step();
        if (s.compare(i, 2, "[[") == 0) {
            std::size_t e = s.find("]]", i + 2);
            if (e != std::string_view::npos) {
                twineLink(c, out, std::string(s.substr(i + 2, e - i - 2)));
                i = e + 2;
                continue;
            }
        }
        if (s[i] == '{') {
            std::size_t e = matching(s, i, '{', '}');
            if (e != std::string_view::npos) {
                std::string inner = trim(s.substr(i + 1, e - i - 1));
                const std::size_t at = i;
                i = e + 1;
                bool plainName = !inner.empty();
                for (char ch : inner) plainName = plainName && identChar(ch);
                try {
                    if (plainName) {
                        if (c.outline())
                            c.run->variablesRead.push_back(inner);
                        else
                            out += evaluate(c, inner).Print();
                        continue;
                    }
                    // An insert: "name: value" properties after its first word or words.
                    std::string head = inner.substr(0, inner.find(':'));
                    std::map<std::string, std::string> props;
                    for (const std::string& part : splitArgs(inner)) {
                        std::size_t colon = part.find(':');
                        if (colon != std::string::npos)
                            props[trim(part.substr(0, colon))] = trim(part.substr(colon + 1));
                    }
                    auto prop = [&](const std::string& key) -> std::string {
                        auto it = props.find(key);
                        if (it == props.end()) return "";
                        return c.outline() ? unquote(it->second) : evaluate(c, it->second).Print();
                    };
                    if (head == "embed passage" || head == "embed passage named") {
                        std::string target = prop(head);
                        const std::string* text = otherPassage(c, target);
                        if (!text)
                            throw ScriptUnsupported(
                                "{embed passage} of a passage that does not exist");
                        chapbookBody(c, chapbookVars(c, *text), out);
                    } else if (head == "link to") {
                        ScriptLink l;
                        l.target = prop("link to");
                        l.label = props.count("label") ? prop("label") : l.target;
                        l.byMacro = true;
                        addLink(c, out, std::move(l));
                    } else if (head == "reveal link") {
                        // A link that gives way, where it stands, to a text or a passage.
                        const bool ofPassage = props.count("passage") > 0;
                        if (!ofPassage && !props.count("text"))
                            throw ScriptUnsupported("{reveal link} without text or passage");
                        const int index = c.linkHooks++;
                        auto reveal = [&] {
                            if (!ofPassage) {
                                out += prop("text");
                                return;
                            }
                            const std::string* text = otherPassage(c, prop("passage"));
                            if (!text)
                                throw ScriptUnsupported(
                                    "{reveal link} of a passage that does not exist");
                            chapbookBody(c, chapbookVars(c, *text), out);
                        };
                        if (c.outline()) {
                            c.conditional++;
                            reveal();
                            c.conditional--;
                        } else if (c.options->revealed.count(index)) {
                            reveal();
                        } else {
                            ScriptLink l;
                            l.label = prop("reveal link");
                            l.reveal = index;
                            l.byMacro = true;
                            addLink(c, out, std::move(l));
                        }
                    } else if (head == "back link" || inner == "back link") {
                        if (!c.outline() && c.state->history.size() >= 2) {
                            ScriptLink l;
                            l.target = c.state->history[c.state->history.size() - 2];
                            l.label = props.count("label") ? prop("label") : "Back";
                            l.byMacro = true;
                            addLink(c, out, std::move(l));
                        }
                    } else {
                        c.note("the insert {" + head + "}", s, at);
                    }
                } catch (const ScriptUnsupported& e) {
                    c.note(e.what(), s, at);
                }
                continue;
            }
        }
        out += s[i];
        ++i;
    }
}

void chapbookBody(Ctx& c, std::string_view s, std::string& out) {
    Nest nest(c);
    // Modifiers stand alone on a line in brackets and rule the text up to the next one.
    std::size_t pos = 0;
    bool showing = true, lastIf = false, haveIf = false, behindCondition = false;
    while (pos <= s.size()) {
        std::size_t nl = s.find('\n', pos);
        std::string_view line =
            s.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        std::string t = trim(line);
        const bool modifier = t.size() > 2 && t[0] == '[' && t.back() == ']' && t[1] != '[' &&
                              std::isalpha(static_cast<unsigned char>(t[1]));
        if (modifier) {
            std::string inner = trim(t.substr(1, t.size() - 2));
            std::string word = lower(inner.substr(0, inner.find(' ')));
            std::string rest = trim(inner.substr(word.size()));
            try {
                if (word == "if" || word == "unless") {
                    bool v = evaluate(c, rest).Truthy();
                    showing = word == "if" ? v : !v;
                    lastIf = showing;
                    haveIf = true;
                    behindCondition = true;
                } else if (word == "else") {
                    showing = haveIf && !lastIf;
                    haveIf = false;
                    behindCondition = true;
                } else if (word == "continue" || word == "cont" || word == "cont'd" ||
                           word == "after" || word == "append" || word == "align") {
                    showing = true;
                    behindCondition = false;
                } else if (word == "note" || word == "n.b." || word == "fyi" || word == "todo") {
                    showing = false;
                    behindCondition = false;
                } else {
                    c.note("the modifier [" + word + "]", s, pos);
                    showing = false;
                }
            } catch (const ScriptUnsupported& e) {
                c.note(e.what(), s, pos);
                showing = false;
            }
        } else {
            std::string piece;
            if (c.outline()) {
                c.conditional += behindCondition;
                chapbookInserts(c, line, piece);
                c.conditional -= behindCondition;
                out += piece;
            } else if (showing) {
                chapbookInserts(c, line, piece);
                out += piece;
            }
            if (showing || c.outline()) out += '\n';
        }
        if (nl == std::string_view::npos) break;
        pos = nl + 1;
    }
}

// ---- The text the reader sees -----------------------------------------------------------

// Chapbook's typography: "---" an em dash, "--" an en dash, "..." an ellipsis, and straight
// quotes curled, opening after the start, a space, a dash or an opening bracket.
std::string curlQuotes(const std::string& text) {
    std::string t =
        replaceAll(replaceAll(replaceAll(text, "---", "\u2014"), "--", "\u2013"), "...", "\u2026");
    auto opensAfter = [&](const std::string& out, bool doubleQuote) {
        if (out.empty()) return true;
        const char last = out.back();
        if (last == ' ' || last == '\t' || last == '\n' || last == '\r' || last == '-' ||
            last == '/' || last == '(' || last == '[' || last == '{')
            return true;
        if (!doubleQuote && last == '"') return true;
        auto endsWith = [&](const char* mark) {
            const std::size_t n = std::char_traits<char>::length(mark);
            return out.size() >= n && out.compare(out.size() - n, n, mark) == 0;
        };
        return endsWith("\u2014") || (doubleQuote && endsWith("\u2018"));
    };
    std::string out;
    out.reserve(t.size() + t.size() / 8);
    for (char ch : t) {
        if (ch == '\'')
            out += opensAfter(out, false) ? "\u2018" : "\u2019";
        else if (ch == '"')
            out += opensAfter(out, true) ? "\u201C" : "\u201D";
        else
            out += ch;
    }
    return out;
}

bool isRule(const std::string& line, std::size_t least);

// A line less the marks a format reads on it: a heading's "#" (Harlowe, Chapbook) or "!"
// (SugarCube); in SugarCube a rule of four dashes, "--" as an em dash, and the "@@style;"
// and "@@" of a styled span.
std::string withoutLineMarks(std::string line, ScriptFormat format) {
    std::size_t marks = 0;
    const char heading = format == ScriptFormat::SugarCube ? '!' : '#';
    while (marks < line.size() && marks < 6 && line[marks] == heading) ++marks;
    const bool spaced = marks < line.size() && (line[marks] == ' ' || line[marks] == '\t');
    if (marks > 0 && format != ScriptFormat::None && (spaced || format != ScriptFormat::Chapbook)) {
        std::size_t text = marks;
        while (text < line.size() && (line[text] == ' ' || line[text] == '\t')) ++text;
        line.erase(0, text);
    }
    if (format != ScriptFormat::SugarCube) return line;
    if (isRule(line, 4)) return "";
    line = replaceAll(std::move(line), "--", "\u2014");
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line.compare(i, 2, "@@") != 0) {
            out += line[i];
            continue;
        }
        // An opening "@@" may name its style before a ";": "@@color:red;text@@".
        const std::size_t end = line.find("@@", i + 2);
        const std::size_t semi = line.find(';', i + 2);
        if (semi != std::string::npos && (end == std::string::npos || semi < end)) {
            const std::string style = line.substr(i + 2, semi - i - 2);
            if (style.find(':') != std::string::npos || style.rfind(".", 0) == 0 ||
                style.rfind("#", 0) == 0) {
                i = semi;
                continue;
            }
        }
        ++i;
    }
    return out;
}

// A line of dashes alone is a rule across the page, which shows no text.
bool isRule(const std::string& line, std::size_t least) {
    std::size_t dashes = 0;
    for (char ch : line) {
        if (ch == '-')
            ++dashes;
        else if (ch != ' ' && ch != '\t' && ch != '\r')
            return false;
    }
    return dashes >= least;
}

// The text without the single marks of emphasis ("*stressed*", Chapbook's "_stressed_"): a
// mark before a word and its partner after one, on the same line. An underscore inside a
// word ("snake_case") marks nothing; a lone star ("5 * 3") stays.
std::string dropEmphasis(std::string text, char mark) {
    auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const bool opens = text[i] == mark && i + 1 < text.size() && !space(text[i + 1]) &&
                           text[i + 1] != mark &&
                           (mark != '_' || i == 0 || !identChar(text[i - 1]));
        if (opens) {
            std::size_t j = i + 2;
            for (; j < text.size() && text[j] != '\n'; ++j)
                if (text[j] == mark && !space(text[j - 1]) &&
                    (mark != '_' || j + 1 >= text.size() || !identChar(text[j + 1])))
                    break;
            if (j < text.size() && text[j] == mark) {
                out.append(text, i + 1, j - i - 1);
                i = j + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

// Named hooks decided, HTML tags and simple formatting marks dropped, lines holding only
// links dropped, each other link replaced by its label.
// The passage's text with the (replace:), (append:) and (prepend:) edits made: a named
// hook's content between its marks, or every occurrence of a text.
std::string applyEdits(const Ctx& c, std::string raw) {
    for (const Ctx::Edit& e : c.edits) {
        if (!e.hook.empty()) {
            for (const char kind : {'s', 'h'}) {
                const std::string open =
                    std::string(1, kHookOpen) + kind + e.hook + std::string(1, kHookClose);
                for (std::size_t at = raw.find(open); at != std::string::npos;
                     at = raw.find(open, at + 1)) {
                    // The content runs to the close mark at its own depth.
                    const std::size_t from = at + open.size();
                    std::size_t i = from, end = std::string::npos;
                    int depth = 0;
                    while (i < raw.size()) {
                        const std::size_t m = raw.find(kHookOpen, i);
                        if (m == std::string::npos) break;
                        const std::size_t close = raw.find(kHookClose, m);
                        if (close == std::string::npos) break;
                        if (raw.compare(m + 1, close - m - 1, "/") == 0) {
                            if (depth-- == 0) {
                                end = m;
                                break;
                            }
                        } else {
                            ++depth;
                        }
                        i = close + 1;
                    }
                    if (end == std::string::npos) break;
                    const std::string content = raw.substr(from, end - from);
                    const std::string edited = e.how == "replace"  ? e.with
                                               : e.how == "append" ? content + e.with
                                                                   : e.with + content;
                    raw.replace(from, end - from, edited);
                    at = from + edited.size();
                }
            }
        } else {
            std::string out;
            std::size_t pos = 0;
            for (std::size_t at = raw.find(e.needle); at != std::string::npos;
                 at = raw.find(e.needle, pos)) {
                out.append(raw, pos, at - pos);
                out += e.how == "replace"  ? e.with
                       : e.how == "append" ? e.needle + e.with
                                           : e.with + e.needle;
                pos = at + e.needle.size();
            }
            out.append(raw, pos, std::string::npos);
            raw = std::move(out);
        }
    }
    return raw;
}

std::string finish(Ctx& c, const std::string& input) {
    const std::string raw = c.edits.empty() || c.outline() ? input : applyEdits(c, input);
    std::string text;
    text.reserve(raw.size());
    std::vector<bool> showStack;
    bool visible = true;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == kHookOpen) {
            std::size_t e = raw.find(kHookClose, i);
            if (e == std::string::npos || e == i + 1) continue;  // no whole mark: nothing shows
            std::string tag = raw.substr(i + 1, e - i - 1);
            if (tag == "/") {
                visible = showStack.empty() ? true : showStack.back();
                if (!showStack.empty()) showStack.pop_back();
            } else {
                showStack.push_back(visible);
                std::string name = tag.substr(1);
                bool show = tag[0] == 's' ? !c.hidden.count(name) : c.shown.count(name) > 0;
                if (c.outline()) show = true;
                visible = visible && show;
            }
            i = e;
            continue;
        }
        if (visible) text += raw[i];
    }
    // Tags: <br> is a line break; any other element's tags go, its text stays.
    std::string untagged;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 1 < text.size() &&
            (std::isalpha(static_cast<unsigned char>(text[i + 1])) || text[i + 1] == '/')) {
            std::size_t e = text.find('>', i);
            if (e != std::string::npos) {
                std::string tag = lower(text.substr(i + 1, std::min<std::size_t>(e - i - 1, 3)));
                if (tag.rfind("br", 0) == 0) untagged += '\n';
                i = e;
                continue;
            }
        }
        untagged += text[i];
    }
    if (c.format == ScriptFormat::Chapbook) {
        // "~~small capitals~~", which the format draws as capitals.
        std::string out;
        std::size_t pos = 0;
        for (std::size_t at = untagged.find("~~"); at != std::string::npos;
             at = untagged.find("~~", pos)) {
            const std::size_t end = untagged.find("~~", at + 2);
            if (end == std::string::npos || untagged.find('\n', at) < end) break;
            out.append(untagged, pos, at - pos);
            out += Unicode::ToUpper(untagged.substr(at + 2, end - at - 2));
            pos = end + 2;
        }
        out.append(untagged, pos, std::string::npos);
        untagged = std::move(out);
    }
    for (const char* mark : {"''", "**", "~~", "^^"})
        untagged = replaceAll(std::move(untagged), mark, "");
    if (c.format == ScriptFormat::SugarCube)
        for (const char* mark : {"__", "=="}) untagged = replaceAll(std::move(untagged), mark, "");
    if (c.format == ScriptFormat::Harlowe || c.format == ScriptFormat::Chapbook)
        untagged = dropEmphasis(std::move(untagged), '*');
    if (c.format == ScriptFormat::Chapbook) {
        untagged = replaceAll(std::move(untagged), "__", "");
        untagged = dropEmphasis(std::move(untagged), '_');
    }
    {
        std::string out;
        for (std::size_t pos = 0; pos <= untagged.size();) {
            std::size_t nl = untagged.find('\n', pos);
            std::string line = untagged.substr(pos, nl == std::string::npos ? nl : nl - pos);
            out += withoutLineMarks(line, c.format);
            if (nl == std::string::npos) break;
            out += '\n';
            pos = nl + 1;
        }
        untagged = std::move(out);
    }
    if (c.format == ScriptFormat::Harlowe || c.format == ScriptFormat::SugarCube) {
        // "//" marks italics, except in an address ("https://").
        std::string out;
        for (std::size_t i = 0; i < untagged.size(); ++i) {
            if (untagged.compare(i, 2, "//") == 0 && !(i > 0 && untagged[i - 1] == ':')) {
                ++i;
                continue;
            }
            out += untagged[i];
        }
        untagged = std::move(out);
    }
    // Lines of links alone go; links in prose read as their labels.
    std::string result;
    std::size_t pos = 0;
    while (pos <= untagged.size()) {
        std::size_t nl = untagged.find('\n', pos);
        std::string line =
            untagged.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        bool onlyLinks = line.find(kLinkOpen) != std::string::npos;
        std::string shown;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == kLinkOpen) {
                std::size_t e = line.find(kLinkClose, i);
                if (e == std::string::npos) continue;  // no whole mark: nothing shows
                std::size_t index = 0;
                const std::string digits = line.substr(i + 1, e - i - 1);
                const auto [end, ec] =
                    std::from_chars(digits.data(), digits.data() + digits.size(), index);
                if (ec == std::errc() && end == digits.data() + digits.size() &&
                    index < c.run->links.size())
                    shown += c.run->links[index].label;
                i = e;
                continue;
            }
            if (line[i] != ' ' && line[i] != '\t' && line[i] != '|' && line[i] != '\r')
                onlyLinks = false;
            shown += line[i];
        }
        if ((c.format == ScriptFormat::Harlowe || c.format == ScriptFormat::Chapbook) &&
            isRule(shown, 3))
            onlyLinks = true;  // a rule: nothing to read
        if (!onlyLinks) {
            while (!shown.empty() &&
                   (shown.back() == ' ' || shown.back() == '\t' || shown.back() == '\r'))
                shown.pop_back();
            result += shown;
            result += '\n';
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    // At most one empty line in a row, none at either end.
    std::string squeezed;
    int newlines = 0;
    for (char ch : result) {
        if (ch == '\n') {
            if (++newlines > 2) continue;
        } else {
            newlines = 0;
        }
        squeezed += ch;
    }
    return trim(squeezed);
}

ScriptRun runWith(Ctx& c, std::string_view input) {
    // The link and hook marks are control characters of our own: a story's text that
    // carries them would be read as links and hooks, so they are taken out of it first.
    std::string cleaned;
    if (input.find_first_of(kMarks) != std::string_view::npos) {
        cleaned.reserve(input.size());
        for (char ch : input)
            if (std::string_view(kMarks).find(ch) == std::string_view::npos) cleaned += ch;
        input = cleaned;
    }
    const std::string_view source = input;
    std::string raw;
    try {
        switch (c.format) {
            case ScriptFormat::Harlowe:
                harlowe(c, source, raw);
                break;
            case ScriptFormat::SugarCube:
                sugarcube(c, source, raw);
                break;
            case ScriptFormat::Chapbook:
                chapbookBody(c, chapbookVars(c, source), raw);
                break;
            case ScriptFormat::None:
                raw = std::string(source);
                break;
        }
    } catch (const MovedOn&) {
    } catch (const ScriptBudgetExceeded& e) {
        c.run->budgetExceeded = true;
        c.run->notes.push_back(std::string(e.what()) + " in passage '" + c.passage +
                               "': the rest of it is not shown");
    }
    c.run->text = finish(c, raw);
    if (c.format == ScriptFormat::Chapbook) {
        c.run->text = curlQuotes(c.run->text);
        for (ScriptLink& l : c.run->links) l.label = curlQuotes(l.label);
    }
    if (!c.outline()) {
        std::sort(c.unsetReads.begin(), c.unsetReads.end());
        c.unsetReads.erase(std::unique(c.unsetReads.begin(), c.unsetReads.end()),
                           c.unsetReads.end());
    }
    auto unique = [](std::vector<std::string>& v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
    };
    unique(c.run->variablesSet);
    unique(c.run->variablesRead);
    return std::move(*c.run);
}

}  // namespace

ScriptFormat ScriptFormatNamed(const std::string& declared) {
    const std::string d = lower(declared);
    if (d.rfind("harlowe", 0) == 0) return ScriptFormat::Harlowe;
    if (d.rfind("sugarcube", 0) == 0) return ScriptFormat::SugarCube;
    if (d.rfind("chapbook", 0) == 0) return ScriptFormat::Chapbook;
    return ScriptFormat::None;
}

std::string ScriptFormatName(ScriptFormat format) {
    switch (format) {
        case ScriptFormat::Harlowe:
            return "Harlowe";
        case ScriptFormat::SugarCube:
            return "SugarCube";
        case ScriptFormat::Chapbook:
            return "Chapbook";
        case ScriptFormat::None:
            return "";
    }
    return "";
}

namespace {
// How strongly a text's markup speaks for each format.
void score(const std::string& t, int& harlowe, int& sugarcube, int& chapbook) {
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] == '<' && t[i + 1] == '<') ++sugarcube;
        if (t[i] == '(' && identChar(t[i + 1])) {
            std::size_t j = i + 1;
            while (j < t.size() && (identChar(t[j]) || t[j] == '-')) ++j;
            if (j < t.size() && t[j] == ':' && j + 1 < t.size() && t[j + 1] != '/') harlowe += 2;
        }
        if (t[i] == '{' && std::isalpha(static_cast<unsigned char>(t[i + 1]))) {
            std::size_t e = t.find('}', i);
            if (e != std::string::npos && t.find('\n', i) > e) ++chapbook;
        }
    }
    std::size_t pos = 0;
    while (pos < t.size()) {
        std::size_t nl = t.find('\n', pos);
        std::string line = trim(std::string_view(t).substr(
            pos, nl == std::string::npos ? std::string::npos : nl - pos));
        if (line == "--") chapbook += 2;
        if (line.rfind("[if ", 0) == 0 || line == "[else]" || line == "[continue]" ||
            line.rfind("[unless ", 0) == 0)
            chapbook += 3;
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
}
}  // namespace

ScriptFormat DetectScriptFormat(const std::vector<std::string>& texts) {
    int h = 0, s = 0, c = 0;
    for (const std::string& t : texts) score(t, h, s, c);
    if (h == 0 && s == 0 && c == 0) return ScriptFormat::None;
    if (h >= s && h >= c) return ScriptFormat::Harlowe;
    if (s >= c) return ScriptFormat::SugarCube;
    return ScriptFormat::Chapbook;
}

bool HasScript(const std::string& text, ScriptFormat format) {
    switch (format) {
        case ScriptFormat::None:
            return false;
        case ScriptFormat::Harlowe: {
            int h = 0, s = 0, c = 0;
            score(text, h, s, c);
            return h > 0 || text.find('$') != std::string::npos ||
                   text.find("<!--") != std::string::npos || text.find("|>") != std::string::npos ||
                   (text.find('[') != std::string::npos && text.find('[') != text.find("[["));
        }
        case ScriptFormat::SugarCube:
            return text.find("<<") != std::string::npos || text.find('$') != std::string::npos ||
                   text.find("][") != std::string::npos || text.find("/*") != std::string::npos;
        case ScriptFormat::Chapbook: {
            int h = 0, s = 0, c = 0;
            score(text, h, s, c);
            return c > 0;
        }
    }
    return false;
}

ScriptRun RunScript(const std::string& name, const std::string& source, ScriptFormat format,
                    StoryState& state, const ScriptOptions& options) {
    ScriptRun run;
    Ctx c{name, format, &state, &options, &run, {}, {}, {}, {}, 0, 0, 0, {}, {}, {}, {}};
    c.budget.limit = options.stepLimit;
    return runWith(c, source);
}

ScriptRun RunLinkAction(const std::string& passage, const ScriptLink& link, ScriptFormat format,
                        StoryState& state, const ScriptOptions& options) {
    ScriptRun run;
    if (link.action.empty()) return run;
    Ctx c{passage, format, &state, &options, &run, {}, {}, {}, {}, 0, 0, 0, {}, {}, {}, {}};
    c.budget.limit = options.stepLimit;
    // A link's setter is assignments; a <<link>> body is passage markup.
    if (format == ScriptFormat::SugarCube && link.action.find("<<") == std::string::npos) {
        try {
            assign(c, link.action, false);
        } catch (const ScriptUnsupported& e) {
            c.note(e.what(), link.action, 0);
        } catch (const ScriptBudgetExceeded& e) {
            run.budgetExceeded = true;
            run.notes.push_back(std::string(e.what()) + " in a link of passage '" + passage + "'");
        }
        return run;
    }
    return runWith(c, link.action);
}

ScriptRun OutlineScript(const std::string& name, const std::string& source, ScriptFormat format,
                        const ScriptOptions& options) {
    ScriptOptions o = options;
    o.outline = true;
    StoryState none;
    ScriptRun run;
    Ctx c{name, format, &none, &o, &run, {}, {}, {}, {}, 0, 0, 0, {}, {}, {}, {}};
    c.budget.limit = o.stepLimit;
    return runWith(c, source);
}

bool IsSpeakerName(std::string_view candidate) {
    std::string t = trim(candidate);
    if (t.empty() || t.size() > 40) return false;
    int words = 1;
    for (char ch : t) {
        if (ch == ' ') ++words;
        if (std::string_view("()[]{}<>$|\"*/\\=\n\t:;!?,").find(ch) != std::string_view::npos)
            return false;
    }
    return words <= 3;
}

bool IsEmotionWord(std::string_view candidate) {
    std::string t = trim(candidate);
    for (char ch : t)
        if (ch == ' ' || ch == '\t' || ch == '\n' || ch == ':' || ch == '$' || ch == '"' ||
            ch == '(' || ch == '[' || ch == '<' || ch == '\'')
            return false;
    return t.size() <= 30;
}

std::string NormaliseEmotion(const std::string& word) {
    static const std::pair<const char*, const char*> table[] = {{"ANGRY", "ANGRY"},
                                                                {"SCARED", "ANGRY"},
                                                                {"HAPPY", "HAPPY"},
                                                                {"EXCITED", "HAPPY"},
                                                                {"SMILE", "HAPPY"},
                                                                {"SAD", "SAD"},
                                                                {"CONFUSED", "SAD"},
                                                                {"SHY", "SAD"},
                                                                {"ABSENT-MINDED", "THINKING"},
                                                                {"ABSENT-MINDED1", "THINKING"},
                                                                {"SAD1", "THINKING"},
                                                                {"HAPPY1", "THINKING"},
                                                                {"CONFUSED1", "THINKING"},
                                                                {"ANGRY2", "THINKING"},
                                                                {"SHY1", "THINKING"},
                                                                {"SLEEPY", "THINKING"},
                                                                {"SCARED1", "THINKING"},
                                                                {"ANGRY1", "THINKING"}};
    for (auto& [from, to] : table)
        if (word == from) return to;
    return word;
}

SpeakerLine SplitSpeakerLine(std::string_view text) {
    SpeakerLine out;
    std::string t = trim(text);
    std::string rest = t;
    if (std::size_t c = t.find(':');
        c != std::string::npos && c >= 1 && IsSpeakerName(t.substr(0, c))) {
        out.speaker = trim(t.substr(0, c));
        out.hasSpeaker = true;
        rest = trim(t.substr(c + 1));
    }
    // The emotion opens the body ("Emma: (smile) Hi!"); a word in parentheses later in the
    // prose, "(briefly)" or "concat(list)", is part of what is read.
    std::size_t open = rest.rfind('(', 0);
    std::size_t close = open == std::string::npos ? std::string::npos : rest.find(')', open);
    if (close != std::string::npos && IsEmotionWord(rest.substr(open + 1, close - open - 1))) {
        out.emotion =
            NormaliseEmotion(Unicode::ToUpper(trim(rest.substr(open + 1, close - open - 1))));
        out.body = trim(rest.substr(0, open) + rest.substr(close + 1));
    } else {
        out.emotion = "NORMAL";
        out.body = rest;
    }
    return out;
}

}  // namespace sb
