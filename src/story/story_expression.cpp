#include "story/story_expression.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/text/unicode.h"

namespace sb {
namespace {

enum class Tok { Number, String, Var, Temp, Ident, Symbol, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;
    double number = 0;
};

bool identStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool identChar(char c) {
    return identStart(c) || (c >= '0' && c <= '9');
}

constexpr std::size_t kMaxDepth = 64;

std::vector<Token> tokenize(const std::string& s, ScriptFormat format) {
    std::vector<Token> out;
    std::size_t i = 0;
    auto unsupported = [&](const std::string& what) {
        throw ScriptUnsupported(what + " in '" + s + "'");
    };
    while (i < s.size()) {
        char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            ++i;
            continue;
        }
        if (c >= '0' && c <= '9') {
            std::size_t j = i;
            while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            if (j + 1 < s.size() && s[j] == '.' && s[j + 1] >= '0' && s[j + 1] <= '9') {
                ++j;
                while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j;
            }
            Token t{Tok::Number, s.substr(i, j - i), 0};
            t.number = std::strtod(t.text.c_str(), nullptr);
            out.push_back(std::move(t));
            i = j;
            continue;
        }
        if (c == '"' || c == '\'') {
            // Harlowe's possessive, "$x's length", "(history:)'s last": after a value, an
            // apostrophe and "s" read a property of it.
            if (c == '\'' && !out.empty() &&
                (out.back().kind == Tok::Var || out.back().kind == Tok::Temp ||
                 out.back().kind == Tok::String ||
                 (out.back().kind == Tok::Symbol && out.back().text == ")") ||
                 (out.back().kind == Tok::Ident && out.back().text == "it")) &&
                i + 1 < s.size() && s[i + 1] == 's' &&
                (i + 2 >= s.size() || !identChar(s[i + 2]))) {
                if (format != ScriptFormat::Harlowe)
                    unsupported("a property (" + out.back().text + "'s)");
                out.push_back({Tok::Symbol, "'s", 0});
                i += 2;
                continue;
            }
            std::string text;
            std::size_t j = i + 1;
            bool closed = false;
            for (; j < s.size(); ++j) {
                if (s[j] == '\\' && j + 1 < s.size()) {
                    char e = s[++j];
                    text += e == 'n' ? '\n' : e == 't' ? '\t' : e;
                } else if (s[j] == c) {
                    closed = true;
                    break;
                } else {
                    text += s[j];
                }
            }
            if (!closed) unsupported("a text that is never closed");
            out.push_back({Tok::String, std::move(text), 0});
            i = j + 1;
            continue;
        }
        if (c == '`') unsupported("a template text");
        if ((c == '$' || (c == '_' && format != ScriptFormat::Chapbook)) && i + 1 < s.size() &&
            identChar(s[i + 1])) {
            std::size_t j = i + 1;
            while (j < s.size() && identChar(s[j])) ++j;
            out.push_back({c == '$' ? Tok::Var : Tok::Temp, s.substr(i + 1, j - i - 1), 0});
            i = j;
            continue;
        }
        if (identStart(c)) {
            std::size_t j = i;
            while (j < s.size() && identChar(s[j])) ++j;
            out.push_back({Tok::Ident, s.substr(i, j - i), 0});
            i = j;
            continue;
        }
        static const char* symbols[] = {"===", "!==", "==", "!=", ">=", "<=", "&&", "||",
                                        "+=",  "-=",  "*=", "/=", "++", "--", "+",  "-",
                                        "*",   "/",   "%",  "<",  ">",  "!",  "(",  ")",
                                        ",",   "[",   "]",  "=",  ".",  ":",  "?",  ";"};
        bool matched = false;
        for (const char* sym : symbols) {
            std::size_t n = std::char_traits<char>::length(sym);
            if (s.compare(i, n, sym) == 0) {
                out.push_back({Tok::Symbol, sym, 0});
                i += n;
                matched = true;
                break;
            }
        }
        if (!matched) unsupported(std::string("the sign '") + c + "'");
    }
    out.push_back({Tok::End, "", 0});
    return out;
}

class Parser {
  public:
    Parser(std::vector<Token> tokens, ScriptFormat format, std::string source)
        : t_(std::move(tokens)), format_(format), source_(std::move(source)) {}

    ExprNode Expression() { return orExpr(); }
    bool AtEnd() const { return peek().kind == Tok::End; }
    const Token& peek(std::size_t ahead = 0) const {
        return t_[std::min(pos_ + ahead, t_.size() - 1)];
    }
    Token take() { return t_[std::min(pos_++, t_.size() - 1)]; }
    bool isSymbol(const char* s, std::size_t ahead = 0) const {
        return peek(ahead).kind == Tok::Symbol && peek(ahead).text == s;
    }
    bool isWord(const char* s, std::size_t ahead = 0) const {
        return peek(ahead).kind == Tok::Ident && peek(ahead).text == s;
    }
    [[noreturn]] void fail(const std::string& what) const {
        throw ScriptUnsupported(what + " in '" + source_ + "'");
    }
    void expectSymbol(const char* s) {
        if (!isSymbol(s)) fail(std::string("'") + s + "' expected");
        take();
    }

  private:
    static ExprNode binary(std::string op, ExprNode a, ExprNode b) {
        ExprNode n;
        n.type = ExprNode::Type::Binary;
        n.name = std::move(op);
        n.kids.push_back(std::move(a));
        n.kids.push_back(std::move(b));
        return n;
    }
    static ExprNode unary(std::string op, ExprNode a) {
        ExprNode n;
        n.type = ExprNode::Type::Unary;
        n.name = std::move(op);
        n.kids.push_back(std::move(a));
        return n;
    }
    struct Depth {
        explicit Depth(std::size_t& d) : d_(d) {
            if (++d_ > kMaxDepth) throw ScriptBudgetExceeded("an expression nested too deeply");
        }
        ~Depth() { --d_; }
        std::size_t& d_;
    };

    ExprNode orExpr() {
        Depth guard(depth_);
        ExprNode left = andExpr();
        while (isSymbol("||") || isWord("or")) {
            take();
            left = binary("or", std::move(left), andExpr());
        }
        return left;
    }
    ExprNode andExpr() {
        ExprNode left = notExpr();
        while (isSymbol("&&") || isWord("and")) {
            take();
            left = binary("and", std::move(left), notExpr());
        }
        return left;
    }
    ExprNode notExpr() {
        if (isWord("not")) {
            Depth guard(depth_);
            take();
            return unary("!", notExpr());
        }
        return equality();
    }
    ExprNode equality() {
        ExprNode left = relational();
        for (;;) {
            std::string op;
            if (isWord("is") && isWord("not", 1) && isWord("in", 2)) {
                take(), take(), take();
                left = unary("!", binary("in", std::move(left), relational()));
                continue;
            }
            if (isWord("is") && isWord("not", 1)) {
                take(), take();
                op = "!==";
            } else if (isWord("is") && isWord("in", 1)) {
                take(), take();
                op = "in";
            } else if (isWord("is")) {
                take();
                op = "===";
            } else if (isWord("isnot")) {
                take();
                op = "!==";
            } else if (isWord("eq") || isSymbol("==")) {
                take();
                op = "==";
            } else if (isWord("neq") || isSymbol("!=")) {
                take();
                op = "!=";
            } else if (isSymbol("===") || isSymbol("!==")) {
                op = take().text;
            } else if (isWord("contains") && format_ == ScriptFormat::Harlowe) {
                take();
                op = "contains";
            } else {
                return left;
            }
            left = binary(op, std::move(left), relational());
        }
    }
    ExprNode relational() {
        ExprNode left = additive();
        for (;;) {
            std::string op;
            if (isSymbol("<") || isSymbol(">") || isSymbol("<=") || isSymbol(">="))
                op = take().text;
            else if (isWord("lt"))
                take(), op = "<";
            else if (isWord("gt"))
                take(), op = ">";
            else if (isWord("lte"))
                take(), op = "<=";
            else if (isWord("gte"))
                take(), op = ">=";
            else
                return left;
            left = binary(op, std::move(left), additive());
        }
    }
    ExprNode additive() {
        ExprNode left = multiplicative();
        while (isSymbol("+") || isSymbol("-")) {
            std::string op = take().text;
            left = binary(op, std::move(left), multiplicative());
        }
        return left;
    }
    ExprNode multiplicative() {
        ExprNode left = unaryExpr();
        while (isSymbol("*") || isSymbol("/") || isSymbol("%")) {
            std::string op = take().text;
            left = binary(op, std::move(left), unaryExpr());
        }
        return left;
    }
    ExprNode unaryExpr() {
        Depth guard(depth_);
        if (isSymbol("-") || isSymbol("+") || isSymbol("!")) {
            std::string op = take().text;
            return unary(op == "!" ? "!" : op, unaryExpr());
        }
        if (format_ == ScriptFormat::SugarCube && (isWord("def") || isWord("ndef"))) {
            std::string op = take().text;
            return unary(op, unaryExpr());
        }
        ExprNode n = primary();
        while (isSymbol("'s")) {
            take();
            n = binary("'s", std::move(n), property());
        }
        // SugarCube's JavaScript on lists and texts: ".length", "[index]" from 0, and
        // ".includes(value)".
        while (format_ == ScriptFormat::SugarCube && (isSymbol(".") || isSymbol("["))) {
            if (take().text == "[") {
                ExprNode index = orExpr();
                expectSymbol("]");
                n = binary("[]", std::move(n), std::move(index));
            } else if (isWord("length")) {
                take();
                ExprNode key;
                key.value = StoryValue::Text("length");
                n = binary("'s", std::move(n), std::move(key));
            } else if (isWord("includes") && isSymbol("(", 1)) {
                take(), take();
                std::vector<ExprNode> args = arguments(")");
                if (args.size() != 1)
                    fail("includes() of " + std::to_string(args.size()) + " values");
                n = binary("contains", std::move(n), std::move(args[0]));
            } else {
                fail("a property other than length and includes()");
            }
        }
        if (isSymbol(".") || isSymbol("[")) fail("a property or an index");
        if (isSymbol("++") || isSymbol("--")) fail("'" + peek().text + "' inside an expression");
        return n;
    }
    // What Harlowe's "'s" reads: "length", "last", or a place such as "1st", "2nd",
    // "3rdlast" (a number from the end when it ends in "last"; "last" is -1).
    ExprNode property() {
        ExprNode key;
        if (isWord("length")) {
            take();
            key.value = StoryValue::Text("length");
            return key;
        }
        if (isWord("last")) {
            take();
            key.value = StoryValue::Number(-1);
            return key;
        }
        if (peek().kind == Tok::Number && peek(1).kind == Tok::Ident) {
            const double place = peek().number;
            const std::string suffix = peek(1).text;
            const std::string ordinal = suffix.substr(0, 2);
            const bool fromEnd = suffix.size() == 6 && suffix.compare(2, 4, "last") == 0;
            if ((ordinal == "st" || ordinal == "nd" || ordinal == "rd" || ordinal == "th") &&
                (suffix.size() == 2 || fromEnd) && place >= 1 && place == std::floor(place)) {
                take(), take();
                key.value = StoryValue::Number(fromEnd ? -place : place);
                return key;
            }
        }
        fail("a property after 's other than length, last or a place such as 1st");
    }
    std::vector<ExprNode> arguments(const char* close) {
        std::vector<ExprNode> args;
        if (isSymbol(close)) {
            take();
            return args;
        }
        for (;;) {
            args.push_back(orExpr());
            if (isSymbol(",")) {
                take();
                if (isSymbol(close)) {  // a trailing comma
                    take();
                    return args;
                }
                continue;
            }
            expectSymbol(close);
            return args;
        }
    }
    ExprNode primary() {
        const Token& t = peek();
        ExprNode n;
        switch (t.kind) {
            case Tok::Number:
                n.value = StoryValue::Number(t.number);
                take();
                return n;
            case Tok::String:
                n.value = StoryValue::Text(t.text);
                take();
                return n;
            case Tok::Var:
                n.type = ExprNode::Type::Variable;
                n.name = t.text;
                take();
                return n;
            case Tok::Temp:
                n.type = ExprNode::Type::Temp;
                n.name = t.text;
                take();
                return n;
            case Tok::Ident: {
                const std::string word = t.text;
                if (word == "true" || word == "false") {
                    take();
                    n.value = StoryValue::Bool(word == "true");
                    return n;
                }
                if (format_ == ScriptFormat::Harlowe) {
                    if (word == "it") {
                        take();
                        n.type = ExprNode::Type::It;
                        return n;
                    }
                    if (word == "visits" || word == "visit") {
                        take();
                        n.type = ExprNode::Type::Visits;
                        return n;
                    }
                    fail("the word '" + word + "'");
                }
                if (isSymbol("(", 1)) {
                    take(), take();
                    n.type = ExprNode::Type::Call;
                    n.name = word;
                    n.kids = arguments(")");
                    return n;
                }
                if (format_ == ScriptFormat::Chapbook) {
                    take();
                    n.type = ExprNode::Type::Variable;
                    n.name = word;
                    return n;
                }
                fail("the word '" + word + "'");
            }
            case Tok::Symbol:
                if (t.text == "(") {
                    take();
                    // Harlowe's macro call inside an expression: "(either: 1, 2)".
                    if (format_ == ScriptFormat::Harlowe && peek().kind == Tok::Ident &&
                        isSymbol(":", 1)) {
                        n.type = ExprNode::Type::Call;
                        n.name = take().text;
                        take();
                        n.kids = arguments(")");
                        return n;
                    }
                    ExprNode inner = orExpr();
                    expectSymbol(")");
                    return inner;
                }
                if (t.text == "[" && format_ != ScriptFormat::Harlowe) {
                    take();
                    n.type = ExprNode::Type::List;
                    n.kids = arguments("]");
                    return n;
                }
                fail("'" + t.text + "' where a value belongs");
            case Tok::End:
                fail("a value missing");
        }
        fail("a value missing");
    }

    std::vector<Token> t_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    ScriptFormat format_;
    std::string source_;
};

double toNumber(const StoryValue& v) {
    switch (v.kind) {
        case StoryValue::Kind::Number:
            return v.number;
        case StoryValue::Kind::Bool:
            return v.flag ? 1 : 0;
        case StoryValue::Kind::Text: {
            if (v.text.empty()) return 0;
            char* end = nullptr;
            double d = std::strtod(v.text.c_str(), &end);
            while (end && (*end == ' ' || *end == '\t')) ++end;
            return (end && *end == '\0') ? d : std::nan("");
        }
        case StoryValue::Kind::List:
            return std::nan("");
    }
    return 0;
}

bool looseEqual(const StoryValue& a, const StoryValue& b) {
    if (a.kind == b.kind) return a == b;
    if (a.kind == StoryValue::Kind::List || b.kind == StoryValue::Kind::List) return false;
    return toNumber(a) == toNumber(b);
}

bool contains(const StoryValue& container, const StoryValue& item) {
    if (container.kind == StoryValue::Kind::Text)
        return container.text.find(item.Print()) != std::string::npos;
    if (container.kind == StoryValue::Kind::List)
        return std::find(container.list.begin(), container.list.end(), item) !=
               container.list.end();
    return false;
}

double random01(ExprContext& c) {
    if (c.random01) return c.random01();
    return static_cast<double>(std::rand()) / (static_cast<double>(RAND_MAX) + 1.0);
}

StoryValue readVariable(const std::string& name, ExprContext& c) {
    if (c.state)
        if (const StoryValue* v = c.state->Get(name)) return *v;
    if (c.unsetReads) c.unsetReads->push_back(name);
    return UnsetValue(c.format);
}

// Harlowe's "'s" on a list or a text: its length, or the item at a place (1 is the first,
// -1 the last).
StoryValue property(const StoryValue& of, const StoryValue& key) {
    if (of.kind != StoryValue::Kind::List && of.kind != StoryValue::Kind::Text)
        throw ScriptUnsupported("a property of " + of.Print());
    const std::vector<std::string> chars =
        of.kind == StoryValue::Kind::Text ? TextCharacters(of.text) : std::vector<std::string>{};
    const std::size_t size = of.kind == StoryValue::Kind::List ? of.list.size() : chars.size();
    if (key.kind == StoryValue::Kind::Text) return StoryValue::Number(static_cast<double>(size));
    const double place = key.number;
    const double index = place > 0 ? place - 1 : static_cast<double>(size) + place;
    if (index < 0 || index >= static_cast<double>(size))
        throw ScriptUnsupported("the place " + key.Print() + " of something holding " +
                                std::to_string(size));
    const std::size_t at = static_cast<std::size_t>(index);
    return of.kind == StoryValue::Kind::List ? of.list[at] : StoryValue::Text(chars[at]);
}

double numberArg(const std::vector<StoryValue>& args, std::size_t i, const std::string& f) {
    const double x = i < args.size() ? toNumber(args[i]) : std::nan("");
    if (std::isnan(x)) throw ScriptUnsupported("(" + f + ":) of something not a number");
    return x;
}

// Harlowe's macros that give a value from values: choosing, counting, text case, numbers.
bool harloweValue(const std::string& f, const std::vector<StoryValue>& args, StoryValue& out) {
    if (f == "cond") {
        // Pairs of a condition and a value, then the value when none holds.
        for (std::size_t i = 0; i + 1 < args.size(); i += 2)
            if (args[i].Truthy()) return out = args[i + 1], true;
        if (args.size() % 2 == 1) return out = args.back(), true;
        throw ScriptUnsupported("(cond:) where no condition holds and no value is left");
    }
    if (f == "nth") {
        const double n = numberArg(args, 0, f);
        if (args.size() < 2 || n < 1 || n != std::floor(n))
            throw ScriptUnsupported("(nth:) without a place and values");
        // Past the last value it goes round again.
        const std::size_t count = args.size() - 1;
        out = args[1 + (static_cast<std::size_t>(n) - 1) % count];
        return true;
    }
    if (f == "count") {
        if (args.empty()) throw ScriptUnsupported("(count:) of nothing");
        std::size_t n = 0;
        for (std::size_t i = 1; i < args.size(); ++i) {
            if (args[0].kind == StoryValue::Kind::List) {
                n += static_cast<std::size_t>(
                    std::count(args[0].list.begin(), args[0].list.end(), args[i]));
            } else if (args[0].kind == StoryValue::Kind::Text &&
                       args[i].kind == StoryValue::Kind::Text && !args[i].text.empty()) {
                for (std::size_t at = args[0].text.find(args[i].text); at != std::string::npos;
                     at = args[0].text.find(args[i].text, at + args[i].text.size()))
                    ++n;
            } else {
                throw ScriptUnsupported("(count:) of " + args[0].Print());
            }
        }
        out = StoryValue::Number(static_cast<double>(n));
        return true;
    }
    if (f == "uppercase" || f == "lowercase" || f == "upperfirst" || f == "lowerfirst") {
        if (args.size() != 1 || args[0].kind != StoryValue::Kind::Text)
            throw ScriptUnsupported("(" + f + ":) of something not a text");
        const std::string& t = args[0].text;
        const bool upper = f == "uppercase" || f == "upperfirst";
        auto change = [&](const std::string& part) {
            return upper ? Unicode::ToUpper(part) : Unicode::ToLower(part);
        };
        if (f == "uppercase" || f == "lowercase") {
            out = StoryValue::Text(change(t));
        } else {
            // The first letter changed and the rest of the first word in lower case, as
            // the format's build shows "(upperfirst: "aDA BC")" as "Ada BC".
            std::size_t n = t.empty() ? 0 : 1;
            while (n < t.size() && (static_cast<unsigned char>(t[n]) & 0xC0) == 0x80) ++n;
            const std::size_t word = std::min(t.find_first_of(" \t\n"), t.size());
            const std::size_t rest = std::max(n, word);
            out = StoryValue::Text(change(t.substr(0, n)) +
                                   Unicode::ToLower(t.substr(n, rest - n)) + t.substr(rest));
        }
        return true;
    }
    if (f == "range") {
        const double a = numberArg(args, 0, f), b = numberArg(args, 1, f);
        if (std::fabs(b - a) > 10'000) throw ScriptUnsupported("(range:) of more than 10000");
        std::vector<StoryValue> items;
        for (double x = std::min(a, b); x <= std::max(a, b); ++x)
            items.push_back(StoryValue::Number(x));
        out = StoryValue::List(std::move(items));
        return true;
    }
    if (f == "round" || f == "floor" || f == "ceil" || f == "abs") {
        const double x = numberArg(args, 0, f);
        out = StoryValue::Number(f == "round"   ? std::floor(x + 0.5)
                                 : f == "floor" ? std::floor(x)
                                 : f == "ceil"  ? std::ceil(x)
                                                : std::fabs(x));
        return true;
    }
    if (f == "min" || f == "max") {
        if (args.empty()) throw ScriptUnsupported("(" + f + ":) of nothing");
        double best = numberArg(args, 0, f);
        for (std::size_t i = 1; i < args.size(); ++i)
            best = f == "min" ? std::min(best, numberArg(args, i, f))
                              : std::max(best, numberArg(args, i, f));
        out = StoryValue::Number(best);
        return true;
    }
    return false;
}

StoryValue call(const ExprNode& n, ExprContext& c) {
    std::vector<StoryValue> args;
    args.reserve(n.kids.size());
    for (const ExprNode& k : n.kids) args.push_back(Evaluate(k, c));
    const std::string& f = n.name;
    auto argText = [&](std::size_t i) { return i < args.size() ? args[i].Print() : std::string(); };
    if (f == "either") {
        // A list as the only argument is spread, as both formats do for their lists.
        std::vector<StoryValue> pool = args;
        if (pool.size() == 1 && pool[0].kind == StoryValue::Kind::List) pool = pool[0].list;
        if (pool.empty()) return UnsetValue(c.format);
        std::size_t i = static_cast<std::size_t>(random01(c) * static_cast<double>(pool.size()));
        return pool[std::min(i, pool.size() - 1)];
    }
    if (f == "random") {
        if (args.empty()) return StoryValue::Number(random01(c));
        double lo = args.size() >= 2 ? toNumber(args[0]) : 0;
        double hi = args.size() >= 2 ? toNumber(args[1]) : toNumber(args[0]);
        if (std::isnan(lo) || std::isnan(hi)) throw ScriptUnsupported("random of a non-number");
        if (lo > hi) std::swap(lo, hi);
        lo = std::ceil(lo);
        hi = std::floor(hi);
        return StoryValue::Number(lo + std::floor(random01(c) * (hi - lo + 1)));
    }
    if (c.format == ScriptFormat::Harlowe) {
        if (f == "history") {
            std::vector<StoryValue> names;
            if (c.state) {
                const auto& h = c.state->history;
                const std::size_t n2 =
                    h.empty() ? 0 : h.size() - 1;  // the current one is not history
                for (std::size_t i = 0; i < n2; ++i) names.push_back(StoryValue::Text(h[i]));
            }
            return StoryValue::List(std::move(names));
        }
        if (f == "visited")
            return StoryValue::Bool(c.state &&
                                    c.state->Visits(args.empty() ? c.passage : argText(0)) > 0);
        if (f == "a" || f == "array") return StoryValue::List(std::move(args));
        if (f == "str" || f == "string" || f == "text") {
            std::string s;
            for (const StoryValue& v : args) s += v.Print();
            return StoryValue::Text(s);
        }
        if (f == "num" || f == "number")
            return StoryValue::Number(toNumber(args.empty() ? StoryValue{} : args[0]));
        if (StoryValue v; harloweValue(f, args, v)) return v;
    }
    if (c.format == ScriptFormat::SugarCube) {
        if (f == "visited") {
            int total = 0;
            if (args.empty()) total = c.state ? c.state->Visits(c.passage) : 0;
            for (const StoryValue& a : args) total += c.state ? c.state->Visits(a.Print()) : 0;
            return StoryValue::Number(total);
        }
        if (f == "passage") return StoryValue::Text(c.passage);
        if (f == "previous") {
            if (c.state && c.state->history.size() >= 2)
                return StoryValue::Text(c.state->history[c.state->history.size() - 2]);
            return StoryValue::Text("");
        }
        if (f == "turns")
            return StoryValue::Number(c.state ? static_cast<double>(c.state->history.size()) : 0);
    }
    throw ScriptUnsupported("the function " + f + "()");
}

}  // namespace

bool IsValueMacro(const std::string& name) {
    static const char* names[] = {"cond",       "nth",        "count", "uppercase", "lowercase",
                                  "upperfirst", "lowerfirst", "range", "round",     "floor",
                                  "ceil",       "abs",        "min",   "max",       "text"};
    for (const char* n : names)
        if (name == n) return true;
    return false;
}

std::vector<std::string> TextCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

StoryValue UnsetValue(ScriptFormat format) {
    return format == ScriptFormat::Harlowe ? StoryValue::Number(0) : StoryValue::Text("");
}

ExprNode ParseExpression(const std::string& text, ScriptFormat format) {
    Parser p(tokenize(text, format), format, text);
    if (p.AtEnd()) p.fail("an empty expression");
    ExprNode n = p.Expression();
    if (!p.AtEnd()) p.fail("'" + p.peek().text + "' after the expression");
    return n;
}

StoryValue Evaluate(const ExprNode& n, ExprContext& c) {
    if (c.budget) c.budget->Step();
    switch (n.type) {
        case ExprNode::Type::Literal:
            return n.value;
        case ExprNode::Type::Variable:
            return readVariable(n.name, c);
        case ExprNode::Type::Temp: {
            if (c.temps)
                if (auto it = c.temps->find(n.name); it != c.temps->end()) return it->second;
            return UnsetValue(c.format);
        }
        case ExprNode::Type::It:
            if (!c.it) throw ScriptUnsupported("'it' outside a (set:)");
            return *c.it;
        case ExprNode::Type::Visits:
            return StoryValue::Number(c.state ? std::max(1, c.state->Visits(c.passage)) : 1);
        case ExprNode::Type::List: {
            std::vector<StoryValue> items;
            for (const ExprNode& k : n.kids) items.push_back(Evaluate(k, c));
            return StoryValue::List(std::move(items));
        }
        case ExprNode::Type::Call:
            return call(n, c);
        case ExprNode::Type::Unary: {
            if (n.name == "def" || n.name == "ndef") {
                const ExprNode& k = n.kids[0];
                bool defined = true;
                if (k.type == ExprNode::Type::Variable)
                    defined = c.state && c.state->Get(k.name);
                else if (k.type == ExprNode::Type::Temp)
                    defined = c.temps && c.temps->count(k.name);
                return StoryValue::Bool(n.name == "def" ? defined : !defined);
            }
            StoryValue v = Evaluate(n.kids[0], c);
            if (n.name == "!") return StoryValue::Bool(!v.Truthy());
            if (n.name == "-") return StoryValue::Number(-toNumber(v));
            return StoryValue::Number(toNumber(v));
        }
        case ExprNode::Type::Binary: {
            const std::string& op = n.name;
            if (op == "and") {
                StoryValue a = Evaluate(n.kids[0], c);
                if (!a.Truthy())
                    return c.format == ScriptFormat::Harlowe ? StoryValue::Bool(false) : a;
                StoryValue b = Evaluate(n.kids[1], c);
                return c.format == ScriptFormat::Harlowe ? StoryValue::Bool(b.Truthy()) : b;
            }
            if (op == "or") {
                StoryValue a = Evaluate(n.kids[0], c);
                if (a.Truthy())
                    return c.format == ScriptFormat::Harlowe ? StoryValue::Bool(true) : a;
                StoryValue b = Evaluate(n.kids[1], c);
                return c.format == ScriptFormat::Harlowe ? StoryValue::Bool(b.Truthy()) : b;
            }
            StoryValue a = Evaluate(n.kids[0], c);
            StoryValue b = Evaluate(n.kids[1], c);
            if (op == "'s") return property(a, b);
            if (op == "[]") {
                const double at = toNumber(b);
                if (std::isnan(at) || at < 0 || at != std::floor(at))
                    throw ScriptUnsupported("the index " + b.Print());
                return property(a, StoryValue::Number(at + 1));
            }
            if (op == "===") return StoryValue::Bool(a == b);
            if (op == "!==") return StoryValue::Bool(!(a == b));
            if (op == "==") return StoryValue::Bool(looseEqual(a, b));
            if (op == "!=") return StoryValue::Bool(!looseEqual(a, b));
            if (op == "contains") return StoryValue::Bool(contains(a, b));
            if (op == "in") return StoryValue::Bool(contains(b, a));
            if (op == "<" || op == ">" || op == "<=" || op == ">=") {
                if (a.kind == StoryValue::Kind::Text && b.kind == StoryValue::Kind::Text) {
                    int cmp = a.text.compare(b.text);
                    return StoryValue::Bool(op == "<"    ? cmp < 0
                                            : op == ">"  ? cmp > 0
                                            : op == "<=" ? cmp <= 0
                                                         : cmp >= 0);
                }
                double x = toNumber(a), y = toNumber(b);
                return StoryValue::Bool(op == "<"    ? x < y
                                        : op == ">"  ? x > y
                                        : op == "<=" ? x <= y
                                                     : x >= y);
            }
            if (op == "+") {
                if (a.kind == StoryValue::Kind::List && b.kind == StoryValue::Kind::List) {
                    std::vector<StoryValue> items = a.list;
                    items.insert(items.end(), b.list.begin(), b.list.end());
                    if (c.budget) c.budget->Step(items.size());
                    return StoryValue::List(std::move(items));
                }
                if (a.kind == StoryValue::Kind::Text || b.kind == StoryValue::Kind::Text) {
                    std::string s = a.Print() + b.Print();
                    if (c.budget) c.budget->Step(s.size() / 64);
                    if (s.size() > 1'000'000)
                        throw ScriptBudgetExceeded("a text grew past a million bytes");
                    return StoryValue::Text(std::move(s));
                }
                return StoryValue::Number(toNumber(a) + toNumber(b));
            }
            double x = toNumber(a), y = toNumber(b);
            if (op == "-") return StoryValue::Number(x - y);
            if (op == "*") return StoryValue::Number(x * y);
            if (op == "/") return StoryValue::Number(x / y);
            if (op == "%") return StoryValue::Number(std::fmod(x, y));
            throw ScriptUnsupported("the operator " + op);
        }
    }
    return {};
}

void VariablesRead(const ExprNode& node, std::vector<std::string>& out) {
    if (node.type == ExprNode::Type::Variable) out.push_back(node.name);
    for (const ExprNode& k : node.kids) VariablesRead(k, out);
}

std::vector<Assignment> ParseAssignments(const std::string& text, ScriptFormat format, bool put) {
    // Each assignment is cut out at a top-level "," or ";", then read on its own.
    std::vector<std::string> pieces;
    {
        std::string cur;
        int depth = 0;
        char quote = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            char ch = text[i];
            if (quote) {
                cur += ch;
                if (ch == '\\' && i + 1 < text.size())
                    cur += text[++i];
                else if (ch == quote)
                    quote = 0;
                continue;
            }
            if ((ch == '"' || ch == '\'') &&
                !(ch == '\'' && i + 1 < text.size() && text[i + 1] == 's' && i > 0 &&
                  (identChar(text[i - 1]) || text[i - 1] == ')' || text[i - 1] == '"'))) {
                quote = ch;
            } else if (ch == '(' || ch == '[') {
                ++depth;
            } else if (ch == ')' || ch == ']') {
                --depth;
            } else if ((ch == ',' || ch == ';') && depth == 0) {
                pieces.push_back(cur);
                cur.clear();
                continue;
            }
            cur += ch;
        }
        pieces.push_back(cur);
    }
    std::vector<Assignment> out;
    for (const std::string& piece : pieces) {
        std::string p = piece;
        while (!p.empty() && (p.back() == ' ' || p.back() == '\n' || p.back() == '\t'))
            p.pop_back();
        std::size_t start = p.find_first_not_of(" \t\n");
        if (start == std::string::npos) continue;
        p = p.substr(start);
        Assignment a;
        if (put) {
            std::size_t into = p.rfind(" into ");
            if (into == std::string::npos)
                throw ScriptUnsupported("a (put:) without 'into' in '" + p + "'");
            a.op = "into";
            a.value = ParseExpression(p.substr(0, into), format);
            a.target = p.substr(into + 6);
            a.target.erase(0, a.target.find_first_not_of(' '));
            while (!a.target.empty() && a.target.back() == ' ') a.target.pop_back();
        } else {
            std::vector<Token> toks = tokenize(p, format);
            if (toks.empty() || (toks[0].kind != Tok::Var && toks[0].kind != Tok::Temp &&
                                 !(format == ScriptFormat::Chapbook && toks[0].kind == Tok::Ident)))
                throw ScriptUnsupported("an assignment to something not a variable in '" + p + "'");
            a.target = (toks[0].kind == Tok::Var    ? "$"
                        : toks[0].kind == Tok::Temp ? "_"
                                                    : "") +
                       toks[0].text;
            const Token& op = toks[1];
            if (op.kind == Tok::Ident && op.text == "to")
                a.op = "to";
            else if (op.kind == Tok::Symbol &&
                     (op.text == "=" || op.text == "+=" || op.text == "-=" || op.text == "*=" ||
                      op.text == "/=" || op.text == "++" || op.text == "--"))
                a.op = op.text;
            else
                throw ScriptUnsupported("an assignment without 'to' in '" + p + "'");
            if (format == ScriptFormat::Harlowe && a.op != "to")
                throw ScriptUnsupported("'" + a.op + "' in a (set:) in '" + p + "'");
            if (a.op == "++" || a.op == "--") {
                if (toks[2].kind != Tok::End)
                    throw ScriptUnsupported("'" + a.op + "' followed by more in '" + p + "'");
            } else {
                // The value is the text after the operator: find where it starts.
                const std::size_t after =
                    (toks[0].kind == Tok::Ident ? 0 : 1) + toks[0].text.size();
                std::size_t at = p.find(op.text, after);
                a.value = ParseExpression(p.substr(at + op.text.size()), format);
            }
        }
        if (a.target.size() < 2 || (a.target[0] != '$' && a.target[0] != '_')) {
            if (!(format == ScriptFormat::Chapbook && !a.target.empty()))
                throw ScriptUnsupported("an assignment to '" + a.target + "'");
        }
        for (std::size_t i = (a.target[0] == '$' || a.target[0] == '_') ? 1 : 0;
             i < a.target.size(); ++i)
            if (!identChar(a.target[i]))
                throw ScriptUnsupported("an assignment to '" + a.target + "'");
        out.push_back(std::move(a));
    }
    return out;
}

void Assign(const Assignment& a, ExprContext& c) {
    const bool temp = a.target[0] == '_' && c.format != ScriptFormat::Chapbook;
    const std::string name = (a.target[0] == '$' || temp) ? a.target.substr(1) : a.target;
    auto current = [&]() -> StoryValue {
        if (temp) {
            if (c.temps)
                if (auto it = c.temps->find(name); it != c.temps->end()) return it->second;
            return UnsetValue(c.format);
        }
        if (c.state)
            if (const StoryValue* v = c.state->Get(name)) return *v;
        return UnsetValue(c.format);
    };
    StoryValue old = current();
    StoryValue value;
    if (a.op == "++" || a.op == "--") {
        value = StoryValue::Number(toNumber(old) + (a.op == "++" ? 1 : -1));
    } else {
        const StoryValue* savedIt = c.it;
        c.it = &old;
        value = Evaluate(a.value, c);
        c.it = savedIt;
        if (a.op != "to" && a.op != "=" && a.op != "into") {
            ExprNode l, r;
            l.value = old;
            r.value = value;
            ExprNode b;
            b.type = ExprNode::Type::Binary;
            b.name = a.op.substr(0, 1);
            b.kids.push_back(std::move(l));
            b.kids.push_back(std::move(r));
            value = Evaluate(b, c);
        }
    }
    if (c.budget) c.budget->Step();
    if (temp) {
        if (c.temps) (*c.temps)[name] = std::move(value);
    } else if (c.state) {
        c.state->Set(name, std::move(value));
    }
}

}  // namespace sb
