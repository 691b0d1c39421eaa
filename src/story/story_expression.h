// Expressions of the story formats: numbers, text, true/false, variables, comparisons,
// and/or/not, + - * / %, and each format's own words ("is", "is not", "contains", "is in"
// in one; "eq", "neq", "gt", "def" in another; plain operators in the third), with the
// few functions stories use most (either, random, visits, history). Parsing gives a tree
// that can be checked without running it; evaluating it counts every step against a
// budget shared by the whole passage, so no expression runs away.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "story/story_state.h"

namespace sb {

enum class ScriptFormat { None, Harlowe, SugarCube, Chapbook };

// What the formats read but this player does not: the construct, quoted.
struct ScriptUnsupported : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The step budget ran out, or the nesting went too deep.
struct ScriptBudgetExceeded : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct ExprNode {
    enum class Type { Literal, Variable, Temp, It, Visits, Unary, Binary, Call, List };
    Type type = Type::Literal;
    StoryValue value;  // a literal
    std::string name;  // a variable (without sigil), an operator or a function
    std::vector<ExprNode> kids;
};

// The budget of one passage's run, shared by everything it evaluates.
struct ScriptBudget {
    std::size_t steps = 0;
    std::size_t limit = 200'000;
    void Step(std::size_t n = 1) {
        steps += n;
        if (steps > limit)
            throw ScriptBudgetExceeded("stopped after " + std::to_string(limit) + " steps");
    }
};

// What an expression can see while it runs.
struct ExprContext {
    ScriptFormat format = ScriptFormat::None;
    StoryState* state = nullptr;
    std::map<std::string, StoryValue>* temps = nullptr;  // _name, this passage only
    const StoryValue* it = nullptr;                      // Harlowe's "it" in a (set:)
    std::string passage;                                 // the passage being shown
    ScriptBudget* budget = nullptr;
    std::function<double()> random01;  // uniform in [0, 1)
    // Names of variables read that were never set, for the author.
    std::vector<std::string>* unsetReads = nullptr;
};

// Parses a whole expression; throws ScriptUnsupported for what is not built.
ExprNode ParseExpression(const std::string& text, ScriptFormat format);
StoryValue Evaluate(const ExprNode& node, ExprContext& context);
// The variables an expression reads, by name (temporaries excluded).
void VariablesRead(const ExprNode& node, std::vector<std::string>& out);

// One assignment of a set: the variable ("$x", "_x" or a bare name), the operator ("to",
// "=", "+=", "-=", "*=", "/=", "++", "--", "into") and the value.
struct Assignment {
    std::string target;
    std::string op;
    ExprNode value;
};
// "$x to 1, $y to it + 2" (Harlowe (set:)), "$x += 1; $y to 'a'" (SugarCube <<set>> and
// link setters), "1 into $x" (Harlowe (put:)).
std::vector<Assignment> ParseAssignments(const std::string& text, ScriptFormat format,
                                         bool put = false);
void Assign(const Assignment& a, ExprContext& context);

// The value a variable never set reads as in each format: 0 in Harlowe, else "".
StoryValue UnsetValue(ScriptFormat format);
// The characters of a text, each whole (a UTF-8 sequence is one character).
std::vector<std::string> TextCharacters(const std::string& text);
// True for a Harlowe macro that gives a value to print ("(cond:)", "(nth:)", "(uppercase:)",
// "(round:)"...), by its name without dashes.
bool IsValueMacro(const std::string& name);

}  // namespace sb
