// The story formats' core on its own: what a passage shows and offers for a given story
// state, what it sets, and how it fails, in each of the three formats.
#include <gtest/gtest.h>

#include <map>

#include "story/story_script.h"

namespace sb {
namespace {

struct Played {
    std::string text;
    std::vector<std::string> links;  // "label->target"
    std::string goTo;
    std::vector<std::string> notes;
};

Played play(const std::string& source, ScriptFormat format, StoryState& state,
            const std::map<std::string, std::string>& others = {},
            std::multiset<int> revealed = {}) {
    ScriptOptions o;
    o.revealed = std::move(revealed);
    o.random01 = [] { return 0.0; };
    o.passageText = [&others](const std::string& name) -> const std::string* {
        auto it = others.find(name);
        return it == others.end() ? nullptr : &it->second;
    };
    state.Visit("Here");
    ScriptRun run = RunScript("Here", source, format, state, o);
    Played p{run.text, {}, run.goTo, run.notes};
    for (const ScriptLink& l : run.links) p.links.push_back(l.label + "->" + l.target);
    return p;
}

struct Case {
    const char* name;
    ScriptFormat format;
    const char* source;
    const char* text;
    std::vector<std::string> links;
};

class ScriptCases : public ::testing::TestWithParam<Case> {};

TEST_P(ScriptCases, ShowsWhatTheFormatShows) {
    const Case& c = GetParam();
    StoryState state;
    state.Set("gold", StoryValue::Number(3));
    state.Set("name", StoryValue::Text("Ada"));
    state.Set("key", StoryValue::Bool(true));
    Played p = play(c.source, c.format, state);
    EXPECT_EQ(p.text, c.text) << c.source;
    EXPECT_EQ(p.links, c.links) << c.source;
    EXPECT_TRUE(p.notes.empty()) << (p.notes.empty() ? "" : p.notes[0]);
}

const ScriptFormat H = ScriptFormat::Harlowe, S = ScriptFormat::SugarCube,
                   C = ScriptFormat::Chapbook;

INSTANTIATE_TEST_SUITE_P(
    Formats, ScriptCases,
    ::testing::Values(
        Case{"HarloweSetAndPrint",
             H,
             "(set: $animal to \"horse\")You ride a $animal.",
             "You ride a horse.",
             {}},
        Case{"HarloweIfElse", H, "(if: $gold > 2)[Rich](else:)[Poor]", "Rich", {}},
        // The marks the player keeps links and named hooks between are its own: a text that
        // carries them shows without them (a hook mark left open once made the passage play
        // forever, a link mark without a number ended the program).
        Case{"ControlMarksOfLinksAndHooksInTheTextAreDropped",
             H,
             "A\x03"
             "hidden\x04"
             " B\x01"
             "7\x02"
             "\x03\x01",
             "Ahidden B7",
             {}},
        Case{"HarloweElseIfChain",
             H,
             "(if: $gold is 1)[one](else-if: $gold is 3)[three](else:)[other]",
             "three",
             {}},
        Case{"HarloweUnless", H, "(unless: $key)[No key.]Door.", "Door.", {}},
        Case{"HarloweIsNotAndContains",
             H,
             "(if: $name is not \"Bob\" and $name contains \"d\")[yes]",
             "yes",
             {}},
        Case{"HarloweItAndPrint", H, "(set: $gold to it + 2)(print: $gold * 10)", "50", {}},
        Case{"HarlowePut", H, "(put: \"x\" into $name)$name", "x", {}},
        Case{"HarloweUnsetIsZero", H, "You have $none coins.", "You have 0 coins.", {}},
        Case{"HarloweMoneyIsNoVariable", H, "It costs $5.", "It costs $5.", {}},
        Case{"HarloweLinkGoto",
             H,
             "Go on.\n(link-goto: \"Leave\", \"Door\")",
             "Go on.",
             {"Leave->Door"}},
        Case{"HarloweConditionalLink",
             H,
             "Hall.\n(if: $key)[[[Open it->Vault]]]\n[[Back]]",
             "Hall.",
             {"Open it->Vault", "Back->Back"}},
        Case{"HarloweHiddenLink",
             H,
             "Hall.\n(if: not $key)[[[Open it->Vault]]]\n[[Back]]",
             "Hall.",
             {"Back->Back"}},
        Case{"HarloweLinkInProse",
             H,
             "You can [[run->Away]] now.",
             "You can run now.",
             {"run->Away"}},
        Case{"HarloweNamedHooks", H, "|a>[Seen] |b)[Hidden](show: ?b)", "Seen Hidden", {}},
        Case{"HarloweHiddenHookStays", H, "|b)[Hidden]Shown", "Shown", {}},
        Case{"HarloweStylingKeepsText",
             H,
             "(text-style: \"bold\")[Loud] ''bold'' //it//",
             "Loud bold it",
             {}},
        Case{"HarloweCommentAndTags", H, "<!-- note -->A<br>B <b>C</b>", "A\nB C", {}},
        Case{"HarloweEither", H, "(either: \"red\", \"blue\")", "red", {}},
        Case{"SugarCubeSetAndNaked",
             S,
             "<<set $animal to \"horse\">>A $animal, $gold.",
             "A horse, 3.",
             {}},
        Case{"SugarCubeIfElseif",
             S,
             "<<if $gold eq 1>>one<<elseif $gold gte 3>>many<<else>>none<</if>>",
             "many",
             {}},
        Case{"SugarCubeNestedIf",
             S,
             "<<if $key>>K<<if $gold lt 2>>low<<else>>high<</if>><</if>>",
             "Khigh",
             {}},
        Case{"SugarCubePrintForms", S, "<<print $gold + 1>> <<= $name>>", "4 Ada", {}},
        Case{"SugarCubeOperators", S, "<<set $gold += 2, $n to $gold * 2>><<= $n>>", "10", {}},
        Case{"SugarCubeUnsetNakedShowsName", S, "Hi $nobody.", "Hi $nobody.", {}},
        Case{"SugarCubeLinkMacro",
             S,
             "<<link \"Run\" \"Away\">><<set $ran to true>><</link>>",
             "",
             {"Run->Away"}},
        Case{"SugarCubeLinkMacroWithLinkMarkup",
             S,
             "Go: <<link [[Run|Away]]>><</link>>",
             "Go: Run",
             {"Run->Away"}},
        Case{"SugarCubeSetterLink", S, "[[Take it|Next][$key to true]]", "", {"Take it->Next"}},
        Case{"SugarCubeVisitedAndComment",
             S,
             "/* hidden */<<if visited() is 1>>first<</if>>",
             "first",
             {}},
        Case{"SugarCubeSilently", S, "<<silently>><<set $x to 1>>text<</silently>>$x", "1", {}},
        Case{"ChapbookVarsAndInsert",
             C,
             "animal: 'horse'\ngold: gold + 1\n--\nA {animal}, {gold}.",
             "A horse, 4.",
             {}},
        Case{"ChapbookConditionalVar", C, "t: 'car'\nt (gold > 2): 'plane'\n--\n{t}", "plane", {}},
        Case{"ChapbookIfElseContinue",
             C,
             "Door.\n[if key]\nOpen [[it->Vault]].\n[else]\nLocked.\n[continue]\n[[Back]]",
             "Door.\nOpen it.",
             {"it->Vault", "Back->Back"}},
        Case{"ChapbookUnless", C, "[unless key]\nNo key.\n[continue]\nEnd.", "End.", {}},
        Case{"ChapbookLinkInsert", C, "{link to: 'Vault', label: 'Go in'}", "", {"Go in->Vault"}},
        // Harlowe's possessive: a list's or a text's length and places, in a macro and in
        // prose; an apostrophe after a call opens no quoted text.
        Case{"HarlowePossessive",
             H,
             "(set: $bag to (a: \"lamp\", \"map\", \"rope\"))$bag's length: "
             "(print: $bag's 1st), (print: $bag's 2ndlast), (print: $bag's last), "
             "(print: (a: 4, 5)'s last), (print: \"Ada\"'s length), (print: $name's 1st). "
             "Ada's own.",
             "3: lamp, map, rope, 5, 3, A. Ada's own.",
             {}},
        Case{"HarloweCollapsedWhiteSpace",
             H,
             "{\n  (set: $g to 2)\n  You have\n    $g   coins\n}.",
             "You have 2 coins.",
             {}},
        Case{"HarloweValueMacros",
             H,
             "(print: (cond: $gold > 1, \"many\", \"few\")) (nth: 4, \"a\", \"b\", \"c\") "
             "(upperfirst: \"aDA BC\") (lowerfirst: \"ABC DEF\") (uppercase: \"\xC3\xA9\") "
             "(count: \"banana\", \"an\") (range: 1, 3) (round: 2.5) (min: 4, 2) (max: 4, 8)",
             "many a Ada BC abc DEF \xC3\x89 2 1,2,3 3 2 8",
             {}},
        Case{"HarloweReplaceAppendPrepend",
             H,
             "|t>[old] x cat, cat.(replace: ?t)[new](append: ?t)[!](prepend: ?t)[a ]"
             "(replace: \"cat\")[dog]",
             "a new! x dog, dog.",
             {}},
        Case{"HarloweHeadings", H, "# Title\n##Tight\nText", "Title\nTight\nText", {}},
        Case{"SugarCubeSwitch",
             S,
             "<<switch $gold>><<case 1>>one<<case 2 3>>few<<default>>many<</switch>> "
             "<<switch $name>><<case \"Bob\">>Bob<<default>>someone<</switch>>",
             "few someone",
             {}},
        Case{"SugarCubeHeadingsAndStyledSpans",
             S,
             "!Title\n@@color:red;Red@@ @@.big;Big@@ @@plain@@",
             "Title\nRed Big plain",
             {}},
        Case{"SugarCubeListsAndTexts",
             S,
             "<<set $bag to [\"lamp\", \"map\"]>>$bag.length, $bag[1], "
             "<<print $bag[$bag.length - 1]>><<if $bag.includes(\"map\")>>, map<</if>>; "
             "$name.length <<= $name[0]>> $name.",
             "2, map, map, map; 3 A Ada.",
             {}},
        Case{"SugarCubeFor",
             S,
             "<<set $bag to [\"lamp\", \"map\"]>><<for _i to 0; _i lt 3; _i++>>_i<</for>> "
             "<<for _n, _x range $bag>>_n:_x <</for>><<for _c range \"Ab\">>[_c]<</for>> "
             "<<set $k to 0>><<for $k lt 2>><<set $k++>>k$k<</for>>",
             "012 0:lamp 1:map [A][b] k1k2",
             {}},
        Case{"SugarCubeNakedVariablesInsideWords",
             S,
             "<<set _b to 2>>x$gold, a_b, snake_case, US$5",
             "x3, a2, snake_case, US$5",
             {}},
        Case{"SugarCubeLinkReplace",
             S,
             "<<linkreplace \"Open\">>It opens.<</linkreplace>>",
             "",
             {"Open->"}},
        Case{"ChapbookRevealLink", C, "{reveal link: 'Look', text: 'A key.'}", "", {"Look->"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoryScript, HarloweSetsStateThatLaterPassagesRead) {
    StoryState state;
    play("(set: $gift to \"rose\")(set: $count to 2)", H, state);
    Played p = play("(if: $gift is \"rose\")[She keeps the rose.]$count", H, state);
    EXPECT_EQ(p.text, "She keeps the rose.2");
    EXPECT_EQ(state.Get("count")->number, 2);
}

TEST(StoryScript, MovesAtOnceStopTheRestOfThePassage) {
    StoryState state;
    Played h = play("Before(go-to: \"Next\")After", H, state);
    EXPECT_EQ(h.goTo, "Next");
    EXPECT_EQ(h.text, "Before");
    Played s = play("<<if $x is undefined>>a<</if>><<goto [[Far]]>>b", S, state);
    EXPECT_EQ(s.goTo, "Far");
}

TEST(StoryScript, HarloweLinkHookOpensWhenChosen) {
    StoryState state;
    Played closed = play("Knock. (link: \"Open\")[(set: $open to true)Inside.]", H, state);
    ASSERT_EQ(closed.links, std::vector<std::string>{"Open->"});
    EXPECT_EQ(state.Get("open"), nullptr);
    StoryState again;
    Played open = play("Knock. (link: \"Open\")[(set: $open to true)Inside.]", H, again, {}, {0});
    EXPECT_EQ(open.text, "Knock. Inside.");
    EXPECT_TRUE(again.Get("open")->flag);
}

// As the format's build shows it: the link stays, and each press adds the hook again and
// runs what it sets again.
TEST(StoryScript, HarloweLinkRepeatAddsItsHookAtEveryPress) {
    const char* source = "(set: $rings to 0)(link-repeat: \"Ring\")[ ding(set: $rings to it + 1)]";
    for (int presses : {0, 1, 3}) {
        StoryState state;
        std::multiset<int> revealed;
        for (int k = 0; k < presses; ++k) revealed.insert(0);
        Played p = play(source, H, state, {}, revealed);
        // Before the first press the line holds its link alone, which is an option.
        std::string expected = presses ? "Ring" : "";
        for (int k = 0; k < presses; ++k) expected += " ding";
        EXPECT_EQ(p.text, expected);
        EXPECT_EQ(p.links, std::vector<std::string>{"Ring->"});
        EXPECT_EQ(state.Get("rings")->number, presses);
    }
}

TEST(StoryScript, ASugarCubeLoopThatNeverEndsStopsAtTheBudget) {
    StoryState state;
    Played p = play("<<for true>>again <</for>>[[On]]", S, state);
    ASSERT_FALSE(p.notes.empty());
    EXPECT_NE(p.notes.back().find("stopped after"), std::string::npos) << p.notes.back();
}

TEST(StoryScript, DisplayAndIncludeShowAnotherPassage) {
    StoryState state;
    std::map<std::string, std::string> others{{"Inv", "(print: $gold) gold"}};
    state.Set("gold", StoryValue::Number(7));
    EXPECT_EQ(play("You have (display: \"Inv\").", H, state, others).text, "You have 7 gold.");
    std::map<std::string, std::string> sc{{"Inv", "<<= $gold>> gold"}};
    EXPECT_EQ(play("You have <<include \"Inv\">>.", S, state, sc).text, "You have 7 gold.");
}

TEST(StoryScript, RunawayPassagesStopAtTheBudgetWithAMessage) {
    StoryState state;
    std::map<std::string, std::string> self{{"Loop", "x(display: \"Loop\")"}};
    Played p = play("(display: \"Loop\")", H, state, self);
    ASSERT_FALSE(p.notes.empty());
    EXPECT_NE(p.notes.back().find("passage 'Here'"), std::string::npos) << p.notes.back();

    std::string deep;
    for (int i = 0; i < 500; ++i) deep += "(if: true)[";
    deep += "core";
    for (int i = 0; i < 500; ++i) deep += "]";
    Played d = play(deep, H, state);
    ASSERT_FALSE(d.notes.empty());

    std::string parens(5000, '(');
    Played e = play("(print: " + parens + "1" + std::string(5000, ')') + ")", H, state);
    ASSERT_FALSE(e.notes.empty());

    std::map<std::string, std::string> sc{{"Loop", "<<include \"Loop\">>"}};
    Played s = play("<<include \"Loop\">>after", S, state, sc);
    ASSERT_FALSE(s.notes.empty());
}

TEST(StoryScript, APlaceBeyondAListIsNamedAndTheRestOfThePassageShows) {
    StoryState state;
    Played p = play("(set: $bag to (a: 1))(print: $bag's 3rd) [[On]]", H, state);
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("the place 3"), std::string::npos) << p.notes[0];
    EXPECT_EQ(p.links, std::vector<std::string>{"On->On"});
}

TEST(StoryScript, WhatIsNotBuiltIsShownToNobodyAndNamedOnce) {
    StoryState state;
    Played p = play("A(dropdown: bind $x, \"a\")B(dropdown: bind $y, \"b\")[hidden]C", H, state);
    EXPECT_EQ(p.text, "ABC");
    ASSERT_EQ(p.notes.size(), 1u);
    EXPECT_NE(p.notes[0].find("(dropdown:)"), std::string::npos);
    Played s = play("<<audio \"x\" play>>Text<<set $a.b to 1>>", S, state);
    EXPECT_EQ(s.text, "Text");
    EXPECT_EQ(s.notes.size(), 2u);
}

TEST(StoryScript, OutlineMarksWhatStandsBehindAConditionAndMovesAsLinks) {
    ScriptRun h = OutlineScript("P", "(if: $key)[[[Open->Vault]]](go-to: \"Hall\")[[Never]]", H);
    ASSERT_EQ(h.links.size(), 2u);
    EXPECT_TRUE(h.links[0].conditional);
    EXPECT_EQ(h.links[1].target, "Hall");
    EXPECT_FALSE(h.links[1].conditional);
    EXPECT_TRUE(h.links[1].byMacro);
    EXPECT_EQ(h.variablesRead, std::vector<std::string>{"key"});

    ScriptRun s = OutlineScript(
        "P", "<<set $met to 1>><<if $met>><<link \"Go\">><<goto \"Far\">><</link>><</if>>", S);
    ASSERT_EQ(s.links.size(), 2u);  // the move inside the link body, then the link
    EXPECT_EQ(s.links[0].target, "Far");
    EXPECT_TRUE(s.links[0].conditional);
    EXPECT_EQ(s.variablesSet, std::vector<std::string>{"met"});
}

TEST(StoryScript, FormatsAreToldFromTheirNamesAndTheirMarkup) {
    EXPECT_EQ(ScriptFormatNamed("Harlowe"), H);
    EXPECT_EQ(ScriptFormatNamed("sugarcube-2"), S);
    EXPECT_EQ(ScriptFormatNamed("Chapbook"), C);
    EXPECT_EQ(ScriptFormatNamed("Twison"), ScriptFormat::None);
    EXPECT_EQ(DetectScriptFormat({"(set: $a to 1)", "plain"}), H);
    EXPECT_EQ(DetectScriptFormat({"<<set $a to 1>>"}), S);
    EXPECT_EQ(DetectScriptFormat({"a: 1\n--\n{a}"}), C);
    EXPECT_EQ(DetectScriptFormat({"Emma: (smile) Hi!\n\n[[Go]]", "Time: noon"}),
              ScriptFormat::None);
}

TEST(StoryScript, SpeakerAndEmotionRules) {
    for (const char* yes : {"Emma", "Narrator", "Old Man Jenkins", "Mr. Lee"})
        EXPECT_TRUE(IsSpeakerName(yes)) << yes;
    for (const char* no : {"(set", "It was a dark and stormy night", "$name", "<b>Emma</b>", ""})
        EXPECT_FALSE(IsSpeakerName(no)) << no;
    for (const char* yes : {"smile", " excited ", "Absent-minded", ""})
        EXPECT_TRUE(IsEmotionWord(yes)) << yes;
    for (const char* no : {"set: $a to 1", "very happy", "if: $x"})
        EXPECT_FALSE(IsEmotionWord(no)) << no;
    // A played passage's emotion opens its body; parentheses later in the prose stay.
    struct Line {
        const char* text;
        const char* speaker;
        const char* emotion;
        const char* body;
    } lines[] = {
        {"Emma: (smile) Hi (really).", "Emma", "HAPPY", "Hi (really)."},
        {"(sad) Rain again.", "", "SAD", "Rain again."},
        {"It was a long day (really).", "", "NORMAL", "It was a long day (really)."},
        {"s.list.concat(s.chest) stays", "", "NORMAL", "s.list.concat(s.chest) stays"},
    };
    for (const Line& l : lines) {
        SpeakerLine got = SplitSpeakerLine(l.text);
        EXPECT_EQ(got.speaker, l.speaker) << l.text;
        EXPECT_EQ(got.emotion, l.emotion) << l.text;
        EXPECT_EQ(got.body, l.body) << l.text;
    }
}

TEST(StoryState, SavedTextRoundTripsAndDamageIsRefused) {
    StoryState s;
    s.Set("n", StoryValue::Number(0.1 + 0.2));
    s.Set("t", StoryValue::Text("line\n\"quoted\""));
    s.Set("b", StoryValue::Bool(false));
    s.Set("l", StoryValue::List({StoryValue::Number(1), StoryValue::Text("x")}));
    s.Visit("Start");
    s.Visit("Start");
    std::string error;
    auto back = StoryState::FromText(s.ToText(), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, s);
    EXPECT_EQ(back->Visits("Start"), 2);
    for (const char* bad :
         {"{", "[]", "{\"variables\": {\"a\": 3}}", "{\"variables\": {\"a\": \"q:1\"}}",
          "{\"visits\": {\"a\": -1}}", "{\"history\": [1]}"}) {
        error.clear();
        EXPECT_FALSE(StoryState::FromText(bad, error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(StoryState::FromText("", error)->Empty());
}

}  // namespace
}  // namespace sb
