// stagebook map and stagebook explore, run as an author runs them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/text/json_reader.h"
#include "support/command_run.h"
#include "support/scratch_folder.h"

namespace {

using sb::testing::CommandRun;

CommandRun run(const std::string& args) { return sb::testing::RunStagebook(args); }

const std::string kFixtures = std::string(STAGEBOOK_TEST_DIR) + "/story/fixtures";

// Standard output alone, for output that is parsed.
std::string stdoutOf(const std::string& args, int& code) {
    std::string cmd = std::string("'") + STAGEBOOK_BINARY + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) out += buf.data();
    int status = pclose(p);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(MapCommand, DrawsOneChapterOrEveryChapterOfTheBundledStory) {
    sb::testing::ScratchFolder out;
    CommandRun one = run("map --chapter 1 --out '" + out.str() + "/one.png'");
    ASSERT_EQ(one.code, 0) << one.output;
    EXPECT_NE(one.output.find("wrote " + out.str() + "/one.png"), std::string::npos) << one.output;
    EXPECT_GT(std::filesystem::file_size(out.path() / "one.png"), 10000u);

    CommandRun all = run("map --lang ar --chapter all --out '" + out.str() + "/maps/ar.svg'");
    ASSERT_EQ(all.code, 0) << all.output;
    for (int n = 1; n <= 14; ++n)
        EXPECT_TRUE(std::filesystem::exists(out.path() / "maps" / ("ar-" + std::to_string(n) + ".svg"))) << n;
}

TEST(MapCommand, ADocumentWithErrorsIsStillDrawnAndTheErrorsAreSaid) {
    sb::testing::ScratchFolder out;
    CommandRun r = run("map --data '" + kFixtures + "' --chapter 2 --out '" + out.str() + "/broken.svg'");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("CHAPTER2.txt: error: passage 'Crowd': has 4 links"), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(out.path() / "broken.svg"));
}

TEST(MapCommand, BadArgumentsAreRefusedWithTheReason) {
    struct Case {
        const char* args;
        int code;
        const char* fragment;
    } cases[] = {
        {"map --out m.svg", 2, "--chapter is required"},
        {"map --chapter 1", 2, "--out is required"},
        {"map --chapter 1 --out m.pdf", 2, ".svg or .png"},
        {"map --chapter 15 --out m.svg", 2, "from 1 to 14 or all"},
        {"map --chapter one --out m.svg", 2, "from 1 to 14 or all"},
        {"map --lang xx --chapter 1 --out m.svg", 2, "'xx' is not a story language"},
        {"map --data /nonexistent --chapter 1 --out m.svg", 1, "no story document"},
        {"map --chapter 1 --out /proc/m.svg", 1, "could not write /proc/m.svg"},
        {"map --chapter 1 --out /proc/none/m.svg", 1, "could not make the folder /proc/none"},
        {"explore --chapter 1", 2, "unknown option --chapter"},
        {"explore --data /nonexistent", 1, "no story document"},
    };
    for (const Case& c : cases) {
        CommandRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
    }
}

TEST(ExploreCommand, ReportsEachChapterAndTheStoryEconomy) {
    CommandRun r = run("explore");
    ASSERT_EQ(r.code, 0) << r.output;
    for (const char* expected :
         {"enChapter1 \"Welcome to Boston\"\n", "  79 passages, 79 reachable, 4 choices, 1 paid option,",
          "  36 routes, from 62 to 66 passages\n", "story (en, 14 chapters)\n",
          "a fresh install has 5 gems; finishing every chapter once adds 14: 19",
          "13 waits of 2 h before chapters open: 26 h\n",
          "the daily reward, collected on 2 days of those hours, adds 2: 21 earned",
          "opening 13 chapters early at 3 costs 39"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
}

TEST(ExploreCommand, SaysWhenAChapterHasLoopsAndWhenNoRouteEnds) {
    sb::testing::ScratchFolder data;
    data.Write("en/CHAPTER1.txt", R"(:: Start
Emma: Again?

[[Once more|Start]]
[[Done|CHAPTEREND]]

:: CHAPTEREND
Narrator: The end.
)");
    data.Write("en/CHAPTER2.txt", R"(:: Start
Narrator: Round.

[[Round]]

:: Round
Narrator: And round.

[[Start]]

:: CHAPTEREND
Narrator: Never.
)");
    CommandRun r = run("explore --data '" + data.str() + "'");
    EXPECT_EQ(r.code, 1) << "chapter 2 cannot end: " << r.output;
    for (const char* expected : {"  1 loop-free route (the chapter has loops), of 2 passages\n",
                                 "  no route from the start reaches an end (the chapter has loops)\n",
                                 "CHAPTER2.txt: error: passage 'Start': from here the chapter can never reach its end",
                                 "  1 wait of 2 h before chapters open: 2 h\n"})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;

    int code = 0;
    sb::JsonDocument doc = sb::JsonDocument::Parse(stdoutOf("explore --json --data '" + data.str() + "'", code));
    ASSERT_TRUE(doc.ok());
    sb::JsonValue looped = doc.Root()["chapters"].At(0), stuck = doc.Root()["chapters"].At(1);
    EXPECT_TRUE(looped["loops"].Bool());
    EXPECT_EQ(looped["routes"].Int(), 1);
    EXPECT_EQ(stuck["routes"].Int(), 0);
    EXPECT_EQ(stuck["reachable"].Int(), 2);
    EXPECT_EQ(stuck["shortestRoute"].Text(), "null");
    EXPECT_EQ(stuck["readingSeconds"]["min"].Text(), "null");
}

TEST(ExploreCommand, JsonHasTheDocumentedShape) {
    int code = 0;
    std::string json = stdoutOf("explore --json --data '" + kFixtures + "'", code);
    EXPECT_EQ(code, 1) << "the fixture's chapter 2 has errors";
    sb::JsonDocument doc = sb::JsonDocument::Parse(json);
    ASSERT_TRUE(doc.ok()) << json;
    sb::JsonValue root = doc.Root();
    ASSERT_EQ(root["chapters"].Count(), 2u);
    sb::JsonValue first = root["chapters"].At(0);
    for (const char* key : {"chapter", "passages", "reachable", "choices", "paidOptions", "locationChanges",
                            "changeRooms", "routes", "loops", "shortestRoute", "longestRoute", "readingSeconds",
                            "gemsAllOptions", "gemsCheapestRoute", "gemsDearestRoute"})
        EXPECT_TRUE(first.Has(key)) << key;
    EXPECT_TRUE(first["readingSeconds"].Has("min") && first["readingSeconds"].Has("max"));
    EXPECT_EQ(first["passages"].Int(), 9);
    EXPECT_EQ(first["paidOptions"].Int(), 1);
    EXPECT_EQ(first["gemsAllOptions"].Int(), 3);
    EXPECT_EQ(first["gemsCheapestRoute"].Int(), 0);
    EXPECT_EQ(first["gemsDearestRoute"].Int(), 3);

    sb::JsonValue economy = root["story"]["economy"];
    EXPECT_EQ(root["story"]["chapters"].Int(), 2);
    EXPECT_EQ(economy["startGems"].Int(), 5);
    EXPECT_EQ(economy["chapterRewards"].Int(), 2);
    EXPECT_EQ(economy["waitHours"].Int(), 2);
    EXPECT_EQ(economy["dailyRewards"].Int(), 1) << "the first day of the table";
    EXPECT_EQ(economy["gemsOpenEarly"].Int(), 3);
    EXPECT_EQ(economy["balance"].Int(), economy["gemsEarned"].Int() - economy["gemsToBuyEverything"].Int());
}

TEST(ExploreCommand, EveryLanguageOfTheBundledStoryHasTheSameEconomy) {
    int code = 0;
    sb::JsonDocument en = sb::JsonDocument::Parse(stdoutOf("explore --json", code));
    ASSERT_EQ(code, 0);
    for (const char* lang : {"ar", "ru", "tr"}) {
        sb::JsonDocument other = sb::JsonDocument::Parse(stdoutOf(std::string("explore --json --lang ") + lang, code));
        ASSERT_EQ(code, 0) << lang;
        ASSERT_TRUE(other.ok()) << lang;
        for (const char* key : {"gemsEarned", "gemsAllOptions", "gemsToBuyEverything", "balance"})
            EXPECT_EQ(other.Root()["story"]["economy"][key].Int(), en.Root()["story"]["economy"][key].Int())
                << lang << " " << key;
    }
}

TEST(ExploreCommand, RoutesAndEndingsBehindAConditionAreSaidToBePossible) {
    sb::testing::ScratchFolder data;
    // Every way on from the door stands behind a condition (its web link leads nowhere): the
    // chapter may end at the door, and the vault is reached only if the key is there.
    data.Write(
        "en/CHAPTER1.txt",
        ":: StoryData\n{\"format\": \"Harlowe\", \"start\": \"Start\"}\n\n"
        ":: Start\n(set: $key to (either: true, false))A hall.\n[[Door]]\n\n"
        ":: Door\nA door.\n[[Help->https://example.com/help]]\n(if: $key)[[[Open it->Vault]]]\n\n"
        ":: Vault\nGold.\n");
    data.Write("en/CHAPTER2.txt",
               ":: StoryData\n{\"format\": \"SugarCube\", \"start\": \"Start\"}\n\n"
               ":: Start\n<<set $coin to either(true, false)>>A market.\n[[Shop]]\n\n"
               ":: Shop\nA stall.\n<<if $coin>>[[Buy->Bought]]<</if>>\n[[Walk on->Street]]\n\n"
               ":: Bought\nBread.\n\n:: Street\nRain.\n");
    data.Write("en/CHAPTER3.txt",
               ":: Start\nEmma: Hello.\n\n[[CHAPTEREND]]\n\n:: CHAPTEREND\nNarrator: Bye.\n");
    // Routes of a chapter with loops are walked one by one: the way out is still possible.
    data.Write("en/CHAPTER4.txt",
               ":: StoryData\n{\"format\": \"Harlowe\", \"start\": \"Start\"}\n\n"
               ":: Start\n(set: $n to $n + 1)Round.\n[[Again->Start]]\n(if: $n > 2)[[[Out]]]\n\n"
               ":: Out\nRain.\n");
    CommandRun r = run("explore --data '" + data.str() + "'");
    ASSERT_EQ(r.code, 0) << r.output;
    const std::string possible = " possible, not certain";
    for (const std::string& expected :
         {std::string("  2 routes, from 2 to 3 passages\n  reading"),
          "  2 of those routes" + possible, "  2 endings, 2" + possible,
          std::string("  2 routes, of 3 passages\n"), "  1 of those routes" + possible,
          "  2 endings, 1" + possible,
          std::string("  1 loop-free route (the chapter has loops), of 2 passages\n"),
          "  1 ending, 1" + possible})
        EXPECT_NE(r.output.find(expected), std::string::npos) << expected << "\n" << r.output;
    // A chapter without conditions says nothing of them.
    const std::size_t third = r.output.find("enChapter3");
    ASSERT_NE(third, std::string::npos) << r.output;
    const std::string thirdLines = r.output.substr(third, r.output.find("enChapter4") - third);
    EXPECT_EQ(thirdLines.find(possible), std::string::npos) << thirdLines;

    int code = 0;
    sb::JsonDocument doc =
        sb::JsonDocument::Parse(stdoutOf("explore --json --data '" + data.str() + "'", code));
    ASSERT_TRUE(doc.ok());
    struct Expect {
        std::int64_t routes, possibleRoutes, endings, possibleEndings;
    } expects[] = {{2, 2, 2, 2}, {2, 1, 2, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}};
    for (std::size_t i : {0u, 1u, 3u}) {
        sb::JsonValue c = doc.Root()["chapters"].At(i);
        EXPECT_EQ(c["routes"].Int(), expects[i].routes) << i;
        EXPECT_EQ(c["possibleRoutes"].Int(), expects[i].possibleRoutes) << i;
        EXPECT_EQ(c["endings"].Int(), expects[i].endings) << i;
        EXPECT_EQ(c["possibleEndings"].Int(), expects[i].possibleEndings) << i;
    }
    EXPECT_FALSE(doc.Root()["chapters"].At(2).Has("possibleRoutes"));
}

}  // namespace
