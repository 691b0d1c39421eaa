// What check finds in the interface catalogues: the bundled ones are clean; a text that
// says a number without plural forms, a missing plural rule, a file the game cannot load,
// and a character's name left as the story documents spell it.
#include "localisation/catalogue_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/core/static_state.h"
#include "platform/storage/folder_resources.h"
#include "platform/storage/memory_resources.h"

using namespace sb;

namespace {

// Joins the findings into one text, a line for each, which the tests stream into their assertions
// so that a failure shows everything the check reported.
std::string all(const std::vector<CatalogueProblem>& problems) {
    std::string s;
    for (const CatalogueProblem& p : problems)
        s += p.catalogue + " '" + p.problem.passage + "': " + p.problem.message + "\n";
    return s;
}

// Catalogue and key must match exactly, the message only by a fragment, so a test survives
// rewording around the part it cares about. The negative checks pass a short fragment, "plural" or
// "names", so that more wordings of the unwanted complaint would match.
bool has(const std::vector<CatalogueProblem>& problems, const std::string& catalogue,
         const std::string& key, const std::string& fragment) {
    return std::any_of(problems.begin(), problems.end(), [&](const CatalogueProblem& p) {
        return p.catalogue == catalogue && p.problem.passage == key &&
               p.problem.message.find(fragment) != std::string::npos;
    });
}

TEST(CatalogueCheck, TheBundledCataloguesAreClean) {
    StaticState::ResetAll();
    FolderResources content(STAGEBOOK_CONTENT_DIR);
    std::vector<CatalogueProblem> problems = CheckCatalogues(content);
    EXPECT_TRUE(problems.empty()) << all(problems);
}

// One set of content holds different faults in several catalogues, next to texts that look similar
// but are in order. Each finding is looked up by catalogue and key, so one fault cannot stand in
// for another.
TEST(CatalogueCheck, FindsNumbersWithoutFormsAndNamesLeftBehind) {
    StaticState::ResetAll();
    MemoryResources content;
    // The rule has two forms: n = 1 gives form 0, any other number form 1. The blank line at the
    // end closes the header entry, so a catalogue's own entries can follow directly.
    const std::string header =
        "msgid \"\"\nmsgstr \"\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";
    // The name findings below rest on these sets: Polish turns Emma into Ema and Arabic into إيما,
    // while English and German keep Emma.
    content.AddText("scene/name_sets.json", R"({
      "defaultNames": {"Emma": "Emma", "Stephen": "Stephen", "Chris": "Chris", "Nick": "Nick", "Nataly": "Nataly", "Samantha": "Samantha", "Simon": "Simon", "Oliver": "Oliver"},
      "englishNames": {"Emma": "Emma", "Stephen": "Stephen", "Chris": "Chris", "Nick": "Nick", "Nataly": "Nataly", "Samantha": "Samantha", "Simon": "Simon", "Oliver": "Oliver"},
      "arabicNames": {"Emma": "إيما", "Stephen": "ستيفن", "Chris": "كريس", "Nick": "نيك", "Nataly": "ناتالي", "Samantha": "سامانثا", "Simon": "سايمون", "Oliver": "أوليفر"},
      "polishNames": {"Emma": "Ema", "Stephen": "Szczepan", "Chris": "Krzysztof", "Nick": "Mikołaj", "Nataly": "Natalia", "Samantha": "Samanta", "Simon": "Szymon", "Oliver": "Oliwer"},
      "germanNames": {"Emma": "Emma", "Stephen": "Stefan", "Chris": "Christian", "Nick": "Niklas", "Nataly": "Natalie", "Samantha": "Samantha", "Simon": "Simon", "Oliver": "Oliver"}
    })");
    // "Opens in 2 hours" has a word after its number and needs plural forms; in "Chapter 3" the
    // number comes last and only names the chapter. "room" may say Emma because the English set
    // does.
    content.AddText("Languages/local_en",
                    header +
                        "msgid \"wait\"\nmsgstr \"Opens in 2 hours\"\n\n"
                        "msgid \"chapter\"\nmsgstr \"Chapter 3\"\n\n"
                        "msgid \"gems\"\nmsgid_plural \"gems\"\nmsgstr[0] \"{0} gem\"\n"
                        "msgstr[1] \"{0} gems\"\n\n"
                        "msgid \"room\"\nmsgstr \"Emma's room\"\n\n");
    // "wait" has the two forms the header asks for, so it gives no plural finding, while "gems"
    // has {0} but a single text. "Emmy" is an inflected Emma, so a name has to be recognised by
    // its stem and not only as a whole word.
    content.AddText(
        "Languages/local_pl",
        header +
            "msgid \"wait\"\nmsgid_plural \"wait\"\nmsgstr[0] \"a\"\nmsgstr[1] \"b\"\n\n"
            "msgid \"chapter\"\nmsgstr \"Rozdział 3\"\n\n"
            "msgid \"gems\"\nmsgstr \"{0} klejnotów\"\n\n"
            "msgid \"room\"\nmsgstr \"Pokój Emmy\"\n\n");
    // German: Emma is Emma, and Natalie shares the stem of Nataly, so neither is a fault.
    content.AddText("Languages/local_de",
                    "msgid \"room\"\nmsgstr \"Emmas Zimmer, Natalies Stoffe\"\n\n");
    content.AddText("Languages/local_ar", header + "msgid \"room\"\nmsgstr \"غرفة Emma\"\n\n");
    // The same key twice makes the catalogue unloadable, so the finding is about the file and
    // carries no key.
    content.AddText("Languages/local_fr",
                    "msgid \"room\"\nmsgstr \"x\"\n\nmsgid \"room\"\nmsgstr \"y\"\n\n");
    std::vector<CatalogueProblem> p = CheckCatalogues(content);
    const std::string s = all(p);
    EXPECT_TRUE(has(p, "Languages/local_en", "wait", "says a number but has no plural forms")) << s;
    EXPECT_FALSE(has(p, "Languages/local_pl", "wait", "plural")) << s;
    EXPECT_FALSE(has(p, "Languages/local_en", "chapter", "plural")) << s;  // a number that names
    EXPECT_TRUE(has(p, "Languages/local_pl", "gems", "no plural forms")) << s;
    EXPECT_TRUE(has(p, "Languages/local_pl", "room", "\"Emmy\" names Emma, who is Ema")) << s;
    EXPECT_FALSE(has(p, "Languages/local_en", "room", "names")) << s;
    EXPECT_FALSE(has(p, "Languages/local_de", "room", "names")) << s;
    EXPECT_TRUE(has(p, "Languages/local_de", "", "no Plural-Forms header")) << s;
    EXPECT_TRUE(has(p, "Languages/local_ar", "room", "\"Emma\" names Emma, who is إيما")) << s;
    EXPECT_TRUE(has(p, "Languages/local_fr", "", "cannot load it")) << s;
    // No Italian catalogue was added above: a language without a file is reported, not passed
    // over.
    EXPECT_TRUE(has(p, "Languages/local_it", "", "missing")) << s;
}

// A number counts things when a word follows it: "2 saat" does, "Box 14" does not, and "+1" has
// nothing after it while "+100 gems" has. The Arabic case shows that the word need not be in Latin
// letters.
TEST(CatalogueCheck, WhatSaysACount) {
    const std::pair<const char*, bool> cases[] = {
        {"You need {0} more gems", true},
        {"Opens in 2 hours", true},
        {"+100 gems", true},
        {"2 saat", true},
        {"بعد 2 ساعة", true},
        {"Chapter 3", false},
        {"Day 1", false},
        {"+1", false},
        {"Box 14", false},
        {"No number", false},
    };
    for (const auto& [text, counts] : cases) EXPECT_EQ(SaysACount(text), counts) << text;
}

}  // namespace
