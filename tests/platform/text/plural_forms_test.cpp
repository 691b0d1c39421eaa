// The plural rule of a catalogue: the expressions translators' tools write for the ten
// languages, the numbers where the forms change, and headers gettext would refuse.
#include "platform/text/plural_forms.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sb;

namespace {

// One row of the rule table: a header to parse, the form count it must report, and the numbers to
// try against it.
struct RuleCase {
    const char* name;
    const char* header;
    int count;
    // The numbers sit on both sides of each point where the form changes, and on exceptions such
    // as 11 to 14, so a wrong comparison shows up as a wrong form.
    std::vector<std::pair<unsigned long, int>> forms;  // number, form
};

TEST(PluralForms, RulesOfTheLanguagesPickTheirForms) {
    // Russian 111 ends in 1, but 111%100 is 11, so the first test fails; its last digit is not 2
    // to 4 either, which leaves form 2. In the division by zero row, n/0 counts as 0 and picks the
    // right-hand branch, where n%0 is 0 too, so the result is 0 + 1 = form 1.
    const RuleCase cases[] = {
        {"english", "nplurals=2; plural=(n != 1);", 2, {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},
        {"french", "nplurals=2; plural=(n > 1);", 2, {{0, 0}, {1, 0}, {2, 1}, {100, 1}}},
        {"russian",
         "nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || "
         "n%100>=20) ? 1 : 2);",
         3,
         {{0, 2},
          {1, 0},
          {2, 1},
          {4, 1},
          {5, 2},
          {11, 2},
          {12, 2},
          {14, 2},
          {21, 0},
          {22, 1},
          {25, 2},
          {100, 2},
          {101, 0},
          {111, 2}}},
        {"polish",
         "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         3,
         {{0, 2}, {1, 0}, {2, 1}, {5, 2}, {12, 2}, {21, 2}, {22, 1}, {101, 2}, {104, 1}}},
        {"arabic",
         "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : "
         "n%100>=11 ? 4 : 5);",
         6,
         {{0, 0},
          {1, 1},
          {2, 2},
          {3, 3},
          {10, 3},
          {11, 4},
          {99, 4},
          {100, 5},
          {102, 5},
          {103, 3},
          {111, 4}}},
        {"one form, no parentheses", " nplurals = 1 ; plural = 0 ; ", 1, {{0, 0}, {7, 0}}},
        // A form out of range is form 0, as gettext has it; so is a division by zero.
        {"out of range", "nplurals=2; plural=n+5;", 2, {{0, 0}, {1, 0}}},
        {"division by zero", "nplurals=2; plural=n/0 ? 0 : (n%0) + 1;", 2, {{3, 1}}},
        {"negation and comparisons",
         "nplurals=2; plural=!(n>=2) && n<=1 ? 0 : 1;",
         2,
         {{0, 0}, {1, 0}, {2, 1}}},
    };
    for (const RuleCase& c : cases) {
        std::string error;
        auto rule = PluralForms::Parse(c.header, error);
        // The assertion ends the whole test on a failed parse, because the lines below dereference
        // the rule.
        ASSERT_TRUE(rule) << c.name << ": " << error;
        EXPECT_EQ(rule->count(), c.count) << c.name;
        for (auto [n, form] : c.forms) EXPECT_EQ(rule->FormFor(n), form) << c.name << " n=" << n;
    }
}

// A rule built without a header must give the same forms as the English row above.
TEST(PluralForms, TheDefaultRuleIsOneAgainstTheRest) {
    PluralForms rule;
    EXPECT_EQ(rule.count(), 2);
    EXPECT_EQ(rule.FormFor(1), 0);
    EXPECT_EQ(rule.FormFor(0), 1);
    EXPECT_EQ(rule.FormFor(5), 1);
}

TEST(PluralForms, RefusesWhatGettextCannotRead) {
    // Each header breaks one thing: a missing, zero or non-numeric count, a missing expression, an
    // unclosed bracket, a conditional without its colon, or a token the grammar lacks, such as a
    // single = or a unary minus.
    const char* bad[] = {
        "",
        "plural=(n != 1);",
        "nplurals=0; plural=0;",
        "nplurals=two; plural=(n != 1);",
        "nplurals=2;",
        "nplurals=2; plural=(n != 1;",
        "nplurals=2; plural=n ? 1;",
        "nplurals=2; plural=n = 1;",
        "nplurals=2; plural=x;",
        "nplurals=2; plural=n 1;",
        "nplurals=2; plural=-n;",
    };
    for (const char* header : bad) {
        // The string is new on each pass, so a message left by an earlier header cannot satisfy
        // this check.
        std::string error;
        EXPECT_FALSE(PluralForms::Parse(header, error)) << header;
        EXPECT_FALSE(error.empty()) << header;
    }
    // A deeply nested expression is refused, not a stack overflow.
    std::string deep =
        "nplurals=2; plural=" + std::string(100000, '(') + "n" + std::string(100000, ')') + ";";
    std::string error;
    EXPECT_FALSE(PluralForms::Parse(deep, error));
    // Repeated negation nests without any brackets, so a depth limit that counted only brackets
    // would miss it.
    std::string nots = "nplurals=2; plural=" + std::string(100000, '!') + "n;";
    EXPECT_FALSE(PluralForms::Parse(nots, error));
}

}  // namespace
