#include "platform/text/plural_forms.h"

#include <cctype>
#include <cstdlib>
#include <vector>

namespace sb {

// A node of the expression: the number n, a constant, or an operator on one to three
// operands.
struct PluralForms::Node {
    enum class Op { N, Const, Not, Mul, Div, Mod, Add, Sub, Lt, Gt, Le, Ge, Eq, Ne, And, Or, If };
    Op op = Op::Const;
    unsigned long value = 0;
    std::shared_ptr<const Node> a, b, c;
};

namespace {

using Node = PluralForms::Node;
using Op = Node::Op;
using NodePtr = std::shared_ptr<const Node>;

NodePtr make(Op op, NodePtr a = {}, NodePtr b = {}, NodePtr c = {}) {
    auto n = std::make_shared<Node>();
    n->op = op;
    n->a = std::move(a);
    n->b = std::move(b);
    n->c = std::move(c);
    return n;
}

unsigned long eval(const Node& n, unsigned long x) {
    switch (n.op) {
        case Op::N:
            return x;
        case Op::Const:
            return n.value;
        case Op::Not:
            return !eval(*n.a, x);
        case Op::And:
            return eval(*n.a, x) && eval(*n.b, x);
        case Op::Or:
            return eval(*n.a, x) || eval(*n.b, x);
        case Op::If:
            return eval(*n.a, x) ? eval(*n.b, x) : eval(*n.c, x);
        default:
            break;
    }
    const unsigned long l = eval(*n.a, x), r = eval(*n.b, x);
    switch (n.op) {
        case Op::Mul:
            return l * r;
        case Op::Div:
            return r == 0 ? 0 : l / r;
        case Op::Mod:
            return r == 0 ? 0 : l % r;
        case Op::Add:
            return l + r;
        case Op::Sub:
            return l - r;
        case Op::Lt:
            return l < r;
        case Op::Gt:
            return l > r;
        case Op::Le:
            return l <= r;
        case Op::Ge:
            return l >= r;
        case Op::Eq:
            return l == r;
        case Op::Ne:
            return l != r;
        default:
            return 0;
    }
}

// Recursive descent over gettext's grammar, loosest binding first: ?: (to the right),
// ||, &&, == !=, < > <= >=, + -, * / %, !, then n, a number or a parenthesis.
class Parser {
  public:
    explicit Parser(std::string_view s) : s_(s) {}

    NodePtr parse(std::string& error) {
        NodePtr e = ternary();
        skip();
        if (e && pos_ != s_.size()) fail("unexpected \"" + std::string(s_.substr(pos_, 1)) + "\"");
        if (!error_.empty()) {
            error = error_;
            return nullptr;
        }
        return e;
    }

  private:
    std::string_view s_;
    std::size_t pos_ = 0;
    std::string error_;
    int depth_ = 0;

    void fail(const std::string& why) {
        if (error_.empty()) error_ = why + " at position " + std::to_string(pos_ + 1);
    }
    void skip() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    bool eat(std::string_view token) {
        skip();
        if (s_.substr(pos_, token.size()) != token) return false;
        // "<" is not the start of "<=", "!" not of "!=", "=" alone is no operator.
        if (token.size() == 1 && (token == "<" || token == ">" || token == "!") &&
            pos_ + 1 < s_.size() && s_[pos_ + 1] == '=')
            return false;
        pos_ += token.size();
        return true;
    }

    NodePtr ternary() {
        if (++depth_ > 200) {
            fail("the expression nests too deeply");
            return nullptr;
        }
        NodePtr cond = binary(0);
        if (cond && eat("?")) {
            NodePtr yes = ternary();
            if (!eat(":")) {
                fail("\"?\" without its \":\"");
                --depth_;
                return nullptr;
            }
            NodePtr no = ternary();
            cond = yes && no ? make(Op::If, cond, yes, no) : nullptr;
        }
        --depth_;
        return cond;
    }

    struct Level {
        std::vector<std::pair<std::string_view, Op>> ops;
    };
    static const std::vector<Level>& levels() {
        static const std::vector<Level> table = {
            {{{"||", Op::Or}}},
            {{{"&&", Op::And}}},
            {{{"==", Op::Eq}, {"!=", Op::Ne}}},
            {{{"<=", Op::Le}, {">=", Op::Ge}, {"<", Op::Lt}, {">", Op::Gt}}},
            {{{"+", Op::Add}, {"-", Op::Sub}}},
            {{{"*", Op::Mul}, {"/", Op::Div}, {"%", Op::Mod}}},
        };
        return table;
    }

    NodePtr binary(std::size_t level) {
        if (level == levels().size()) return unary();
        NodePtr left = binary(level + 1);
        while (left) {
            const Op* found = nullptr;
            for (const auto& [token, op] : levels()[level].ops)
                if (eat(token)) {
                    found = &op;
                    break;
                }
            if (!found) break;
            NodePtr right = binary(level + 1);
            left = right ? make(*found, left, right) : nullptr;
        }
        return left;
    }

    NodePtr unary() {
        if (eat("!")) {
            if (++depth_ > 200) {
                fail("the expression nests too deeply");
                return nullptr;
            }
            NodePtr a = unary();
            --depth_;
            return a ? make(Op::Not, a) : nullptr;
        }
        skip();
        if (eat("(")) {
            NodePtr e = ternary();
            if (!eat(")")) {
                fail("\"(\" without its \")\"");
                return nullptr;
            }
            return e;
        }
        if (pos_ < s_.size() && s_[pos_] == 'n') {
            ++pos_;
            return make(Op::N);
        }
        if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
            auto n = std::make_shared<Node>();
            n->op = Op::Const;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_])))
                n->value = n->value * 10 + static_cast<unsigned long>(s_[pos_++] - '0');
            return n;
        }
        fail(pos_ < s_.size() ? "unexpected \"" + std::string(s_.substr(pos_, 1)) + "\""
                              : "the expression ends too early");
        return nullptr;
    }
};

// The text after "name=" up to the next ";" (or the end), trimmed.
std::optional<std::string_view> field(std::string_view header, std::string_view name) {
    for (std::size_t at = header.find(name); at != std::string_view::npos;
         at = header.find(name, at + 1)) {
        if (at > 0 &&
            (std::isalnum(static_cast<unsigned char>(header[at - 1])) || header[at - 1] == '_'))
            continue;
        std::size_t p = at + name.size();
        while (p < header.size() && header[p] == ' ') ++p;
        if (p >= header.size() || header[p] != '=') continue;
        ++p;
        std::size_t end = header.find(';', p);
        std::string_view v = header.substr(p, end == std::string_view::npos ? end : end - p);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.front())))
            v.remove_prefix(1);
        while (!v.empty() && std::isspace(static_cast<unsigned char>(v.back()))) v.remove_suffix(1);
        return v;
    }
    return std::nullopt;
}

}  // namespace

PluralForms::PluralForms() {
    Parser p("n != 1");
    std::string error;
    expr_ = p.parse(error);
}

std::optional<PluralForms> PluralForms::Parse(std::string_view header, std::string& error) {
    auto count = field(header, "nplurals");
    auto rule = field(header, "plural");
    if (!count || count->empty()) {
        error = "no nplurals=N";
        return std::nullopt;
    }
    if (!rule || rule->empty()) {
        error = "no plural=EXPRESSION";
        return std::nullopt;
    }
    int n = 0;
    for (char ch : *count) {
        if (!std::isdigit(static_cast<unsigned char>(ch)) || n > 100) {
            error = "nplurals is not a small whole number";
            return std::nullopt;
        }
        n = n * 10 + (ch - '0');
    }
    if (n < 1) {
        error = "nplurals must be at least 1";
        return std::nullopt;
    }
    Parser parser(*rule);
    std::string why;
    NodePtr expr = parser.parse(why);
    if (!expr) {
        error = "the plural expression does not parse: " + why;
        return std::nullopt;
    }
    PluralForms forms;
    forms.count_ = n;
    forms.expr_ = std::move(expr);
    return forms;
}

int PluralForms::FormFor(unsigned long n) const {
    const unsigned long form = expr_ ? eval(*expr_, n) : 0;
    return form < static_cast<unsigned long>(count_) ? static_cast<int>(form) : 0;
}

}  // namespace sb
